#pragma once
// The profiles and follows or fans lists a person walks through (a profile's 关注 and 粉丝, a
// list's rows) come back instead of piling up: a screen of the same kind for the same person
// already in the stack is returned to, with the screens above it taken away. Main thread.

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"

#include <functional>
#include <memory>

namespace profilestack {

// Pops back to the lowest screen of `navigation`'s stack of class Screen that `same` picks and
// answers true; false (nothing done) when the stack holds none.
template <class Screen>
bool returnTo(platform::ui::NavigationController& navigation, const std::function<bool(const Screen&)>& same) {
    for (const auto& shown : navigation.viewControllers()) {
        auto screen = std::dynamic_pointer_cast<Screen>(shown);
        if (!screen || !same(*screen)) continue;
        if (navigation.topViewController() != shown) navigation.popToViewControllerAnimated(shown, true);
        return true;
    }
    return false;
}

}  // namespace profilestack
