#pragma once
// The ad pager of the debate hall and of the past-debate screen: picture pages that advance
// by themselves every 5 seconds, a page indicator, and in the hall a bouncing new-task button
// for new users. It runs until it leaves its superview or is released: its timer and
// delayed calls hold it weakly. Main thread only.

#include "debate/views/BriskoAdViewDelegate.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Timer;
}

namespace platform::ui {
class Button;
class Control;
class PageControl;
}  // namespace platform::ui

class BriskoAd;

class BriskoAdView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
public:
    static constexpr double kSwitchSeconds = 5.0;
    static constexpr double kShakeSeconds = 1.1;
    static constexpr const char* kLoginFirstText = " 请先登录...";

    // The hall's pager: captions, the delegate, and the new-task button for a new user.
    static std::shared_ptr<BriskoAdView> initWithFrameDelegateAdItems(
        const platform::ui::Rect& frame, const std::shared_ptr<BriskoAdViewDelegate>& delegate,
        std::vector<std::shared_ptr<BriskoAd>> items);
    // The past-debate screen's pager: pictures from the addresses only.
    static std::shared_ptr<BriskoAdView> initWithFrameAdItems(const platform::ui::Rect& frame,
                                                              std::vector<std::string> pictureUrls);

    explicit BriskoAdView(const platform::ui::Rect& frame);
    ~BriskoAdView() override;

    // Moves one page on (back to the first after the last) and schedules itself again.
    void switchFocusAdItems();
    // Scrolls to x (0 at or beyond the content width) and updates the current page.
    void moveToTargetPosition(double x);
    void adBtnAction(const std::shared_ptr<platform::ui::Control>& button);
    void newTaskBtnAction();
    void shakeNewTaskBtn();

    const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return m_pageControl; }
    // Null when the pager shows none.
    const std::shared_ptr<platform::ui::Button>& myNewTaskBtn() const { return m_myNewTaskBtn; }
    const std::shared_ptr<platform::ui::Button>& touchBtn() const { return m_touchBtn; }
    const std::vector<std::shared_ptr<BriskoAd>>& adArr() const { return m_ads; }
    // True while the timer or a delayed call is pending.
    bool isRunning() const;

    void willMoveToSuperview(View* newSuperview) override;
    std::string className() const override { return "BriskoAdView"; }

    // ScrollViewDelegate: a page turned by hand updates the indicator.
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

private:
    size_t pageCount() const { return m_ads.empty() ? m_urls.size() : m_ads.size(); }
    void buildPages(bool captions);
    void addPage(size_t i, bool caption);
    void addNewTaskButtonIfNeeded();
    void scheduleSwitch();
    void updateCurrentPage();
    void stop();

    std::vector<std::shared_ptr<BriskoAd>> m_ads;
    std::vector<std::string> m_urls;
    std::weak_ptr<BriskoAdViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    std::shared_ptr<platform::ui::Button> m_myNewTaskBtn;
    std::shared_ptr<platform::ui::Button> m_touchBtn;
    std::shared_ptr<platform::Timer> m_shakeTimer;
    bool m_switchPending = false;
};
