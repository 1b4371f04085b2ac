#include "platform/ui/desktop/DesktopBackAction.h"

#include "platform/foundation/Log.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/SideMenuController.h"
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

bool shown(const View& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Whether some of `view` lies on its window's screen: a panel moved below the bottom edge (a
// room's lowered bar or picker) is not seen.
bool onScreen(const View& view) {
    const View* window = &view;
    while (window->superview()) window = window->superview().get();
    const Rect box = view.convertRectToView(view.bounds(), window);
    const Rect screen = window->bounds();
    return box.maxX() > screen.minX() && box.minX() < screen.maxX() && box.maxY() > screen.minY() &&
           box.minY() < screen.maxY();
}

// The front-most shown view of `view`'s subtree with a way back of its own: the later subviews
// lie over the earlier ones.
std::shared_ptr<View> wayBackIn(const std::shared_ptr<View>& view) {
    if (!shown(*view)) return nullptr;
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto found = wayBackIn(*it)) return found;
    return view->hasWayBack() && onScreen(*view) ? view : nullptr;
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

// Whether a navigation controller shows the root of its stack where it was not presented: a tab's
// or the side menu's centre, whose left bar button (the menu's) leads nowhere back.
bool atHomeRoot(const NavigationController& nav) {
    if (nav.viewControllers().size() > 1) return false;
    for (std::shared_ptr<const ViewController> c = nav.shared_from_this(); c; c = c->parentViewController())
        if (c->presentingViewController()) return false;
    return true;
}

// The first left bar button that is a button (not a space keeping it off the edge).
std::shared_ptr<BarButtonItem> leftButton(const NavigationItem& item) {
    for (const auto& button : item.leftBarButtonItems())
        if (button->systemItem() != BarButtonItem::SystemItem::FixedSpace &&
            button->systemItem() != BarButtonItem::SystemItem::FlexibleSpace)
            return button;
    return nullptr;
}

bool goBack(const NavigationBar& bar) {
    auto nav = controllerOf(bar);
    NavigationItem* item = bar.topItem();
    if (item != nullptr && !item->leftBarButtonItems().empty()) {
        const auto button = leftButton(*item);
        if (!button || (nav && atHomeRoot(*nav))) return false;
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
    return nav && nav->popViewControllerAnimated(true) != nullptr;
}

// The side menu container at the root of the key window.
std::shared_ptr<SideMenuController> sideMenu() {
    auto window = Application::sharedApplication().keyWindow();
    return window ? std::dynamic_pointer_cast<SideMenuController>(window->rootViewController()) : nullptr;
}

// The front-most shown view with a way back in the window's layers that a person sees: from the
// top down to the first layer that covers the whole window (a presented screen, the side menu's
// container in place), those under it hidden by it.
std::shared_ptr<View> wayBackShown(const Window& window) {
    const auto& layers = window.subviews();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!shown(**it)) continue;
        if (auto found = wayBackIn(*it)) return found;
        const Rect f = (*it)->frame();
        const Rect b = window.bounds();
        if (f.minX() <= b.minX() && f.minY() <= b.minY() && f.maxX() >= b.maxX() && f.maxY() >= b.maxY()) break;
    }
    return nullptr;
}

}  // namespace

bool DesktopBackAction::perform() {
    if (cancelAlert()) return true;
    auto windows = Application::sharedApplication().windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        if (!(*w)->isVisible() || (*w)->isHidden()) continue;
        if (auto view = wayBackShown(**w)) {
            (*w)->endEditing(true);
            view->goBackWay();
            return true;
        }
    }
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        if (!(*w)->isVisible() || (*w)->isHidden()) continue;
        auto bar = topBar(*w);
        if (!bar) continue;
        (*w)->endEditing(true);
        if (goBack(*bar)) return true;
        break;
    }
    if (auto menu = sideMenu(); menu && !menu->isLeftShown() && !menu->isHomeShown() && menu->leftViewController()) {
        menu->showLeftController(true);
        return true;
    }
    log("desktop window: Escape: the screen has no way back");
    return false;
}

}  // namespace platform::ui
