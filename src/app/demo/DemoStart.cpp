/*
 * Plays the outside world to the application: one function hands the delegate its tab bar
 * controller and window, launches it and turns the main loop until the launch has finished, the
 * other feeds in a notification and answers the alert it raises. Both tell what they saw as lines
 * of text, and the visit's steps take an empty list as failure.
 */
#include "app/demo/DemoStart.h"

#include "app/ApplicationRun.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/tabbar/RootViewController.h"

#include <fmt/format.h>

#include <chrono>

using namespace platform::ui;
using platform::Value;

namespace {

// Lists the direct subviews only, without descending further. A Label at (0, 20) sized 320 by 44
// gives "Label (0, 20, 320 x 44)" after the indent.
void describeViews(const std::shared_ptr<View>& view, const std::string& indent, std::vector<std::string>& lines) {
    for (const auto& sub : view->subviews()) {
        const auto f = sub->frame();
        lines.push_back(fmt::format("{}{} ({:g}, {:g}, {:g} x {:g}){}", indent, sub->className(), f.origin.x,
                                    f.origin.y, f.size.width, f.size.height, sub->isHidden() ? ", hidden" : ""));
    }
}

}  // namespace

namespace DemoStart {

std::vector<std::string> launch(std::shared_ptr<Window> first) {
    auto app = AppDelegate::make();
    app->setTabBarController(RootViewController::make());
    if (!first) first = Window::make(Screen::mainScreen().bounds());
    first->makeKeyAndVisible();
    app->setWindow(first);
    std::vector<std::string> lines;
    if (!launchApplication(app)) return lines;
    // The launch goes through once the review flag is known (its question bounded by a time-out).
    platform::RunLoop::main().runUntil([&] { return app->launchFinished(); },
                                       AppDelegate::kCheckInfoTimeout + std::chrono::seconds(5));
    // The flag decides, not the wait's result. The wait above outlasts the delegate's own time-out
    // by five seconds, so a launch that goes on after that time-out can still finish.
    if (!app->launchFinished()) return lines;
    auto window = app->window();
    auto container = app->menuController();
    if (!window || !container) return lines;
    // The start-up step joins the first four lines into one message, so window, root, left and
    // centre must keep this order ahead of the views.
    lines.push_back(fmt::format("window (level {:g}, key: {})", window->windowLevel(),
                                Application::sharedApplication().keyWindow() == window ? "yes" : "no"));
    lines.push_back(fmt::format("  {}", window->rootViewController()->className()));
    lines.push_back(fmt::format("    left: {}", container->leftViewController()->className()));
    auto centre = container->rootViewController();
    lines.push_back(fmt::format("    centre: {}", centre->className()));
    describeViews(centre->view(), "      ", lines);
    return lines;
}

std::vector<std::string> deliverPush(const std::string& userId) {
    std::vector<std::string> lines;
    const Value push = Value::dictionary({{"type", Value("3")},
                                          {"useridx", Value(userId)},
                                          {"url", Value("http://www.corvina.cn/event/")},
                                          {"aps", Value::dictionary({{"alert", Value("今晚八点，新主播首秀")}})}});
    // The alerts are looked up right after this call, without turning the main loop, so only one
    // already up when it returns is found.
    Application::sharedApplication().receiveRemoteNotification(push);
    for (const auto& view : UiTesting::findByClass("AlertView")) {
        auto alert = std::static_pointer_cast<AlertView>(view);
        if (!alert->isVisible() || alert->title() != "Vemora") continue;
        std::string buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i) buttons += " [" + alert->buttonTitleAtIndex(i) + "]";
        lines.push_back(fmt::format("alert \"{}\": {}{}", alert->title(), alert->message(), buttons));
        // Tapped last, once the title, message and buttons have been read.
        alert->tapButtonAtIndex(alert->cancelButtonIndex());
    }
    return lines;
}

}  // namespace DemoStart
