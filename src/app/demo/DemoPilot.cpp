/*
 * Drives the main run loop in short turns until a condition, a stop request or a deadline ends the
 * wait, and builds the pilot's patient taps on that. tapWhenReachable waits through waitUntil and
 * logs the view's surroundings when the wait fails, while tapVisiblePart acts at once on a touch
 * point it works out itself. The hall is looked up afresh on each call, so no view or screen is
 * kept between calls.
 */
#include "app/demo/DemoPilot.h"

#include "hall/HallViewControl.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/testing/UiTesting.h"

#include <fmt/format.h>
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"

#include <algorithm>

using namespace platform::ui;

namespace DemoPilot {

bool reachable(const std::shared_ptr<View>& view) { return UiTesting::isHittable(view); }

bool waitUntil(const std::function<bool()>& done, Clock::time_point deadline, const std::function<bool()>& stopped) {
    auto& loop = platform::RunLoop::main();
    // The condition is tested before the stop request and the deadline, so one that already holds
    // gives true even when the deadline has passed.
    while (!done()) {
        if (stopped()) return false;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // A turn asks for 50 ms at most, or for what is left: with 20 ms to go it asks for 20. Its
        // result is not needed, as the loop tests everything again.
        loop.runUntil([&] { return done() || stopped(); },
                      std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(50)));
    }
    return true;
}

namespace {

// Into the log: where `view` is and what a touch at its centre meets instead.
void logUnreachable(const std::shared_ptr<View>& view) {
    if (!view) {
        platform::log("pilot: no control to tap");
        return;
    }
    auto window = view->window();
    std::string hit = "no window";
    if (window) {
        auto found = window->hitTest(view->convertPointToView(view->bounds().center(), window.get()));
        hit = found ? found->className() : "nothing";
        for (auto v = found ? found->superview() : nullptr; v; v = v->superview()) {
            const Rect f = v->frame();
            hit += fmt::format(" in {} ({:g}, {:g}, {:g} x {:g})", v->className(), f.origin.x, f.origin.y, f.size.width,
                               f.size.height);
        }
    }
    platform::logf("pilot: {} cannot be tapped; a touch at its centre meets {}", view->className(), hit);
    // The walk starts at the view itself and goes up to the root, because a hidden or transparent
    // ancestor keeps a touch away just as the view's own state does.
    for (auto v = view; v; v = v->superview()) {
        const Rect f = v->frame();
        platform::logf("pilot:   in {} ({:g}, {:g}, {:g} x {:g}){}, alpha {:g}", v->className(), f.origin.x, f.origin.y,
                       f.size.width, f.size.height, v->isHidden() ? ", hidden" : "", v->alpha());
    }
}

}  // namespace

bool tapWhenReachable(const std::shared_ptr<View>& view, Clock::time_point deadline,
                      const std::function<bool()>& stopped) {
    if (!waitUntil([&] { return reachable(view); }, deadline, stopped)) {
        logUnreachable(view);
        return false;
    }
    return UiTesting::tap(view);
}

bool tapVisiblePart(const std::shared_ptr<View>& view) {
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    const Point origin = view->convertPointToView({0, 0}, window.get());
    // A view 100 wide at x = -60 shows only 0 to 40 in its window. The middle is window x 20,
    // which converts back to x 80 in the view, where its own centre, 50, would be off the screen.
    const Rect shown =
        Rect{origin.x, origin.y, view->bounds().size.width, view->bounds().size.height}.intersection(window->bounds());
    if (shown.size.width <= 0 || shown.size.height <= 0) return false;
    const Point middle = view->convertPointFromView(shown.center(), window.get());
    return UiTesting::tapAt(view, middle);
}

std::shared_ptr<HallViewControl> hall() {
    auto app = AppDelegate::shared();
    auto root = app ? std::dynamic_pointer_cast<TabBarController>(app->rootViewController()) : nullptr;
    if (!root) return nullptr;
    for (const auto& controller : root->viewControllers()) {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(controller);
        if (!navigation || navigation->viewControllers().empty()) continue;
        // The front of the stack is its root, so the hall is found even while other screens are
        // pushed over it.
        if (auto found = std::dynamic_pointer_cast<HallViewControl>(navigation->viewControllers().front()))
            return found;
    }
    return nullptr;
}

}  // namespace DemoPilot
