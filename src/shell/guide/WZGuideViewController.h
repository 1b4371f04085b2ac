#pragma once
// The first-launch guide: three full-screen introduction pictures ("userGuide1.png" …, the
// "_568h" ones on a 640 × 1136 screen) that the user pages through freely, with a page
// control. It slides in over the main window like the new-user task, and slides out on a
// tap anywhere on the last page or a drag more than 80 points past it. One shared instance;
// whichever instance runs a slide, the shared instance's view is the one that moves.
// Nothing in the program shows it by itself. Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/ScrollView.h"
#include "shell/guide/WZGuideViewControllerDelegate.h"

#include <memory>

class WZGuideViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
public:
    static constexpr int kPageCount = 3;
    // How far past the last page a drag hides the guide.
    static constexpr double kLeaveDistance = 80;

    WZGuideViewController() = default;

    // The one instance, made on first use; the class operations on it.
    static std::shared_ptr<WZGuideViewController> sharedGuide();
    static void show();
    static void hide();

    std::shared_ptr<WZGuideViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<WZGuideViewControllerDelegate>& d) { m_delegate = d; }

    void showGuide();
    void hideGuide();
    void pressEnterButton() { hideGuide(); }

    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    bool animating() const { return m_animating; }
    int currentPage() const { return m_currentPage; }
    std::shared_ptr<platform::ui::ScrollView> pageScroll();
    std::shared_ptr<platform::ui::PageControl> pageControl();
    // The full-page button on the last page.
    std::shared_ptr<platform::ui::Button> enterButton();

    void viewDidLoad() override;
    std::string className() const override { return "WZGuideViewController"; }

private:
    void addEnterButton(platform::ui::View& page);
    bool m_animating = false;
    std::shared_ptr<platform::ui::ScrollView> m_pageScroll;
    int m_currentPage = 0;
    std::weak_ptr<WZGuideViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    std::shared_ptr<platform::ui::Button> m_enterButton;
};
