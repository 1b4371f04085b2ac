/*
 * Places the full-screen guides and supplies their window and page dots. A guide starts at
 * offScreenFrame inside mainWindow, is animated to onScreenFrame, and leaves towards
 * offScreenFrame again. Nothing is cached: frames and orientation are read on each call, so a
 * rotation while a guide is up changes the side it leaves by.
 */
#include "shell/guide/GuideSlide.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/common/ColorHex.h"

using namespace platform::ui;

namespace guide {

Rect onScreenFrame() { return Screen::mainScreen().applicationFrame(); }

Rect offScreenFrame() {
    Rect frame = onScreenFrame();
    switch (Application::sharedApplication().statusBarOrientation()) {
        // With a height of 460 the frame waits at y 480. Its size stays as it was, so the slide
        // only has to move the origin.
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

std::shared_ptr<platform::ui::PageControl> makePageControl(double centreX, double height, int pages) {
    auto dots = platform::ui::PageControl::make();
    dots->setCenter({centreX, height - 12});
    dots->setNumberOfPages(pages);
    dots->setCurrentPage(0);
    // Below system version 6 the dots keep their default colours.
    if (platform::ui::Device::currentDevice().systemVersionNumber() >= 6) {
        dots->setPageIndicatorTintColor(hexChangeFloat("b4cbdc"));
        dots->setCurrentPageIndicatorTintColor(hexChangeFloat("8097a9"));
    }
    return dots;
}

}  // namespace guide
