/*
 * Gives other code its way to the running delegate and, through the tab bar controller, to the
 * root screen's own interface. It also guards the current topic id, which is read and written as a
 * copy under one mutex so any thread may use it, and turns the rotation switch into an orientation
 * mask.
 */
#include "shell/AppDelegate.h"

#include "platform/ui/controllers/TabBarController.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return std::dynamic_pointer_cast<AppDelegate>(platform::ui::Application::sharedApplication().delegate());
}

std::shared_ptr<IRootViewController> AppDelegate::rootViewController() const {
    return screenInterface<IRootViewController>(m_tabBarController, "IRootViewController");
}

std::string AppDelegate::currentBriskoId() const {
    std::lock_guard lock(m_mutex);
    return m_currentBriskoId;
}

void AppDelegate::setCurrentBriskoId(std::string id) {
    std::lock_guard lock(m_mutex);
    m_currentBriskoId = std::move(id);
}

unsigned AppDelegate::applicationSupportedInterfaceOrientationsForWindow(platform::ui::Application&,
                                                                         const platform::ui::Window*) const {
    return allowRotation() ? kOrientationMaskAllButUpsideDown : kOrientationMaskPortrait;
}
