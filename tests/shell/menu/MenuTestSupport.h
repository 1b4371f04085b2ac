#pragma once
// The main window as the start-up builds it, for the side menu and the saved accounts: an
// AppDelegate installed on the application, the main tab bar controller (its two tab screens
// not registered: plain screens) in the centre of a side-menu container whose left screen is
// the real MeunViewController, and recording stand-ins registered for the screens the menu
// opens by name.

#include "shell/MainWindowTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IFeedbackThreadViewController.h"
#include "shell/IMyFavoriteView.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IPersonalInfo.h"
#include "shell/IRecentVisitView.h"
#include "shell/IRechargeView.h"
#include "shell/IRootViewController.h"
#include "shell/ISetView.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "support/Toasts.h"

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

struct MainWindowTest : MainWindowFixture {
    static constexpr const char* kScreens[] = {"MyFavoriteView", "RecentVisitView", "SetView",
                                               "RechargeView",   "PersonalInfo",    "FeedbackThreadViewController",
                                               "AboutMe"};

    // Every screen made by name, in order.
    std::vector<std::shared_ptr<RecordingScreen>> made;

    MainWindowTest() {
        for (const char* name : kScreens) {
            ScreenRegistry::registerViewController(name, [this, n = std::string(name)] {
                auto screen = std::make_shared<RecordingScreen>(n);
                made.push_back(screen);
                return screen;
            });
        }
        buildMainWindow();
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
