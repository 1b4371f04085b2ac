// The application delegate's own start-up steps: the main window and its bars, the launch
// count, the sharing clients.
#include "shell/AppStartup.h"

#include "core/CoreSettingsKeys.h"
#include "core/login/EventCount.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MobClick.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentWeibo.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <initializer_list>
#include <optional>
#include <string_view>

using platform::Value;
namespace ui = platform::ui;
namespace services = platform::services;

namespace {

// Carries out the three start-up steps that the delegate's finishLaunching calls in turn: laying
// out the window with its bars, counting the launch and making the sharing clients. The steps keep
// no state of their own; results go to the delegate through its setters, and what must last
// between runs is in the user defaults. A saved sign-in is restored only if completeMap finds it
// whole.
constexpr double kInfoBarHeight = 50;
constexpr const char* kTencentWeiboKey = "572093846";
constexpr const char* kTencentWeiboSecret = "b73228f4d30e9d0681a31c64ba40afc5";
constexpr const char* kSinaWeiboKey = "2917350648";
constexpr const char* kSinaWeiboSecret = "0e27e56820e54033e4f2e4676cc04d8c";
constexpr const char* kSecondSinaWeiboKey = "6082941873";
constexpr const char* kSecondSinaWeiboSecret = "f38016d003d29e8d925f7c14d045ca49";

// The saved sign-in map under `key` when it holds all of `keys`.
std::optional<Value> completeMap(std::string_view key, std::initializer_list<std::string_view> keys) {
    const Value saved = platform::UserDefaults::standard().objectForKey(key);
    if (!saved.isDictionary()) return std::nullopt;
    // All or nothing: one absent or null entry rejects the map, so a client never gets a token
    // without the matching user id.
    for (auto k : keys)
        if (!saved.contains(k) || saved[k].isNull()) return std::nullopt;
    return saved;
}

}  // namespace

void AppStartup::layOutMainWindow() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_app.window()) m_app.setWindow(ui::Window::make(ui::Screen::mainScreen().bounds()));
    const auto& window = m_app.window();
    window->setBackgroundColor(ui::Color::blackColor());
    if (ui::Device::currentDevice().systemVersionNumber() >= 7.0) {
        // Moves the top down by 20 and shortens the window by as much, so the bottom edge stays
        // put: a height of 480 becomes y 20 and height 460, still ending at 480.
        auto frame = window->frame();
        window->setFrame({0, 20, frame.size.width, frame.size.height - 20});
    }
    const auto& tabBarController = m_app.tabBarController();
    // Without the controller there is no view to hold the bars, so the step ends with only the
    // window prepared.
    if (!tabBarController) {
        platform::log("AppDelegate: launched without a tab bar controller");
        return;
    }
    auto tabBar = tabBarController->tabBar();
    // Only hidden, not removed: its frame is still needed below to place the bars.
    tabBar->setHidden(true);
    auto view = tabBarController->view();
    window->addSubview(view);
    view->setBackgroundColor(ui::Color::clearColor());

    auto& bars = JBInfoBarManager::sharedManager();
    const auto barFrame = tabBar->frame();
    // The bar takes the tab bar's top edge and width but its own height. This must run before
    // infoBar and hangupBar are asked for below.
    bars.initInfoBarWithFrame({0, barFrame.origin.y, barFrame.size.width, kInfoBarHeight});
    auto root = m_app.rootViewController();
    std::shared_ptr<ui::View> tabBarView = root ? root->tabBarView() : nullptr;
    for (const std::shared_ptr<ui::View>& bar :
         {std::shared_ptr<ui::View>(bars.infoBar()), std::shared_ptr<ui::View>(bars.hangupBar())}) {
        if (!bar) continue;
        // A bar can be placed below the custom tab bar only when both share the same parent. With
        // no root controller, no custom tab bar or another parent, it is simply added on top.
        if (tabBarView && tabBarView->superview() == view)
            view->insertSubviewBelowSubview(bar, tabBarView);
        else
            view->addSubview(bar);
    }
}

void AppStartup::countLaunch() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto& defaults = platform::UserDefaults::standard();
    // An unset flag reads as false, which marks the first launch. That run sets both flags to
    // true; the next finds kEverLaunched true and sets kFirstLaunch to false. So kFirstLaunch
    // stays true for the whole first run, and kEverLaunched is not reset here.
    if (defaults.boolForKey(settings::kEverLaunched)) {
        EventCount::enterToAppWithoutFirst();
        defaults.setBoolForKey(false, settings::kFirstLaunch);
        platform::log("second launch");
    } else {
        EventCount::firstEnterToApp();
        EventCount::firstEnterToAppForAD();
        defaults.setBoolForKey(true, settings::kEverLaunched);
        defaults.setBoolForKey(true, settings::kFirstLaunch);
        // readReferrer saves these ids earlier in the launch. The fallbacks match its own
        // defaults, so the label keeps the form store_referrer.
        const Value store = defaults.objectForKey(settings::kStoreID);
        const Value referrer = defaults.objectForKey(settings::kReferrerID);
        services::MobClick::eventLabel(
            "first_enter", (store.isNull() ? std::string(EventCount::kDefaultStoreChannel) : store.stringValue()) +
                               "_" + (referrer.isNull() ? std::string("0") : referrer.stringValue()));
        platform::log("first launch");
    }
    defaults.synchronize();
}

void AppStartup::makeSharingClients() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A copy taken once: the program must hand over its addresses before this step, as later
    // changes do not reach the clients made here.
    const AppDelegate::RedirectAddresses redirects = AppDelegate::redirectAddresses();
    auto tenXWb =
        std::make_shared<services::TencentWeibo>(kTencentWeiboKey, kTencentWeiboSecret, redirects.tencentWeibo);
    // The key names, odd spellings included, must match the saved data. Changing one here would
    // make completeMap reject sign-ins already stored.
    if (auto saved = completeMap(settings::kTWeiboAuthData, {"TAccokenKey", "TExpirationKey", "TUserKey"})) {
        tenXWb->setAccessToken((*saved)["TAccokenKey"].stringValue());
        tenXWb->setExpireTime((*saved)["TExpirationKey"].doubleValue());
        tenXWb->setOpenId((*saved)["TUserKey"].stringValue());
    }
    m_app.setTenXWb(tenXWb);

    auto appCon = ScreenRegistry::makeViewController("AppearViewController");
    // A missing share screen does not stop the launch: the delegate gets a null appCon and the
    // cast below yields null.
    if (!appCon) platform::log("AppDelegate: no share screen");
    m_app.setAppCon(appCon);
    // The screen has to exist before the first Sina client, whose constructor takes it as
    // delegate. The cast also gives null if the screen does not implement that interface.
    auto shareDelegate = std::dynamic_pointer_cast<services::SinaWeiboDelegate>(appCon);

    auto sinaweib =
        std::make_shared<services::SinaWeibo>(kSinaWeiboKey, kSinaWeiboSecret, redirects.sinaWeibo, shareDelegate);
    if (auto saved = completeMap(settings::kSinaWeiboAuthData, {"AccTokenKey", "ExpirationKey", "UserKey"})) {
        sinaweib->setAccessToken((*saved)["AccTokenKey"].stringValue());
        // Unlike the Tencent entry, which holds a number, this one must be a date. If it is not,
        // the token and user id are still restored and the expiration date is left as constructed.
        if (auto date = (*saved)["ExpirationKey"].dateValue()) sinaweib->setExpirationDate(*date);
        sinaweib->setUserID((*saved)["UserKey"].stringValue());
    }
    m_app.setSinaweib(sinaweib);
    auto sinaweibo =
        std::make_shared<services::SinaWeibo>(kSecondSinaWeiboKey, kSecondSinaWeiboSecret, redirects.secondSinaWeibo);
    // The second client has its own settings entry and key names, so the two Sina sign-ins are
    // restored independently. It is made without a delegate.
    if (auto saved =
            completeMap(settings::kBindingSinaWeiboAuthData, {"AccessTokenKey", "ExpirationDateKey", "UserIDKey"})) {
        sinaweibo->setAccessToken((*saved)["AccessTokenKey"].stringValue());
        if (auto date = (*saved)["ExpirationDateKey"].dateValue()) sinaweibo->setExpirationDate(*date);
        sinaweibo->setUserID((*saved)["UserIDKey"].stringValue());
    }
    m_app.setSinaweibo(sinaweibo);
}
