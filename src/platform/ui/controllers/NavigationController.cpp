/*
 * Keeps a stack of screens and holds the top one's view, the bar and the scroll inset in step with
 * it. Push, pop and set work out the leaving and coming screens, then give show() a lambda that
 * changes the stack. show() runs that lambda together with the exchange of views, between the
 * delegate's two calls. Parent links follow the stack through adopt() and release().
 */
#include "platform/ui/controllers/NavigationController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/FullScreenLayout.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(
    const std::shared_ptr<ViewController>& root) {
    // The controller must be owned by a shared_ptr before any stack change, because show() calls
    // shared_from_this(). A null root leaves the stack empty.
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->setViewControllersAnimated({root}, false);
    return nav;
}

void NavigationController::loadView() {
    const Rect b = Screen::mainScreen().bounds();
    auto v = View::make(b);
    v->setBackgroundColor(Color::whiteColor());
    // Set before the rest, as screenFrame() and adjustScrollInsets() both test isViewLoaded().
    setView(v);
    v->addSubview(navigationBar());
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(screenFrame());
        // Index 0 puts the screen below the bar, which was added first.
        v->insertSubviewAtIndex(tv, 0);
        adjustScrollInsets(*top);
    }
    refreshBar();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    // Made on first request, which may come before the view loads, so it picks up the hidden state
    // already stored.
    if (!m_bar) {
        m_bar = std::make_shared<NavigationBar>(Rect(0, 20, Screen::mainScreen().bounds().width(), 44));
        m_bar->setHidden(m_barHidden);
        // Weak, because the controller owns the bar and the bar owns this callback; a strong
        // pointer would keep both alive for good.
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_bar->setTranslucencyChanged([weak] {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->placeTopScreen();
        });
    }
    return m_bar;
}

namespace {

// Where `screen` goes in a navigation controller's view `whole`: below a shown opaque bar, unless
// it wants the full screen.
Rect frameFor(const Rect& whole, const NavigationBar& bar, bool barHidden, const ViewController* screen) {
    if (barHidden || bar.isTranslucent()) return whole;
    if (screen != nullptr && fullscreenlayout::wants(*screen)) return whole;
    // With the bar at y 20 and 44 high, top is 64, so a 320 by 568 view gives the screen a frame
    // 504 high starting at y 64.
    const double top = bar.frame().origin.y + bar.frame().height();
    return {whole.origin.x, whole.origin.y + top, whole.width(), std::max(0.0, whole.height() - top)};
}

// The scroll view of `view`: itself, or the one a web view scrolls its page with.
std::shared_ptr<ScrollView> scrollViewOf(const std::shared_ptr<View>& view) {
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view)) return scroll;
    if (auto web = std::dynamic_pointer_cast<WebView>(view)) return web->scrollView();
    return nullptr;
}

// The scroll view a screen's bar inset goes to: its view's, or else its first subview's.
std::shared_ptr<ScrollView> firstScrollView(ViewController& screen) {
    if (!screen.isViewLoaded()) return nullptr;
    auto view = screen.view();
    if (auto scroll = scrollViewOf(view)) return scroll;
    const auto& subviews = view->subviews();
    return subviews.empty() ? nullptr : scrollViewOf(subviews.front());
}

}  // namespace

void NavigationController::adjustScrollInsets(ViewController& screen) {
    if (!isViewLoaded() || !screen.automaticallyAdjustsScrollViewInsets()) return;
    auto scroll = firstScrollView(screen);
    // The frame is in the superview's coordinates, so without a superview it can't be converted
    // below.
    if (!scroll || !scroll->superview()) return;
    double under = 0;
    if (!m_barHidden) {
        // The part of the bar (and the status bar above it) the scroll view's top lies under.
        const double top = scroll->superview()->convertRectToView(scroll->frame(), view().get()).origin.y;
        const auto& bar = navigationBar()->frame();
        // A scroll view starting at y 0 under a bar that ends at 64 gets 64, one starting at 30
        // gets 34, and one starting at or below the bar's end gets 0. A hidden bar also gives 0,
        // which clears an earlier inset.
        under = std::max(0.0, bar.origin.y + bar.height() - top);
    }
    scroll->setBarInsetTop(under);
}

// Answers for the screen on top of the stack at this moment; for a screen not yet on the stack,
// show() calls frameFor() itself.
Rect NavigationController::screenFrame() {
    if (!isViewLoaded()) return Screen::mainScreen().bounds();
    return frameFor(view()->bounds(), *navigationBar(), m_barHidden, topViewController().get());
}

void NavigationController::placeTopScreen() {
    if (!isViewLoaded()) return;
    // A top view that is not directly in this controller's view is left where it is.
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view()) {
        top->view()->setFrame(screenFrame());
        adjustScrollInsets(*top);
    }
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool /*animated*/) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Stored first: the frame and inset calculations read m_barHidden, not the bar's own hidden
    // state.
    m_barHidden = hidden;
    navigationBar()->setHidden(hidden);
    placeTopScreen();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& c) { addChildViewController(c); }

void NavigationController::release(const std::shared_ptr<ViewController>& c) {
    // The screen may have moved to another parent meanwhile, and that link must not be cut.
    if (c->parentViewController().get() == this) c->removeFromParentViewController();
}

// Does nothing until the bar exists. An empty stack clears the bar, and a back button is reported
// from two screens up.
void NavigationController::refreshBar() {
    if (!m_bar) return;
    auto top = topViewController();
    m_bar->showItem(top ? &top->navigationItem() : nullptr, m_stack.size() > 1);
    if (auto tab = tabBarController()) tab->updateBottomBar();
}

// The order matters: place the coming view, tell the delegate, change the stack and views, then
// tell the delegate again. changeStack runs inside swap, so the first delegate call still sees the
// old stack.
void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool animated, const std::function<void()>& changeStack) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Keeps the controller alive while delegates and screens run code that could drop its last
    // owner.
    auto keep = shared_from_this();
    // A transition needs this controller to be showing and the top screen to change; otherwise
    // swap runs directly.
    const bool shown = isBeingShown() && from != to;
    // The coming screen has its place before it is told it will appear, as on the phone.
    if (to && isViewLoaded()) to->view()->setFrame(frameFor(view()->bounds(), *navigationBar(), m_barHidden, to.get()));
    if (auto d = delegate(); d && to) d->navigationControllerWillShowViewControllerAnimated(*this, *to, animated);
    // Captures locals by reference, so it must have run before show() returns.
    auto swap = [&] {
        changeStack();
        if (!isViewLoaded()) return;
        auto v = view();
        if (from && from != to && from->isViewLoaded() && from->view()->superview() == v)
            from->view()->removeFromSuperview();
        if (to && (!to->view()->superview() || to->view()->superview() != v)) {
            // changeStack has run, so screenFrame() now judges by the coming screen.
            to->view()->setFrame(screenFrame());
            v->insertSubviewBelowSubview(to->view(), navigationBar());
        }
        // Follows the insertion, because the inset is measured through the superviews.
        if (to) adjustScrollInsets(*to);
        refreshBar();
    };
    if (shown)
        ViewController::transition(from, to, animated, swap);
    else
        swap();
    // swap returns before its own refresh when no view is loaded, yet a bar may already exist and
    // need the new item.
    if (!isViewLoaded()) refreshBar();
    if (auto d = delegate(); d && to) d->navigationControllerDidShowViewControllerAnimated(*this, *to, animated);
}

void NavigationController::pushViewControllerAnimated(const std::shared_ptr<ViewController>& controller,
                                                      bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!controller) return;
    // A screen has one parent and one place in the stack, so a second push of it is logged and
    // ignored.
    if (controller->parentViewController() || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end()) {
        platform::logf("Warning: {} is already in a container; not pushed", controller->className());
        return;
    }
    auto from = topViewController();
    // Adopted first, as on the phone: the pushed screen finds its navigation controller
    // already when its view loads and when it is told it will appear.
    adopt(controller);
    show(from, controller, animated, [&] { m_stack.push_back(controller); });
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The root is never popped; with one screen or none the answer is null.
    if (m_stack.size() < 2) return nullptr;
    auto from = m_stack.back();
    auto to = m_stack[m_stack.size() - 2];
    show(from, to, animated, [&] {
        m_stack.pop_back();
        release(from);
    });
    return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewControllerAnimated(
    const std::shared_ptr<ViewController>& controller, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    // Nothing to pop when the controller is absent or already on top.
    if (it == m_stack.end() || it + 1 == m_stack.end()) return {};
    // With A, B, C, D and a pop to B, this holds C and D, and D is the leaving screen.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    show(from, controller, animated, [&] {
        // A screen told it will disappear may have changed the stack already.
        const auto kept = std::find(m_stack.begin(), m_stack.end(), controller);
        // Searched for again because the earlier iterator may no longer be valid. If the target
        // itself has gone, the stack is left as it is, and the loop below releases only screens no
        // longer in it.
        if (kept != m_stack.end()) m_stack.erase(kept + 1, m_stack.end());
        for (const auto& c : popped)
            if (std::find(m_stack.begin(), m_stack.end(), c) == m_stack.end()) release(c);
    });
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    // front() on an empty vector is undefined, hence the early return.
    if (m_stack.empty()) return {};
    return popToViewControllerAnimated(m_stack.front(), animated);
}

void NavigationController::setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers,
                                                      bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Nulls go first, so back() is a real screen and the stack holds none.
    std::erase(controllers, nullptr);
    auto from = topViewController();
    auto to = controllers.empty() ? nullptr : controllers.back();
    show(from, to, animated, [&] {
        // Must run before the move, while both lists are intact. Going from A, B, C to A, D
        // releases B and C, then calls adopt() for A and D. If the top screen stays the same,
        // show() makes no transition.
        for (const auto& c : m_stack)
            if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) release(c);
        m_stack = std::move(controllers);
        for (const auto& c : m_stack) adopt(c);
    });
}

}  // namespace platform::ui
