#include "shell/guide/GuideSlide.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"

using namespace platform::ui;

namespace guide {

Rect onScreenFrame() { return Screen::mainScreen().applicationFrame(); }

Rect offScreenFrame() {
    Rect frame = onScreenFrame();
    switch (Application::sharedApplication().statusBarOrientation()) {
        case 1: frame.origin.y = frame.size.height + 20; break;
        case 2: frame.origin.y = -frame.size.height; break;
        case 3: frame.origin.x = -frame.size.width; break;
        case 4: frame.origin.x = frame.size.width; break;
        default: break;
    }
    return frame;
}

std::shared_ptr<Window> mainWindow() {
    if (auto app = AppDelegate::shared(); app && app->window()) return app->window();
    return Application::sharedApplication().keyWindow();
}

}  // namespace guide
