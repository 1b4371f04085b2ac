/*
 * Puts a main window with the side menu on screen, unless the launch already did, then drives the
 * menu through its own table delegate method and turns the outcome of each row into a transcript
 * line. The constructor has to run before the walk, because the walk fetches the menu and the
 * container from AppDelegate and uses them unchecked. m_window doubles as the ownership mark: it
 * is set when the window was built here, and that alone decides whether the destructor takes
 * anything down.
 */
#include "app/demo/DemoMenu.h"

#include "app/EngineApplication.h"
#include "app/demo/DemoCamera.h"
#include "app/demo/DemoViews.h"
#include "platform/ui/lists/TableView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenRegistry.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/RootViewController.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// What a controller shows: the screen inside a navigation controller, else itself.
std::string describe(const std::shared_ptr<ViewController>& controller) {
    if (!controller) return "nothing";
    // The front of the stack is named, not its top, so a screen pushed further up does not change
    // the answer. An empty stack is caught first, since front() needs an element.
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller)) {
        if (navigation->viewControllers().empty()) return "an empty NavigationController";
        return navigation->viewControllers().front()->className() + " (in a NavigationController)";
    }
    return controller->className();
}

}  // namespace

DemoMenu::DemoMenu() {
    auto& application = Application::sharedApplication();
    auto app = AppDelegate::shared();
    // Without a delegate no launch has run, so one is made and given its engine hooks before it is
    // installed. It stays installed after this object is gone.
    if (!app) {
        app = AppDelegate::make();
        connectEngineHooks(*app);
        application.setDelegate(app);
    }
    // Leaving here keeps m_window null, which the destructor reads as nothing to undo.
    if (app->menuController() && app->window()) return;  // the launch built the main window
    // The tab bar controller has to exist before the container, which takes it as its root. One
    // that is already set is reused.
    if (!app->tabBarController()) app->setTabBarController(RootViewController::make());
    auto menu = MeunViewController::make();
    auto container = SideMenuController::initWithRootViewController(app->tabBarController());
    container->setLeftViewController(menu);
    app->setLeftController(menu);
    app->setMenuController(container);
    m_window = Window::make(Screen::mainScreen().bounds());
    m_window->setRootViewController(container);
    m_window->makeKeyAndVisible();
    app->setWindow(m_window);
}

DemoMenu::~DemoMenu() {
    // Only a window built here goes; the launch's main window stays for the later steps.
    if (!m_window) return;
    // The window lets go of the container first, then the delegate drops its references to the
    // window, the container and the menu. The tab bar controller stays with the delegate, so a
    // later DemoMenu finds and reuses it.
    m_window->setRootViewController(nullptr);
    m_window->setVisible(false);
    if (auto app = AppDelegate::shared()) {
        app->setWindow(nullptr);
        app->setMenuController(nullptr);
        app->setLeftController(nullptr);
    }
}

void DemoMenu::snapshot(const std::string& name) {
    // The screens the menu opens start loading a moment after they open (DemoCamera waits for
    // what they load).
    platform::RunLoop::main().runFor(std::chrono::milliseconds(300));
    // Class names only: "MyFavoriteView (in a NavigationController)" is drawn as MyFavoriteView.
    const std::string file = DemoCamera::snap(name.substr(0, name.find(' ')));
    // An empty name from the camera is not recorded, so the list can be shorter than the number of
    // screens passed.
    if (!file.empty()) m_pictures.push_back(file);
}

std::vector<std::string> DemoMenu::walk() {
    std::vector<std::string> lines;
    m_pictures.clear();
    auto app = AppDelegate::shared();
    auto menu = std::dynamic_pointer_cast<MeunViewController>(app->leftController());
    auto container = app->menuController();
    container->showLeftController(false);
    // Called by hand, and the table laid out, before the header texts and row counts are read.
    menu->viewWillAppear(false);
    menu->tableView()->layoutIfNeeded();
    lines.push_back(fmt::format("header: {} | {} | [{}]", menu->userNameLabel()->text(), menu->userIdLabel()->text(),
                                menu->editBtn()->titleForState(ControlStates::Normal)));
    snapshot(menu->className());
    // The screen each row makes by name (the hall row shows the tab bar controller).
    const std::vector<std::vector<std::string>> screens = {{"", "MyFavoriteView", "RecentVisitView"},
                                                           {"RechargeView"},
                                                           {"SetView", "FeedbackThreadViewController", "AboutMe"}};
    auto& table = *menu->tableView();
    for (int s = 0; s < table.numberOfSections(); ++s) {
        for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
            // The titles and the screens table share the same section and row, so a row added to
            // or moved in the menu needs the same change in screens. Row 2.1, for example, pairs
            // with FeedbackThreadViewController.
            const std::string& title = menu->dataList()[static_cast<size_t>(s)][static_cast<size_t>(r)];
            // Made anew before each row is chosen, so that a toast from an earlier row is not
            // taken for this one's.
            const demoviews::ToastWatch toasts;
            menu->tableViewDidSelectRowAtIndexPath(table, IndexPath{s, r});
            platform::RunLoop::main().runOnce();
            std::string result;
            const std::string& screen = screens[static_cast<size_t>(s)][static_cast<size_t>(r)];
            // The order of the tests matters: a missing screen is reported before anything else is
            // looked at, then a presented screen, then a toast, and the centre is what remains. If
            // RechargeView were not registered, row 1.0 would report that with the unchanged
            // centre and take no picture. The hall row has an empty name and skips this test.
            if (!screen.empty() && !ScreenRegistry::hasViewController(screen)) {
                result = screen + " is not registered: the centre stays " + describe(container->rootViewController());
            } else if (auto presented = container->presentedViewController()) {
                result = "presented " + describe(presented);
                snapshot(describe(presented));
                // Dismissed before the next row is chosen, otherwise that row would find this
                // screen still presented and report it as its own.
                container->dismissViewControllerAnimatedCompletion(false);
            } else if (const auto toast = toasts.fresh()) {
                result = "toast \"" + *toast + "\"";
                snapshot("Toast");
            } else {
                result = "centre " + describe(container->rootViewController());
                snapshot(describe(container->rootViewController()));
            }
            lines.push_back(fmt::format("row {}.{} {}: {}", s, r, title, result));
        }
    }
    menu->backToHall();
    lines.push_back("backToHall: centre " + describe(container->rootViewController()));
    return lines;
}
