// The application delegate's start-up: review mode, store and referrer ids, the outside
// clients, push registration, the steps of its start-up part (the bars over the tab bar, the
// launch count, the sharing clients) and the main window; the values the program hands over.
#include "core/CoreSettingsKeys.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/AppStartup.h"

#include "core/login/EventCount.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/CheckVersion.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Http.h"
#include "platform/services/AdTracking.h"
#include "platform/services/MobClick.h"
#include "platform/services/WXApi.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/menu/MeunViewController.h"

#include <filesystem>
#include <stdexcept>

using platform::Value;
namespace ui = platform::ui;
namespace services = platform::services;

namespace {

// Starts the application in two stages. applicationDidFinishLaunchingWithOptions sends the request
// for the review flag, sets up the status bar, analytics, ad tracking and push registration, and
// returns without a main window. The request's callback, after an answer or a failure, sets the
// flag and runs finishLaunching, which builds the window, runs the callbacks queued by
// whenLaunched and then handles a push that launched the program. The flag lives in UserStatus,
// with its last good value in the user defaults as the fallback.
constexpr const char* kCheckInfoPath = "bkurl/baseconfig.aspx?p=IsCheck10";
constexpr const char* kAdTrackingAppId = "5C2A7F04D9E81B63A0F5C7D24E9B1A06";
constexpr const char* kAdTrackingChannel = "app store";
constexpr unsigned kRemoteNotificationTypes = 7;  // alert, badge and sound
constexpr const char* kWeChatAppId = "wx3c7e02ad5b94f16e";

// Guards both values below. The getters return copies, so no caller holds a reference into them
// once the lock is released.
std::mutex g_deploymentMutex;
AppDelegate::RedirectAddresses g_redirects;
std::optional<std::string> g_executablePath;

}  // namespace

AppDelegate::RedirectAddresses AppDelegate::redirectAddresses() {
    std::lock_guard lock(g_deploymentMutex);
    return g_redirects;
}

void AppDelegate::setRedirectAddresses(RedirectAddresses addresses) {
    std::lock_guard lock(g_deploymentMutex);
    g_redirects = std::move(addresses);
}

std::string AppDelegate::executablePath() {
    {
        // The inner block frees the lock before the symbolic link is read, so file system work
        // never holds up the other accessors.
        std::lock_guard lock(g_deploymentMutex);
        if (g_executablePath) return *g_executablePath;
    }
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

void AppDelegate::setExecutablePath(std::optional<std::string> path) {
    std::lock_guard lock(g_deploymentMutex);
    g_executablePath = std::move(path);
}

AppDelegate::~AppDelegate() {
    // The callbacks of the exchange capture a raw this, so it must not outlive the delegate.
    if (m_checkCall) m_checkCall->cancel();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& app, const Value& options) {
    setIsShareSuc(false);
    // Nothing before the window reads the review flag: the rest of the launch waits for it on
    // the main loop, which goes on meanwhile.
    loadChcekInfo([this, options] { finishLaunching(options); });
    // Has to come before the analytics start, which takes the store id as its channel. It also
    // saves the ids that countLaunch reads later.
    const std::string storeId = readReferrer();

    app.setStatusBarHidden(false);
    app.setStatusBarStyle(1);
    services::MobClick::setCrashReportEnabled(false);
    services::MobClick::startWithAppkeyReportPolicyChannelId(kAnalyticsAppKey, 0, storeId);
    CheckVersion::checkVersion();
    services::MobClick::setAppVersion(CheckVersion::runningVersion());
    services::AdTracking::onStart(kAdTrackingAppId, kAdTrackingChannel);

    app.setApplicationIconBadgeNumber(0);
    app.registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    return true;
}

void AppDelegate::finishLaunching(const Value& options) {
    // The start-up steps come first because the side menu below takes the tab bar controller as
    // its root. The information and hang-up bars were added to that controller's view, not to the
    // window, so they come along into the new window.
    m_startup->layOutMainWindow();
    m_startup->countLaunch();
    m_startup->makeSharingClients();
    services::WXApi::registerApp(kWeChatAppId);

    auto window = ui::Window::make(ui::Screen::mainScreen().bounds());
    m_window = window;
    m_leftController = MeunViewController::make();
    m_menuController = ui::SideMenuController::initWithRootViewController(m_tabBarController);
    m_menuController->setLeftViewController(m_leftController);
    window->setRootViewController(m_menuController);
    window->setWindowLevel(1.0);
    window->makeKeyAndVisible();

    // Set before the queue is run, so a callback that itself calls whenLaunched runs its function
    // at once instead of adding it to a queue nobody empties again.
    m_launchFinished = true;
    auto waiting = std::move(m_whenLaunched);
    // A moved-from container is only sure to be valid, not empty, hence the explicit clear.
    m_whenLaunched.clear();
    for (auto& done : waiting) done();

    const Value& push = options[kLaunchRemoteNotificationKey];
    if (push.isNull()) return;
    platform::logf("launched by a push: {}", push.toJson());
    if (push.contains("type"))
        dealRemoteNotification(push);
    else
        signInOfflineForAlertPush(push);
}

// Drops an empty function. Once the launch is finished the function runs inside this call; before
// that it is kept, and finishLaunching runs the kept ones in the order they were added.
void AppDelegate::whenLaunched(std::function<void()> done) {
    if (!done) return;
    if (m_launchFinished)
        done();
    else
        m_whenLaunched.push_back(std::move(done));
}

void AppDelegate::loadChcekInfo(std::function<void()> then) {
    if (m_checkCall) m_checkCall->cancel();
    auto request = platform::http::get(ServiceRoots::webRoot() + kCheckInfoPath);
    // The main window waits for this exchange, so the timeout limits how long a silent server can
    // delay it.
    request.timeout = kCheckInfoTimeout;
    // The delegate cancels the exchange when it goes, so no callback outlives it.
    m_checkCall = platform::http::start(std::move(request),
                                        {.onFailure =
                                             [this, then](const std::string& error) {
                                                 platform::logf("loadChcekInfo: {}", error);
                                                 // The flag must be settled before then runs, because
                                                 // then goes on to build the screens that may read
                                                 // it.
                                                 readCheckInfoFromLocal();
                                                 if (then) then();
                                             },
                                         .onFinish =
                                             [this, then](const platform::http::Response&, const std::string& body) {
                                                 // applyCheckInfo handles standard exceptions itself,
                                                 // so a malformed answer still lets the launch
                                                 // continue.
                                                 applyCheckInfo(body);
                                                 if (then) then();
                                             }});
}

// Takes only a dictionary whose "ischeck" is the string "0" or "1". For example, {"ischeck":"1"}
// turns review mode on and is saved, while {"ischeck":1} holds a number, fails isString and falls
// back to the saved value.
void AppDelegate::applyCheckInfo(const std::string& body) {
    try {
        platform::logf("loadChcekInfo: {}", body);
        const auto json = Value::fromJson(body);
        if (!json || !json->isDictionary()) {
            readCheckInfoFromLocal();
            return;
        }
        const Value& flag = (*json)["ischeck"];
        if (!flag.isString() || (flag.string() != "0" && flag.string() != "1")) {
            readCheckInfoFromLocal();
            return;
        }
        UserStatus::getGlobalUserStatus()->setIsCheck(flag.string() == "1");
        auto& defaults = platform::UserDefaults::standard();
        // Saved only after the checks above, so a bad answer never replaces the last good value.
        defaults.setObjectForKey(flag, settings::kCheckInfo);
        defaults.synchronize();
    } catch (const std::exception& e) {
        platform::logf("parser update JsonData failed...please check! ({})", e.what());
        readCheckInfoFromLocal();
    }
}

void AppDelegate::readCheckInfoFromLocal() {
    const Value stored = platform::UserDefaults::standard().objectForKey(settings::kCheckInfo);
    // Review mode is the default: only a saved string "0" turns it off. A first launch that gets
    // no usable answer therefore runs in review mode.
    UserStatus::getGlobalUserStatus()->setIsCheck(!(stored.isString() && stored.string() == "0"));
}

std::string AppDelegate::readReferrer() {
    auto& defaults = platform::UserDefaults::standard();
    const Value referrer = defaults.objectForKey(settings::kReferrerID);
    const Value store = defaults.objectForKey(settings::kStoreID);
    std::string storeId;
    std::string referrerId;
    // The saved ids count only as a pair. If either is missing, both are worked out again and
    // overwritten.
    if (!referrer.isNull() && !store.isNull()) {
        storeId = store.stringValue();
        referrerId = referrer.stringValue();
    } else {
        storeId = EventCount::kDefaultStoreChannel;
        referrerId = "0";
        // Takes the ids from the program's path, compiling the pattern once. "Demo_1001_55.app"
        // gives store "1001" and referrer "55". The first group is greedy and \w includes the
        // underscore, so "_a_b_c.app" gives "a_b" and "c". Without a match the defaults above
        // stay.
        static const auto pattern = platform::Regex::compile(R"(_(\w+)_(\w+).app)");
        if (pattern) {
            if (auto match = pattern->firstMatch(executablePath())) {
                storeId = match->group(1);
                referrerId = match->group(2);
            }
        }
        // Once saved, later launches use these ids and no longer look at the path, even if the
        // program is renamed.
        defaults.setObjectForKey(Value(storeId), settings::kStoreID);
        defaults.setObjectForKey(Value(referrerId), settings::kReferrerID);
        defaults.synchronize();
    }
    services::MobClick::eventLabel("store_recommendId", storeId + "_" + referrerId);
    return storeId;
}
