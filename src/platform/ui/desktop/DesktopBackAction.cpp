#include "platform/ui/desktop/DesktopBackAction.h"

#include "platform/foundation/Log.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/testing/UiTesting.h"

namespace platform::ui {

namespace {

bool cancelAlert() {
    auto top = UiTesting::topAlert();
    if (!top) return false;
    int index = 0;
    if (auto alert = viewAs<AlertView>(top)) index = alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0;
    if (auto sheet = viewAs<ActionSheet>(top)) index = sheet->cancelButtonIndex() >= 0 ? sheet->cancelButtonIndex() : 0;
    return UiTesting::tapAlertButton(index);
}

// The last navigation bar shown in `view`'s subtree, depth first (the one drawn on top). A bar
// faded out with a screen's floating controls (the room's over its video) still counts: a tap
// would bring it back, and its way back stays the screen's.
std::shared_ptr<NavigationBar> topBar(const std::shared_ptr<View>& view) {
    if (view->isHidden()) return nullptr;
    auto bar = viewAs<NavigationBar>(view);
    if (view->alpha() <= 0 && !bar) return nullptr;
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto inner = topBar(*it)) return inner;
    return bar;
}

std::shared_ptr<NavigationController> controllerOf(const NavigationBar& bar) {
    for (auto v = bar.superview(); v; v = v->superview())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(v->viewController())) return nav;
    return nullptr;
}

bool goBack(const NavigationBar& bar) {
    NavigationItem* item = bar.topItem();
    if (item != nullptr && !item->leftBarButtonItems().empty()) {
        const auto& button = item->leftBarButtonItems().front();
        if (const auto& custom = button->customView()) {
            // Faded out, it takes no tap: its control acts as tapped.
            if (!UiTesting::isHittable(custom))
                if (auto control = std::dynamic_pointer_cast<Control>(custom)) {
                    control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
                    return true;
                }
            return UiTesting::tap(custom);
        }
        button->performAction();
        return true;
    }
    if (!bar.hasBack() || (item != nullptr && item->hidesBackButton())) return false;
    auto nav = controllerOf(bar);
    return nav && nav->popViewControllerAnimated(true) != nullptr;
}

}  // namespace

bool DesktopBackAction::perform() {
    if (cancelAlert()) return true;
    auto windows = Application::sharedApplication().windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        if (!(*w)->isVisible() || (*w)->isHidden()) continue;
        auto bar = topBar(*w);
        if (!bar) continue;
        (*w)->endEditing(true);
        if (goBack(*bar)) return true;
        log("desktop window: Escape: the screen has no way back");
        return false;
    }
    return false;
}

}  // namespace platform::ui
