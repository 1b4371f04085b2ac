/*
 * Ties a view tree to the application's window list, to touch delivery and to a root controller
 * reached through an installed adapter. Visibility is the hub: setVisible lists or unlists the
 * window and tells the root controller to appear or disappear. A window set to follow its views
 * calls it from the subview hooks, so adding the first view shows the window and removing the last
 * one hides it.
 */
#include "platform/ui/app/Window.h"

#include "platform/foundation/Log.h"
#include "platform/ui/app/Application.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace platform::ui {

namespace {

// Not owned: whoever installs the adapter must keep it alive while windows use it.
const WindowRootAdapter* g_rootAdapter = nullptr;

}  // namespace

void WindowRootAdapter::install(const WindowRootAdapter* adapter) { g_rootAdapter = adapter; }

std::shared_ptr<Window> Window::make(const Rect& frame) { return std::make_shared<Window>(frame); }

Window::Window(const Rect& frame) : View(frame), m_router(*this) {}

Window::~Window() = default;

std::shared_ptr<Window> Window::asWindow() const {
    return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(shared_from_this()));
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == m_root) return;
    // Refusing here means that a stored root implies an adapter was present, which setVisible
    // relies on. Null is let through to clear the root.
    if (controller && g_rootAdapter == nullptr) {
        platform::log("setRootViewController: no root adapter installed, controller refused");
        return;
    }
    auto old = m_root;
    // Stored before the transition, so code run by it already sees the new root.
    m_root = controller;
    auto swap = [&] {
        // Asking first avoids loading the old view merely to remove it.
        if (old && g_rootAdapter->isViewLoaded(*old)) {
            auto oldView = g_rootAdapter->viewOf(*old);
            if (oldView->superview().get() == this) oldView->removeFromSuperview();
        }
        if (controller) {
            auto v = g_rootAdapter->viewOf(*controller);
            v->setFrame(bounds());
            // Index 0 puts the root's view beneath views added to the window directly.
            insertSubviewAtIndex(v, 0);
        }
    };
    // A hidden window swaps views without a transition; the new root's appearance follows in
    // setVisible.
    if (m_visible)
        g_rootAdapter->transition(old, controller, swap);
    else
        swap();
}

void Window::makeKeyAndVisible() {
    setVisible(true);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::sharedApplication().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow().get() == this; }

void Window::setVisible(bool visible) {
    if (visible == m_visible) return;
    // Set before the calls below, so a nested call with the same value returns at once.
    m_visible = visible;
    // Holds the window through the call, as removeWindow may drop the last other reference.
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    if (visible) {
        Application::sharedApplication().addWindow(self);
        if (m_root) g_rootAdapter->transition(nullptr, m_root, nullptr);
    } else {
        if (m_root) g_rootAdapter->transition(m_root, nullptr, nullptr);
        m_router.cancelAll();
        Application::sharedApplication().removeWindow(self);
    }
}

std::shared_ptr<View> Window::hitTest(Point point) {
    auto hit = View::hitTest(point);
    // A hit on the window itself means no subview took the point. With an alert showing, the
    // window keeps the touch; with just a toast, the result is null.
    if (hit.get() != this) return hit;
    const auto takesTouches = [](const std::shared_ptr<View>& view) {
        return !view->isHidden() && view->isUserInteractionEnabled() && view->alpha() >= 0.01;
    };
    const auto& views = subviews();
    return std::any_of(views.begin(), views.end(), takesTouches) ? hit : nullptr;
}

void Window::didAddSubview(View*) {
    if (m_followsViews) setVisible(true);
}

void Window::willRemoveSubview(View*) {
    // The view still counts here: the last one is on its way out.
    if (m_followsViews && subviews().size() == 1) setVisible(false);
}

void Window::describeProperties(std::string& out) const {
    // The normal level is left out; the alert window prints " level=2000".
    if (m_level != 0) fmt::format_to(std::back_inserter(out), FMT_COMPILE(" level={:g}"), m_level);
    if (isKeyWindow()) out += " key";
    if (!m_visible) out += " invisible";
}

}  // namespace platform::ui
