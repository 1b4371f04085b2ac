#pragma once
// The application delegate as the program launches it: the first window, a stand-in for the
// hall's tab bar controller (with the custom bottom bar), a stand-in for the bar manager and
// one for the share screen, the web peer as web and site root, an offline-message peer.

#include "shell/ScreenTestSupport.h"
#include "shell/menu/MenuTestSupport.h"

#include "core/login/OffChatSocketManager.h"
#include "engine/GXDirector.h"
#include "peers/base/TcpPeer.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/services/SinaWeibo.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IJBInfoBarManager.h"

#include <memory>
#include <string>
#include <vector>

class BarsStandIn : public IJBInfoBarManager {
public:
    void initInfoBarWithFrame(const platform::ui::Rect& frame) override {
        frames.push_back(frame);
        m_info = std::make_shared<platform::ui::View>(frame);
        m_hangup = std::make_shared<platform::ui::View>(frame);
    }
    std::shared_ptr<platform::ui::View> infoBar() const override { return m_info; }
    std::shared_ptr<platform::ui::View> hangupBar() const override { return m_hangup; }
    std::vector<platform::ui::Rect> frames;

private:
    std::shared_ptr<platform::ui::View> m_info;
    std::shared_ptr<platform::ui::View> m_hangup;
};

class ShareStandIn : public platform::ui::ViewController, public platform::services::SinaWeiboDelegate {
public:
    std::string className() const override { return "AppearViewController"; }
};

struct AppDelegateTest : ScreenTest {
    peers::ServiceWebPeer web;
    peers::TcpPeer offline;
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<RootStandIn> tabs = makeTabs();
    std::shared_ptr<BarsStandIn> bars = std::make_shared<BarsStandIn>();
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
        tabs = makeTabs();
        bars = std::make_shared<BarsStandIn>();
    }

    static std::shared_ptr<RootStandIn> makeTabs() {
        auto made = std::make_shared<RootStandIn>();
        made->setViewControllersAnimated({std::make_shared<platform::ui::ViewController>(),
                                          std::make_shared<platform::ui::ViewController>()});
        return made;
    }
    ~AppDelegateTest() override {
        OffChatSocketManager::shareManager().disConnect();
        AppDelegate::setExecutablePath(std::nullopt);
        gx::GXDirector::sharedDirector()->resume();
    }

    // The program's part: the first window, the tab bar controller, the bar manager and the
    // engine hooks handed over, then the launch.
    bool launch(const platform::Value& options = platform::Value()) {
        auto& application = platform::ui::Application::sharedApplication();
        application.setDelegate(app);
        firstWindow = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
        firstWindow->makeKeyAndVisible();
        app->setWindow(firstWindow);
        app->setTabBarController(tabs);
        app->setInfoBarManager(bars);
        app->setEngineHooks([this] { hooks.push_back("pause"); }, [this] { hooks.push_back("resume"); });
        return application.launchWithOptions(options);
    }

    // The next launch of the program: a fresh application and delegate, defaults and store kept.
    void relaunch() {
        platform::ui::Application::sharedApplication().reset();
        app = AppDelegate::make();
        tabs = makeTabs();
        bars = std::make_shared<BarsStandIn>();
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
