/*
 * Keeps a list of child controllers and an index, and shows the view of the selected one beneath a
 * bar. Code and taps both end in select(), which swaps the views, then refreshes the bar's items
 * and its hiding. When the container is on screen, that swap runs inside
 * ViewController::transition, so the outgoing and incoming screens get their hooks around it;
 * otherwise it runs bare. Replacing the whole list follows the same pattern, with the selection
 * kept by position.
 */
#include "platform/ui/controllers/TabBarController.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Screen.h"

#include <algorithm>

namespace platform::ui {

void TabBarController::loadView() {
    auto v = View::make(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::whiteColor());
    // Set before the lines below, because layOutSelectedScreen does nothing until a view is
    // loaded, and view() would call loadView again while there is none.
    setView(v);
    v->addSubview(tabBar());
    if (auto s = selectedViewController()) {
        v->insertSubviewAtIndex(s->view(), 0);
        layOutSelectedScreen(s);
    }
}

void TabBarController::layOutSelectedScreen(const std::shared_ptr<ViewController>& screen) {
    if (screen && isViewLoaded()) screen->view()->setFrame(view()->bounds());
}

// Builds the bar on first request, which may come before the view is loaded. On a screen 480 high
// its frame starts at y 431.
std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!m_bar) {
        const Rect b = Screen::mainScreen().bounds();
        m_bar = std::make_shared<TabBar>(Rect(0, b.height() - 49, b.width(), 49));
        // The controller owns the bar and the bar owns the handler, so a strong pointer here would
        // keep all of them alive for good.
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_bar->setTapHandler([weak](size_t index) {
            if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->selectFromBar(index);
        });
        syncBar();
    }
    return m_bar;
}

void TabBarController::syncBar() {
    if (!m_bar) return;
    std::vector<TabBarItem*> items;
    // The bar receives plain pointers to items stored inside the controllers, so this must run
    // again after each change of m_controllers.
    for (const auto& c : m_controllers) items.push_back(&c->tabBarItem());
    m_bar->setItems(std::move(items));
    m_bar->setSelectedIndex(m_selected);
}

// The selected screen alone follows this container's appearance, whether or not its view has been
// placed yet.
std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    if (auto s = selectedViewController()) return {s};
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    // kNoSelection is the largest size_t, so this one test covers both an empty selection and a
    // stale index.
    return m_selected < m_controllers.size() ? m_controllers[m_selected] : nullptr;
}

void TabBarController::setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    std::erase(controllers, nullptr);
    auto old = selectedViewController();
    auto keepIndex = m_selected;
    // Worked out before the list is moved away below. With index 2 selected, a new list of two
    // falls back to 0, as does a first list, where the index is still kNoSelection.
    auto to = controllers.empty() ? nullptr : controllers[keepIndex < controllers.size() ? keepIndex : 0];
    auto change = [&] {
        // A controller that has since joined another container is left alone, or it would be
        // detached from its new parent.
        for (const auto& c : m_controllers)
            if (c->parentViewController().get() == this) c->removeFromParentViewController();
        m_controllers = std::move(controllers);
        for (const auto& c : m_controllers) addChildViewController(c);
        m_selected = m_controllers.empty() ? kNoSelection : (keepIndex < m_controllers.size() ? keepIndex : 0);
        if (isViewLoaded()) {
            if (old && old->isViewLoaded() && old != to) old->view()->removeFromSuperview();
            if (to) {
                placeSelectedView(to->view());
                layOutSelectedScreen(to);
            }
        }
        syncBar();
        updateBottomBar();
    };
    // When the same screen stays selected its appearance does not change, so it gets no hooks.
    if (isBeingShown() && old != to)
        ViewController::transition(old, to, false, change);
    else
        change();
}

void TabBarController::select(size_t index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (index >= m_controllers.size() || index == m_selected) return;
    auto from = selectedViewController();
    auto to = m_controllers[index];
    // Sized before it is told it will appear.
    if (isViewLoaded()) layOutSelectedScreen(to);
    auto change = [&] {
        m_selected = index;
        if (isViewLoaded()) {
            if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
            placeSelectedView(to->view());
            layOutSelectedScreen(to);
        }
        syncBar();
        updateBottomBar();
    };
    if (isBeingShown())
        ViewController::transition(from, to, false, change);
    else
        change();
}

void TabBarController::placeSelectedView(const std::shared_ptr<View>& screen) {
    // Beneath the bar, or at the bottom (as at loading) when a subclass took the standard bar
    // away: the views a subclass keeps over the screens (its own bar) stay on top.
    if (const auto bar = tabBar(); bar->superview() == view())
        view()->insertSubviewBelowSubview(screen, bar);
    else
        view()->insertSubviewAtIndex(screen, 0);
}

void TabBarController::setSelectedIndex(size_t index) {
    CORVINA_ASSERT_MAIN_THREAD();
    select(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = std::find(m_controllers.begin(), m_controllers.end(), controller);
    // A controller that is not in the list leaves the selection as it was.
    if (it != m_controllers.end()) select(static_cast<size_t>(it - m_controllers.begin()));
}

bool TabBarController::selectFromBar(size_t index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (index >= m_controllers.size()) return false;
    // Holds this container alive in case a delegate call drops the last outside reference.
    auto keep = shared_from_this();
    auto target = m_controllers[index];
    if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*this, *target)) return false;
    // Does nothing when the index is already selected, yet the delegate is still told and the
    // result is still true.
    select(index);
    if (auto d = delegate()) d->tabBarControllerDidSelectViewController(*this, *target);
    return true;
}

void TabBarController::updateBottomBar() {
    bool suppress = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        // The search starts at 1 because the root screen was not pushed.
        const auto& stack = nav->viewControllers();
        for (size_t i = 1; i < stack.size(); ++i)
            if (stack[i]->hidesBottomBarWhenPushed()) suppress = true;
    }
    // Without this return, a second hiding screen would save the bar's forced hidden state in
    // m_hiddenBefore, and the bar would stay hidden after the pops.
    if (suppress == m_suppressed) return;
    auto bar = tabBar();
    if (suppress) {
        m_hiddenBefore = bar->isHidden();
        bar->setHidden(true);
    } else {
        bar->setHidden(m_hiddenBefore);
    }
    m_suppressed = suppress;
}

}  // namespace platform::ui
