#pragma once
// A horizontal strip of equal-width text tabs. The selected tab has a blue title and a
// 1-point underline that slides to it; the strip scrolls when its tabs are wider than it and
// shows an arrow at either edge while more than one tab lies beyond that edge (the left one
// from an offset of one tab). Taps on another tab go to the delegate. Main thread.
//
//   auto strip = BriskoSwitchView::initWithFrameTitleArrayWidth({0, 0, 320, 32}, titles, 50);
//   strip->setDelegate(screen);
//   view->addSubview(strip);

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "shell/views/BriskoSwitchViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class BriskoSwitchView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
public:
    static constexpr const char* kSelectedColor = "#47b0ed";
    static constexpr const char* kNormalColor = "#000000";
    static constexpr const char* kBackgroundColor = "f4f5f7";
    static constexpr double kArrowWidth = 30;
    static constexpr double kArrowRightX = 290;
    static constexpr double kSlideSeconds = 0.3;

    static std::shared_ptr<BriskoSwitchView> initWithFrameTitleArrayWidth(const platform::ui::Rect& frame,
                                                                          const std::vector<std::string>& titles,
                                                                          double width);
    explicit BriskoSwitchView(const platform::ui::Rect& frame);

    // Not held.
    void setDelegate(const std::shared_ptr<BriskoSwitchViewDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<BriskoSwitchViewDelegate> delegate() const { return m_delegate.lock(); }

    // A tap on a tab: nothing when it is the selected one.
    void btnAction(const std::shared_ptr<platform::ui::Button>& button);
    // Selects the tab at `index` as a tap on it would; an index without a tab does nothing.
    void switchIndex(int index);
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

    double width() const { return m_width; }
    double height() const { return m_height; }
    int count() const { return m_count; }
    const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return m_buttons; }
    const std::shared_ptr<platform::ui::Button>& selectBtn() const { return m_selectBtn; }
    const std::shared_ptr<platform::ui::Label>& slideLabel() const { return m_slideLabel; }
    const std::shared_ptr<platform::ui::ImageView>& leftArrowImageView() const { return m_leftArrow; }
    const std::shared_ptr<platform::ui::ImageView>& rightArrowImageView() const { return m_rightArrow; }

    std::string className() const override { return "BriskoSwitchView"; }

private:
    void addTitleButtons(const std::vector<std::string>& titles);
    void addArrows();
    // True when more than one tab width of tabs lies beyond the right edge at `offset`.
    bool moreOnTheRight(double offset) const;

    double m_width = 0;
    double m_height = 0;
    int m_count = 0;
    std::weak_ptr<BriskoSwitchViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<platform::ui::Button>> m_buttons;
    std::shared_ptr<platform::ui::Button> m_selectBtn;
    std::shared_ptr<platform::ui::Label> m_slideLabel;
    std::shared_ptr<platform::ui::ImageView> m_leftArrow;
    std::shared_ptr<platform::ui::ImageView> m_rightArrow;
};
