#pragma once
// The tab strip of the gift picker: one 44-point tab per gift category over a horizontal
// strip whose content is as wide as all its tabs. Main thread.

#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <vector>

class GiftHead;
namespace platform::ui {
class Button;
class Control;
}  // namespace platform::ui

class GiftHeadViewDelegate {
public:
    virtual ~GiftHeadViewDelegate() = default;
    // The tab at `position` was chosen.
    virtual void switchButtonClick(int position) = 0;
};

class GiftHeadView : public platform::ui::View {
public:
    static constexpr double kTabWidth = 44;

    static std::shared_ptr<GiftHeadView> initWithFrameGiftHeads(
        const platform::ui::Rect& frame, const std::vector<std::shared_ptr<GiftHead>>& giftHeads);
    explicit GiftHeadView(const platform::ui::Rect& frame) : View(frame) {}

    // A tab tapped: nothing for the selected one.
    void btnAction(const std::shared_ptr<platform::ui::Control>& sender);

    void setDelegate(std::weak_ptr<GiftHeadViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return m_scrollView; }
    int count() const { return m_count; }
    const std::shared_ptr<platform::ui::Button>& selectBtn() const { return m_selectBtn; }
    std::shared_ptr<platform::ui::Button> tab(int position) const;

    std::string className() const override { return "GiftHeadView"; }

private:
    void style(const std::shared_ptr<platform::ui::Button>& tab, bool selected);

    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<platform::ui::Button>> m_tabs;
    int m_count = 0;
    std::shared_ptr<platform::ui::Button> m_selectBtn;
    std::weak_ptr<GiftHeadViewDelegate> m_delegate;
};
