/*
 * Builds a paged row of full-screen pictures and slides it in and out of the main window. The view
 * is loaded on first access, and viewDidLoad fills the scroll view, page control and button that
 * the accessors return. Showing and hiding act on the shared instance's view but check m_animating
 * of the instance they are called on. A tap on the last page and a long drag past it both end in
 * hideGuide, which tells the delegate before and after the slide.
 */
#include "shell/guide/WZGuideViewController.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ColorHex.h"
#include "shell/guide/GuideSlide.h"

#include <mutex>
#include <string>

using namespace platform::ui;

namespace {
std::mutex g_sharedMutex;
}

std::shared_ptr<WZGuideViewController> WZGuideViewController::sharedGuide() {
    // The lock covers only the creation and copying of the pointer, not later use of the guide.
    // The heap-allocated pointer is never deleted, so the instance is not destroyed during program
    // exit.
    std::lock_guard lock(g_sharedMutex);
    static auto* shared = new std::shared_ptr<WZGuideViewController>(std::make_shared<WZGuideViewController>());
    return *shared;
}

void WZGuideViewController::show() {
    auto shared = sharedGuide();
    // Rewinds to the first page, since the shared view keeps its scroll position between showings.
    shared->pageScroll()->setContentOffset({0, 0});
    shared->showGuide();
}

void WZGuideViewController::hide() { sharedGuide()->hideGuide(); }

std::shared_ptr<ScrollView> WZGuideViewController::pageScroll() {
    // Loads the view if needed; before that the member is still null. The two accessors below rely
    // on the same step.
    view();
    return m_pageScroll;
}

std::shared_ptr<PageControl> WZGuideViewController::pageControl() {
    view();
    return m_pageControl;
}

std::shared_ptr<Button> WZGuideViewController::enterButton() {
    view();
    return m_enterButton;
}

void WZGuideViewController::viewDidLoad() {
    Application::sharedApplication().setStatusBarHidden(true, true);
    auto root = view();
    root->setFrame(Screen::mainScreen().bounds());
    root->setBackgroundColor(Color::clearColor());
    const Rect bounds = root->bounds();
    const double w = bounds.width(), h = bounds.height();

    const Size mode = Screen::mainScreen().currentModeSize();
    const bool tall = mode.width == 640 && mode.height == 1136;

    m_pageScroll = ScrollView::make(bounds);
    m_pageScroll->setBackgroundColor(Color::clearColor());
    m_pageScroll->setShowsHorizontalScrollIndicator(false);
    m_pageScroll->setShowsVerticalScrollIndicator(false);
    m_pageScroll->setPagingEnabled(true);
    m_pageScroll->setScrollEnabled(true);
    // Three page widths side by side: at a width of 320 the content is 960 wide and the pages
    // start at 0, 320 and 640.
    m_pageScroll->setContentSize({w * kPageCount, h});
    m_pageScroll->setDelegate(std::static_pointer_cast<WZGuideViewController>(shared_from_this()));
    root->addSubview(m_pageScroll);

    m_pageControl = guide::makePageControl(root->center().x, h, kPageCount);
    root->insertSubviewAboveSubview(m_pageControl, m_pageScroll);

    for (int i = 0; i < kPageCount; ++i) {
        const std::string name = "userGuide" + std::to_string(i + 1) + (tall ? "_568h.png" : ".png");
        auto page = View::make({w * i, 0, w, h});
        page->setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed(name)));
        m_pageScroll->addSubview(page);
        if (i == kPageCount - 1) addEnterButton(*page);
    }
}

// The last page is a button that enters the application.
void WZGuideViewController::addEnterButton(View& page) {
    // The controller owns the button, so a strong pointer in the button's action would keep both
    // alive forever.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_enterButton = Button::make(view()->bounds());
    m_enterButton->setCenter(view()->center());
    m_enterButton->setShowsTouchWhenHighlighted(true);
    m_enterButton->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<WZGuideViewController>(weak.lock())) self->pressEnterButton();
        },
        ControlEvent::TouchUpInside);
    page.addSubview(m_enterButton);
}

void WZGuideViewController::showGuide() {
    auto root = sharedGuide()->view();
    // Refuses while a slide is running or the view is already in a window, so slides cannot
    // overlap.
    if (m_animating || root->superview()) return;
    auto window = guide::mainWindow();
    if (!window) return;
    root->setFrame(guide::offScreenFrame());
    window->addSubview(root);
    // viewDidLoad hides the bar only when the view loads, so each later showing has to hide it
    // again. Nothing in this class brings it back.
    Application::sharedApplication().setStatusBarHidden(true, true);
    m_animating = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animateWithDurationAnimationsCompletion(
        guide::kSlideDuration, [root] { root->setFrame(guide::onScreenFrame()); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<WZGuideViewController>(weak.lock())) self->m_animating = false;
        });
}

void WZGuideViewController::hideGuide() {
    // Sent before the checks, so the delegate also hears of a call that then starts no slide.
    if (auto d = delegate()) d->guideViewWillHidden();
    auto root = sharedGuide()->view();
    if (m_animating || !root->superview()) return;
    m_animating = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animateWithDurationAnimationsCompletion(
        guide::kSlideDuration, [root] { root->setFrame(guide::offScreenFrame()); },
        [weak, root](bool) {
            if (auto self = std::static_pointer_cast<WZGuideViewController>(weak.lock())) {
                if (auto d = self->delegate()) d->guideViewDidHidden();
                // Cleared only after the delegate call, so a showGuide made from inside
                // guideViewDidHidden is refused while the view is still in the window.
                self->m_animating = false;
            }
            // Stands outside the check and uses the captured view, so the view leaves the window
            // even if the controller is gone.
            root->removeFromSuperview();
        });
}

void WZGuideViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double width = view()->bounds().width();
    if (width <= 0) return;
    const double x = scrollView.contentOffset().x;
    // Rounds toward zero, so a page counts only once it is fully reached: at width 320 an offset
    // of 480 gives page 1, and 640 gives page 2.
    m_currentPage = static_cast<int>(x / width);
    // The 2 is the index of the last page and must follow kPageCount. At width 320 the guide
    // leaves once the offset exceeds 640 + 80 = 720.
    if (x > width * 2 + kLeaveDistance) pressEnterButton();
}

// The page control changes only when the scrolling comes to rest, not during the drag.
void WZGuideViewController::scrollViewDidEndDecelerating(ScrollView&) { m_pageControl->setCurrentPage(m_currentPage); }
