/*
 * Hides and records the windows now showing, then puts up one for the given root; the destructor
 * works back from that record.
 */
#include "app/SoloWindow.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Screen.h"

using namespace platform::ui;

SoloWindow::SoloWindow(const std::shared_ptr<ViewController>& root) {
    auto& application = Application::sharedApplication();
    m_key = application.keyWindow();
    const auto alerts = application.alertWindow();
    for (const auto& other : application.windows()) {
        // A window already hidden stays out of m_aside, so the destructor does not reveal it.
        if (other->isHidden() || other == alerts) continue;
        other->setHidden(true);
        m_aside.push_back(other);
    }
    m_window = Window::make(Screen::mainScreen().bounds());
    m_window->setRootViewController(root);
    m_window->makeKeyAndVisible();
}

SoloWindow::~SoloWindow() {
    m_window->setRootViewController(nullptr);
    m_window->setHidden(true);
    m_window->setVisible(false);
    for (const auto& other : m_aside) other->setHidden(false);
    // Held weakly, the earlier key window may be gone by now; then no window is made key here.
    if (auto key = m_key.lock(); key && key->isVisible()) key->makeKeyWindow();
}
