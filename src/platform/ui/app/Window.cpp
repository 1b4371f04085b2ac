#include "platform/ui/app/Window.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ViewController.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<Window> Window::make(const Rect& frame) { return std::make_shared<Window>(frame); }

Window::Window(const Rect& frame) : View(frame), m_router(*this) {}

Window::~Window() = default;

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == m_root) return;
    auto old = m_root;
    m_root = controller;
    auto swap = [&] {
        if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (controller) {
            auto v = controller->view();
            v->setFrame(bounds());
            insertSubviewAtIndex(v, 0);
        }
    };
    if (m_visible)
        ViewController::transition(old, controller, false, swap);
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
    m_visible = visible;
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    if (visible) {
        Application::sharedApplication().addWindow(self);
        if (m_root) ViewController::transition(nullptr, m_root, false);
    } else {
        if (m_root) ViewController::transition(m_root, nullptr, false);
        m_router.cancelAll();
        Application::sharedApplication().removeWindow(self);
    }
}

void Window::describeProperties(std::string& out) const {
    if (m_level != 0) out += fmt::format(" level={:g}", m_level);
    if (isKeyWindow()) out += " key";
    if (!m_visible) out += " invisible";
}

}  // namespace platform::ui
