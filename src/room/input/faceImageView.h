#pragma once
// The room's emoticon panel: pages of 21 emoticon buttons (three rows of seven) from the
// session's face list, with page dots. A tapped emoticon is posted as "FaceBtnPressed" with
// its 12-character code followed by its name; each input bar decides by its own place
// whether it takes it. Main thread.

#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/View.h"

#include <memory>

namespace platform::ui {
class PageControl;
}

class faceImageView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
public:
    static constexpr int kFacesPerPage = 21;

    static std::shared_ptr<faceImageView> initWithFrame(const platform::ui::Rect& frame);
    explicit faceImageView(const platform::ui::Rect& frame);

    const std::shared_ptr<platform::ui::ScrollView>& buttonScroll() const { return m_buttonScroll; }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return m_pageControl; }

    // Builds the pages from the session's face list (once, after making the panel).
    void setButtons();
    void setFaces();
    // The action of the emoticon button at `position` of the list.
    void btnClickFace(int position);
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    std::string className() const override { return "faceImageView"; }

private:
    void build();

    std::shared_ptr<platform::ui::ScrollView> m_buttonScroll;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
};
