#pragma once
// The application delegate as the program launches it: the first window, the main tab bar
// controller (its two tab screens not registered: plain screens), the shared bar manager, a
// stand-in for the share screen, the web peer as web and site root, an offline-message peer.

#include "shell/ScreenTestSupport.h"

#include "core/login/OffChatSocketManager.h"
#include "engine/GXDirector.h"
#include "peers/base/TcpPeer.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/services/SinaWeibo.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <memory>
#include <string>
#include <vector>

class ShareStandIn : public platform::ui::ViewController, public platform::services::SinaWeiboDelegate {
public:
    std::string className() const override { return "AppearViewController"; }
};

struct AppDelegateTest : ScreenTest {
    peers::ServiceWebPeer web;
    peers::TcpPeer offline;
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<RootViewController> tabs = RootViewController::make();
    std::shared_ptr<ShareStandIn> share;
    std::shared_ptr<platform::ui::Window> firstWindow;
    std::vector<std::string> hooks;

    AppDelegateTest() {
        prepare();
        // The engine's frame loop is not running in these tests.
        gx::GXDirector::sharedDirector()->stopAnimation();
    }

    // The peers as web and site roots, the share screen registered.
    void prepare() {
        ServiceRoots::setWebRoot(web.baseUrl());
        std::string site = web.baseUrl();
        if (!site.empty() && site.back() == '/') site.pop_back();
        ServiceRoots::setSiteRoot(site);
        EventCount::setAdAttributionHost(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        AppDelegate::setExecutablePath("/opt/corvina/bin/corvina");
        ScreenRegistry::registerViewController("AppearViewController", [this] {
            share = std::make_shared<ShareStandIn>();
            return share;
        });
    }

    // A fresh program (empty defaults and store, new delegate and stand-ins) for the next row
    // of a table; the web root left unreachable when `reachable` is false.
    void freshStart(bool reachable = true) {
        reset();
        prepare();
        if (!reachable) ServiceRoots::setWebRoot(kNowhere);
        app = AppDelegate::make();
        JBInfoBarManager::sharedManager().reset();
        tabs = RootViewController::make();
    }
    ~AppDelegateTest() override {
        OffChatSocketManager::shareManager().disConnect();
        JBInfoBarManager::sharedManager().reset();
        AppDelegate::setExecutablePath(std::nullopt);
        gx::GXDirector::sharedDirector()->resume();
    }

    // The program's part (see startLaunch), and the launch gone through: the main loop runs
    // until the review flag's answer (or failure) has let the launch build the main window.
    bool launch(const platform::Value& options = platform::Value()) {
        const bool launched = startLaunch(options);
        EXPECT_TRUE(runUntil([this] { return app->launchFinished(); })) << "the launch did not go through";
        return launched;
    }

    // The program's part: the first window, the tab bar controller and the engine and director
    // hooks handed over, then the launch, which returns while the review flag is still asked.
    bool startLaunch(const platform::Value& options = platform::Value()) {
        auto& application = platform::ui::Application::sharedApplication();
        application.setDelegate(app);
        firstWindow = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
        firstWindow->makeKeyAndVisible();
        app->setWindow(firstWindow);
        app->setTabBarController(tabs);
        app->setEngineHooks([this] { hooks.push_back("pause"); }, [this] { hooks.push_back("resume"); });
        app->setDirectorHooks([] { gx::GXDirector::sharedDirector()->pause(); },
                              [] { gx::GXDirector::sharedDirector()->resume(); });
        return application.launchWithOptions(options);
    }

    // The next launch of the program: a fresh application and delegate, defaults and store kept.
    void relaunch() {
        platform::ui::Application::sharedApplication().reset();
        app = AppDelegate::make();
        tabs = RootViewController::make();
        launch();
    }

    void signIn(const std::string& id, const std::string& name = "user", const std::string& password = "pw") {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(id);
        status->setUsername(name);
        status->setPassword(password);
    }

    static std::vector<std::shared_ptr<platform::ui::AlertView>> alerts() {
        std::vector<std::shared_ptr<platform::ui::AlertView>> found;
        for (const auto& v : platform::ui::UiTesting::findByClass("AlertView")) {
            auto alert = std::static_pointer_cast<platform::ui::AlertView>(v);
            if (alert->isVisible()) found.push_back(alert);
        }
        return found;
    }

    // The labels of the analytics events named `id`, in order.
    static std::vector<std::string> events(const std::string& id) {
        std::vector<std::string> labels;
        for (const auto& call : platform::services::ServiceScript::shared().calls("analytics", "event"))
            if (call.arguments["eventId"].stringValue() == id) labels.push_back(call.arguments["label"].stringValue());
        return labels;
    }

    static std::string defaultText(std::string_view key) {
        return platform::UserDefaults::standard().objectForKey(key).stringValue();
    }
};
