#pragma once
// The main window as the start-up builds it, for the side menu and the saved accounts: an
// AppDelegate installed on the application, a tab bar controller with the custom bottom bar
// (a stand-in for the hall's, two plain tabs) in the centre of a side-menu container whose
// left screen is the real MeunViewController, and recording stand-ins registered for the
// screens the menu opens by name.

#include "shell/ScreenTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/UiTesting.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "shell/AppDelegate.h"
#include "shell/IFeedbackThreadViewController.h"
#include "shell/IMyFavoriteView.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IPersonalInfo.h"
#include "shell/IRechargeView.h"
#include "shell/IRecentVisitView.h"
#include "shell/IRootViewController.h"
#include "shell/ISetView.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "shell/tabbar/SSCustomTabBarViewDelegate.h"

#include <string>
#include <vector>

// Stands in for every screen the menu opens: records each call, with the time (manual clock)
// of the loads of a payment page.
class RecordingScreen : public platform::ui::ViewController,
                        public IMyFavoriteView,
                        public IRecentVisitView,
                        public ISetView,
                        public IRechargeView,
                        public IPersonalInfo,
                        public IFeedbackThreadViewController {
public:
    explicit RecordingScreen(std::string name) : m_name(std::move(name)) {}
    std::string className() const override { return m_name; }

    void setIsFromMenuView(bool v) override { calls.push_back(std::string("setIsFromMenuView:") + (v ? "1" : "0")); }
    void updateView() override { calls.push_back("updateView"); }
    void rightBtnAction() override { calls.push_back("rightBtnAction"); }
    void setIsFromRoom(bool v) override { calls.push_back(std::string("setIsFromRoom:") + (v ? "1" : "0")); }
    void setCustomTitle(const std::string& t) override { calls.push_back("setCustomTitle:" + t); }
    void loadRechargeWeb(const std::string& url) override {
        calls.push_back("loadRechargeWeb:" + url);
        loads.push_back(platform::Clock::now());
    }
    void setSelfId(const std::string& id) override { calls.push_back("setSelfId:" + id); }
    void setOtherId(const std::string& id) override { calls.push_back("setOtherId:" + id); }
    void setUserFaceUrl(const std::string& url) override { calls.push_back("setUserFaceUrl:" + url); }
    void setAppkey(const std::string& key) override { calls.push_back("setAppkey:" + key); }

    std::vector<std::string> calls;
    std::vector<platform::Nanos> loads;

private:
    std::string m_name;
};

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

// The hall's tab bar controller as far as the menu needs it.
class RootStandIn : public platform::ui::TabBarController, public IRootViewController, public SSCustomTabBarViewDelegate {
public:
    RootStandIn() {
        m_bar = SSCustomTabBarView::initWithTitleListIconListSelectedIconList(
            {"直播大厅", "离线消息"}, {"tab_hall_unselect.png", "tab_community_unselect.png"},
            {"tab_hall_select.png", "tab_community_select.png"});
    }
    void viewDidLoad() override {
        m_bar->setDelegate(std::dynamic_pointer_cast<SSCustomTabBarViewDelegate>(shared_from_this()));
        view()->addSubview(m_bar);
    }
    std::shared_ptr<SSCustomTabBarView> tabBarView() const override { return m_bar; }
    bool selectedItemIndex(int index) override {
        TabBarController::setSelectedIndex(static_cast<size_t>(index));
        return true;
    }
    void setSelectedIndex(std::size_t index) override { TabBarController::setSelectedIndex(index); }
    void hideSScustomTab() override { m_bar->setHidden(true); }
    void showSScustomTab() override { m_bar->setHidden(false); }
    void hideTabBar() override { tabBar()->setHidden(true); }
    std::string className() const override { return "RootViewController"; }

private:
    std::shared_ptr<SSCustomTabBarView> m_bar;
};

struct MainWindowTest : ScreenTest {
    static constexpr const char* kScreens[] = {"MyFavoriteView", "RecentVisitView", "SetView", "RechargeView",
                                               "PersonalInfo", "FeedbackThreadViewController", "AboutMe"};

    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<RootStandIn> tabs = std::make_shared<RootStandIn>();
    std::shared_ptr<MeunViewController> menu = MeunViewController::make();
    std::shared_ptr<platform::ui::SideMenuController> container;
    // Every screen made by name, in order.
    std::vector<std::shared_ptr<RecordingScreen>> made;
    std::shared_ptr<ChangePwdStandIn> changePwd;

    MainWindowTest() {
        platform::ui::Application::sharedApplication().setDelegate(app);
        for (const char* name : kScreens) {
            ScreenRegistry::registerViewController(name, [this, n = std::string(name)] {
                auto screen = std::make_shared<RecordingScreen>(n);
                made.push_back(screen);
                return screen;
            });
        }
        ScreenRegistry::registerView("NewAccountChangePwdView", [this](const platform::ui::Rect& frame) {
            changePwd = std::make_shared<ChangePwdStandIn>(frame);
            return changePwd;
        });
        tabs->setViewControllersAnimated({std::make_shared<platform::ui::ViewController>(),
                                          std::make_shared<platform::ui::ViewController>()});
        container = platform::ui::SideMenuController::initWithRootViewController(tabs);
        container->setLeftViewController(menu);
        app->setTabBarController(tabs);
        app->setMenuController(container);
        app->setLeftController(menu);
        show(container);
        app->setWindow(window);
        menu->view();
    }

    std::shared_ptr<platform::ui::ViewController> centre() const { return container->rootViewController(); }

    // The screen inside the centre's navigation controller (or null).
    std::shared_ptr<RecordingScreen> centreScreen() const {
        auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(centre());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<RecordingScreen>(navigation->viewControllers().front());
    }

    void choose(int section, int row) {
        menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), platform::ui::IndexPath{section, row});
    }

    static std::vector<std::string> toastTexts() {
        std::vector<std::string> texts;
        for (const auto& v : platform::ui::UiTesting::findByClass("Toast"))
            texts.push_back(std::static_pointer_cast<platform::ui::Toast>(v)->text());
        return texts;
    }

    void signIn(const std::string& id, const std::string& name, bool vip = false, bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setIsVIP(vip);
        status->setUserid(id);
        status->setUsername(name);
        status->setPassword("pw" + id);
        status->setNickname("昵称" + id);
    }
};
