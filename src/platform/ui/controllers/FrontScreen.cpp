/*
 * Walks down from the key window's root controller, one screen per turn of the loop, until a
 * screen leads no further. A presented screen is asked for before the container types, since it
 * covers whatever the container shows.
 */
#include "platform/ui/controllers/FrontScreen.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"

namespace platform::ui {

std::shared_ptr<ViewController> frontScreen() {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) return nullptr;
    auto screen = window->rootViewController();
    // For example: a side menu controller that is closed leads to its centre, a tab bar
    // controller; that to its selected navigation stack, then to the stack's top and to what the
    // top presents.
    while (screen) {
        std::shared_ptr<ViewController> next;
        if (auto presented = screen->presentedViewController()) {
            next = presented;
        } else if (auto menu = std::dynamic_pointer_cast<SideMenuController>(screen)) {
            // A left side that is shown but has no controller falls back to the centre.
            next = menu->isLeftShown() && menu->leftViewController() ? menu->leftViewController()
                                                                     : menu->rootViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(screen)) {
            next = tabs->selectedViewController();
        } else if (auto navigation = std::dynamic_pointer_cast<NavigationController>(screen)) {
            next = navigation->topViewController();
        }
        // A plain screen, or a container without a child such as an empty stack, is itself the
        // answer.
        if (!next) break;
        screen = next;
    }
    return screen;
}

}  // namespace platform::ui
