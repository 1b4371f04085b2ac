#pragma once
// The main window as the start-up builds it: an AppDelegate installed on the application, the
// main tab bar controller in the centre of a side-menu container whose left screen is the real
// MeunViewController, and a stand-in for the trial account's password-change view. A fixture
// registers its own stand-ins and then calls buildMainWindow().

#include "shell/ScreenTestSupport.h"

#include "platform/ui/controllers/SideMenuController.h"
#include "shell/AppDelegate.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/RootViewController.h"

#include <memory>
#include <string>

// The trial account's password-change view: its two buttons run the blocks.
class ChangePwdStandIn : public platform::ui::View, public INewAccountChangePwdView {
public:
    using platform::ui::View::View;
    void setUseAccountBlock(Block b) override { useAccount = std::move(b); }
    void setCancelBlock(Block b) override { cancel = std::move(b); }
    std::string className() const override { return "NewAccountChangePwdView"; }
    Block useAccount;
    Block cancel;
};

struct MainWindowFixture : ScreenTest {
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<RootViewController> tabs;
    std::shared_ptr<MeunViewController> menu = MeunViewController::make();
    std::shared_ptr<platform::ui::SideMenuController> container;
    // The last password-change view made.
    std::shared_ptr<ChangePwdStandIn> changePwd;

    MainWindowFixture() {
        platform::ui::Application::sharedApplication().setDelegate(app);
        ScreenRegistry::registerView("NewAccountChangePwdView", [this](const platform::ui::Rect& frame) {
            changePwd = std::make_shared<ChangePwdStandIn>(frame);
            return changePwd;
        });
    }

    // Makes the window's controllers, shows them and loads the menu.
    void buildMainWindow() {
        tabs = RootViewController::make();
        container = platform::ui::SideMenuController::initWithRootViewController(tabs);
        container->setLeftViewController(menu);
        app->setTabBarController(tabs);
        app->setMenuController(container);
        app->setLeftController(menu);
        show(container);
        app->setWindow(window);
        menu->view();
    }
};
