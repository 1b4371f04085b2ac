// The application delegate's entries after launch: the push token, remote and local
// notifications, addresses handed in by other applications, the WeChat callbacks, the life
// cycle, the activity page and the on-screen log console.
#include "shell/AppDelegate.h"

#include "core/CoreSettingsKeys.h"
#include "core/login/AutoLogin.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/AKSDeviceConsole.h"
#include "core/session/UserStatus.h"
#include "core/store/ClientRecord.h"
#include "core/store/PDataBase.h"
#include "core/util/OutsideAddress.h"
#include "core/web/InterWebView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentOAuth.h"
#include "platform/services/TencentWeibo.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <stdexcept>

using platform::Value;
namespace ui = platform::ui;
namespace services = platform::services;

namespace {

// Both schemes are matched as substrings of an incoming address. The second contains "sinaweibo"
// and so is met only inside that branch; the first does not contain "tencent", which is why it is
// tested both inside and after the "tencent" branch.
constexpr const char* kTencentWeiboScheme = "wb572093846";
constexpr const char* kSinaWeiboScheme = "sinaweibosso.2917350648";

// Reads leading decimal digits, with an optional minus, and never throws: "77" gives 77 and "12ab"
// gives 12. Empty text, text that starts otherwise and a number too large for 64 bits all give 0.
int64_t toInt64(std::string_view text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Empty text when there is no user id, which toInt64() then turns into 0. Callers that must tell
// "nobody" from a user test userid() themselves.
std::string currentUserId() { return UserStatus::getGlobalUserStatus()->userid().value_or(""); }

// The "alert" text of a payload's "aps", when it is a text.
std::optional<std::string> alertText(const Value& userInfo) {
    // A push payload may also carry its alert as a dictionary. That counts as no alert here, so
    // dealRemoteNotification() shows nothing and signInOfflineForAlertPush() finds no addressee.
    const Value& alert = userInfo["aps"]["alert"];
    if (!alert.isString()) return std::nullopt;
    return alert.string();
}

// For plain notices. Their clicks also reach alertViewClickedButtonAtIndex() when the delegate is
// this object, but are ignored there because the alert is not the one in m_pushAlert.
void showAlert(std::string title, std::string message, const std::shared_ptr<ui::AlertViewDelegate>& delegate,
               std::string cancel, std::vector<std::string> others = {}, int tag = 0) {
    auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        std::move(title), std::move(message), delegate, std::move(cancel), std::move(others));
    if (tag != 0) alert->setTag(tag);
    alert->show();
}

}  // namespace

// ---- push token ---------------------------------------------------------------------------

std::string AppDelegate::serializeDeviceToken(const std::vector<uint8_t>& token) {
    std::string text;
    text.reserve(token.size() * 2);
    // Two upper-case digits for each byte, zero-padded so the length is exactly twice the token's:
    // the bytes 10 and 255 give "0AFF".
    for (uint8_t byte : token) text += fmt::format("{:02X}", byte);
    return text;
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                              const std::vector<uint8_t>& token) {
    const std::string text = serializeDeviceToken(token);
    auto& defaults = platform::UserDefaults::standard();
    // Stored before the login test below, so the token is kept even when nobody is signed in and
    // nothing is uploaded.
    defaults.setObjectForKey(Value(text), settings::kDeviceToken);
    defaults.synchronize();
    platform::logf("notificationDeviceToken: {}", text);

    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) return;
    try {
        const int64_t uid = toInt64(currentUserId());
        PDataBase store;
        store.open();
        const bool receive = store.getSetAttributeByUID(0).receiveMsg;
        store.close();
        // Held in a member so the record outlives this call while its upload runs; the next
        // registration replaces it. shared_from_this() needs the delegate to be owned by a
        // shared_ptr, as make() arranges.
        m_clientRecord = ClientRecord::make();
        m_clientRecord->setDelegate(shared_from_this());
        m_clientRecord->updateClientRecordSetDeviceTokenSetIsReceiveLevel(uid, text, receive, status->level());
    } catch (const std::exception& e) {
        // A failure in the store or in starting the upload ends here as a log line. The token is
        // already in the user defaults by then.
        platform::logf("ClientRecord updateClientRecord failed... {}", e.what());
    }
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                                              const std::string& error) {
    platform::logf("didFailToRegisterForRemoteNotificationsWithError: {}", error);
}

void AppDelegate::updateClientRecordDidFailWithError(ClientRecord&, const std::optional<std::string>& error) {
    platform::logf("updateClientRecord didFailWithError: {}", error.value_or("(null)"));
}

void AppDelegate::updateClientRecordDidFinishUpdateWithResult(ClientRecord&, const std::optional<std::string>& result) {
    platform::logf("updateClientRecord didFinishUpdateWithResult: {}", result.value_or("(null)"));
}

// ---- remote notifications ---------------------------------------------------------------------

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application& app, const Value& userInfo) {
    platform::logf("didReceiveRemoteNotification: {}", userInfo.toJson());
    app.setApplicationIconBadgeNumber(0);
    if (userInfo.isNull()) return;
    // The presence of "type" alone picks the path: with it the push is judged by its number and
    // addressee, without it the alert text itself must name the user.
    if (userInfo.contains("type")) {
        dealRemoteNotification(userInfo);
        return;
    }
    signInOfflineForAlertPush(userInfo);
}

void AppDelegate::dealRemoteNotification(const Value& userInfo) {
    auto status = UserStatus::getGlobalUserStatus();
    const int type = userInfo["type"].intValue();
    const std::string addressee = userInfo["useridx"].stringValue();
    // Needs a signed-in user. Only types 2 and 3 get past these two lines: 3 offers to open the
    // payload's address, 2 offers the activity page.
    if (!status->isLogin() || type == 1) return;
    if (type != 2 && type != 3) return;
    const auto alert = alertText(userInfo);
    if (type == 2) {
        platform::logf("alertTitle = {}", alert.value_or("(null)"));
        platform::logf("userId = {}", addressee);
        platform::logf("userStatus.userId = {}", currentUserId());
    }
    // The addressee is compared as text, so "077" does not match user "77". A push for another
    // account, or one without an alert text, is dropped without a notice.
    if (!status->userid() || *status->userid() != addressee || !alert) return;
    if (type == 3) {
        // Copied into the callback, because the button is pressed after this call has returned and
        // `userInfo` may be gone.
        const std::string url = userInfo["url"].stringValue();
        // The address goes to the platform's browser; where there is none to open it, the person
        // is told so rather than left with a button that did nothing.
        showPushAlert(*alert, [url] { OutsideAddress::open(url); });
    } else {
        // The callback ends up in this object's own m_pushAlertStart. A shared pointer in it would
        // make the delegate keep itself alive, so it holds a weak one and does nothing if the
        // delegate has gone.
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        showPushAlert(*alert, [weak] {
            if (auto self = weak.lock()) self->showActivity();
        });
    }
}

void AppDelegate::showPushAlert(const std::string& message, std::function<void()> start) {
    // One push alert at a time, as the phone shows its pushes: the newest replaces one still up
    // (whose start would otherwise be lost with the alert it belongs to).
    if (auto previous = m_pushAlert.lock()) {
        // Both members are cleared before the dismissal. Should dismissing report a click,
        // alertViewClickedButtonAtIndex() then finds no push alert and returns without running the
        // old action.
        m_pushAlert.reset();
        m_pushAlertStart = nullptr;
        previous->dismissWithClickedButtonIndexAnimated(previous->cancelButtonIndex(), false);
    }
    auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "Vemora", message, shared_from_this(), "关闭", {"启动"});
    // Alert and action are set as a pair before show(), so a click always finds the action that
    // belongs to it. The pointer is weak: once the alert is gone, lock() gives null and there is
    // nothing to dismiss.
    m_pushAlert = alert;
    m_pushAlertStart = std::move(start);
    alert->show();
}

void AppDelegate::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    auto pushAlert = m_pushAlert.lock();
    if (pushAlert.get() != &alert) return;
    // The action is taken out and both members are cleared before it runs, for any button. An
    // action that raised a new push alert would therefore not have that alert's state wiped
    // afterwards.
    auto start = std::move(m_pushAlertStart);
    m_pushAlert.reset();
    m_pushAlertStart = nullptr;
    if (index == alert.firstOtherButtonIndex() && start) start();
}

void AppDelegate::signInOfflineForAlertPush(const Value& userInfo) {
    const std::string alert = alertText(userInfo).value_or("");
    platform::logf("alert:{}", alert);
    // "(77)…" names user 77. An alert with nothing before ")" names nobody.
    const std::string piece = alert.substr(0, alert.find(')'));
    // "(77)hi" leaves the piece "(77" and the addressee "77". Both "()" and ")hi" leave fewer than
    // two characters and stop here. With no ")" at all, find() gives npos and the whole text is
    // the piece.
    if (piece.size() < 2) {
        platform::log("alert push: no addressee");
        return;
    }
    const std::string addressee = piece.substr(1);

    const int64_t current = toInt64(currentUserId());
    {
        // The inner scope ends this store's life before the second one below is opened. With
        // nobody signed in, `current` is 0 and the question is asked for user 0.
        PDataBase store;
        store.open();
        const int32_t registered = store.getIsRegisterByUid(current);
        store.close();
        if (registered != 1) return;
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch()).count();
    PDataBase store;
    store.open();
    const auto history = store.getLoginHistory();
    for (const auto& entry : history) {
        // Ids are compared as text, the history's number being written out in decimal: "(77)"
        // finds 77, "(077)" does not.
        if (fmt::format("{}", entry.uid) != addressee) continue;
        // Writes the entry's own name and password back with the present time, so only the login
        // time is new. The name and password come from the history, not from the push.
        store.insertLoginSetNameSetPassWordSetLoginTime(entry.uid, entry.loginName, entry.password,
                                                        static_cast<int32_t>(now));
        store.close();
        // The history's first entry as read before the update is the one signed in.
        const BKUser& first = history.front();
        // front() is valid because the loop is running over a non-empty history. With a history of
        // 88 then 77 and a push for 77, 77 gets the new time and 88 is signed in.
        const auto uid = static_cast<int32_t>(first.uid);
        // The id is captured by value, so the task depends on none of this call's locals. An
        // existing connection is left as it is; otherwise the style is set before connecting, and
        // the login follows the connect call.
        OffChatSocketManager::shareManager().inOrder([uid](OffChatSocketManager& manager) {
            if (manager.isConnected()) return;
            manager.setStyle(1);
            manager.connectToServer();
            manager.loginWithUID(uid);
        });
        return;
    }
    // Reached when no history entry matches: nothing was written and no sign-in is started. The
    // matching path closes the store itself before it returns.
    store.close();
}

// ---- local notifications -------------------------------------------------------------------

void AppDelegate::applicationDidReceiveLocalNotification(ui::Application& app,
                                                         const ui::LocalNotification& notification) {
    platform::logf("didReceiveLocalNotification: {}", notification.userInfo.toJson());
    app.setApplicationIconBadgeNumber(0);
    const Value& info = notification.userInfo;
    // The test for a user id comes first because currentUserId() gives empty text for nobody,
    // which would equal an empty "userid" in the notification.
    if (!UserStatus::getGlobalUserStatus()->userid() || info["userid"].stringValue() != currentUserId()) return;
    // No notice for the topic the user is already in. An empty "briskoNotiId" also stops here
    // while no topic is current, as both texts are empty.
    if (info["briskoNotiId"].stringValue() == currentBriskoId()) return;
    showAlert(info["name"].stringValue(), fmt::format("Brisko:{} 开始啦", info["title"].stringValue()),
              shared_from_this(), "好的");
    platform::logf("idx:{}", info["idx"].stringValue());
}

// ---- addresses --------------------------------------------------------------------------------

bool AppDelegate::applicationHandleOpenURL(ui::Application&, const std::string& url) {
    // A client that has not been set yet answers false rather than being called. Addresses of
    // neither kind are answered true below without being handled.
    if (url.find("tencent") != std::string::npos) return m_tenXWb && m_tenXWb->handleOpenURL(url);
    if (url.find("sinaweibo") != std::string::npos) return m_sinaweibo && m_sinaweibo->handleOpenURL(url);
    return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                                const std::string&, const Value&) {
    const bool tencent = url.find("tencent") != std::string::npos;
    const bool sina = url.find("sinaweibo") != std::string::npos;
    const bool tencentWeibo = url.find(kTencentWeiboScheme) != std::string::npos;
    const bool firstSina = url.find(kSinaWeiboScheme) != std::string::npos;
    // "tencent" together with the microblog scheme goes to the microblog client, and "tencent"
    // alone to a login client made just for this call. The branches return, so an address
    // containing both "tencent" and "sinaweibo" is treated as the former.
    if (tencent) {
        if (tencentWeibo) return m_tenXWb && m_tenXWb->handleOpenURL(url);
        return services::TencentOAuth(LoginViewController::kQQAppId, {}).handleOpenURL(url);
    }
    if (sina) {
        // The full scheme picks m_sinaweib; any other "sinaweibo" address goes to m_sinaweibo. The
        // two clients are separate members and must not be swapped here.
        if (firstSina) return m_sinaweib && m_sinaweib->handleOpenURL(url);
        return m_sinaweibo && m_sinaweibo->handleOpenURL(url);
    }
    platform::logf("url {} ", url);
    if (tencentWeibo) return m_tenXWb && m_tenXWb->handleOpenURL(url);
    // Whatever no branch above has claimed goes to WeChat, whose requests and results come back
    // through onReq() and onResp().
    return services::WXApi::handleOpenURL(url, shared_from_this());
}

// ---- WeChat -----------------------------------------------------------------------------------

void AppDelegate::onReq(const services::BaseReq& req) {
    using Kind = services::BaseReq::Kind;
    // Each kind of request only raises a notice; no reply is sent to WeChat from here.
    switch (req.kind) {
        case Kind::GetMessage:
            showAlert("微信请求App提供内容", "微信请求App提供内容，App要调用sendResp:GetMessageFromWXResp返回给微信",
                      shared_from_this(), "OK", {}, 1000);
            break;
        case Kind::ShowMessage:
            showAlert("微信请求App显示内容",
                      fmt::format("标题：{} \n内容：{} \n附带信息：{} \n缩略图:{} bytes\n\n", req.message.title,
                                  req.message.description, req.message.extInfo, req.thumbLength),
                      shared_from_this(), "OK");
            break;
        case Kind::Launch: showAlert("从微信启动", "这是从微信启动的消息", shared_from_this(), "OK"); break;
    }
}

void AppDelegate::onResp(const services::BaseResp& resp) {
    // WeChat reports success as 0; every other code, a cancelled share included, clears the flag.
    // It is set before the notice is made, so readers of isShareSuc() need not wait for the alert.
    setIsShareSuc(resp.errCode == 0);
    showAlert("提示", resp.errCode == 0 ? "发送到微信平台成功!" : "发送到微信平台失败!", shared_from_this(), "确定");
}

// ---- life cycle -------------------------------------------------------------------------------

void AppDelegate::applicationWillResignActive(ui::Application& app) {
    app.setApplicationIconBadgeNumber(0);
    platform::media::AudioSession::sharedInstance().initialize([](int) {});
    // The hooks are empty until the program hands them over, and calling an empty std::function
    // throws, hence the test here and in the entries below. This pause is paired with the resume
    // in applicationDidBecomeActive().
    if (m_pauseDirector) m_pauseDirector();
}

void AppDelegate::applicationDidEnterBackground(ui::Application& app) {
    app.setApplicationIconBadgeNumber(0);
    platform::NotificationCenter::defaultCenter().post(notification::kEnterBackground);
    // Only the offline-message connection is dropped here. applicationWillEnterForeground() does
    // not itself reopen it; it posts its notification and resumes the engine.
    OffChatSocketManager::shareManager().inOrder([](OffChatSocketManager& offline) {
        if (offline.isConnected()) offline.disConnect();
    });
    if (m_pauseEngine) m_pauseEngine();
}

void AppDelegate::applicationWillEnterForeground(ui::Application& app) {
    app.setApplicationIconBadgeNumber(0);
    platform::NotificationCenter::defaultCenter().post(notification::kEnterForeground);
    if (m_resumeEngine) m_resumeEngine();
}

void AppDelegate::applicationDidBecomeActive(ui::Application& app) {
    app.setApplicationIconBadgeNumber(0);
    if (m_resumeDirector) m_resumeDirector();
}

void AppDelegate::applicationWillTerminate(ui::Application& app) {
    app.setApplicationIconBadgeNumber(0);
    platform::NotificationCenter::defaultCenter().post(notification::kWillTerminate);
}

// ---- activity page and log console ------------------------------------------------------------

void AppDelegate::showActivity() {
    if (UserStatus::getGlobalUserStatus()->isCheck()) return;
    if (AutoLogin::isTrialAccountOnFirstPassword()) return;
    const std::string url = AutoLogin::activityPageAddress();
    auto web = InterWebView::presentedPage(url);
    auto navigation = ui::NavigationController::initWithRootViewController(web);
    custom::applyStandardBarStyle(*navigation);
    // The page is presented on the side-menu container, which is set during the launch. Before
    // that there is nothing to present on, so the page just built is let go with a log line.
    if (!m_menuController) {
        platform::log("AppDelegate: no side-menu container to show the activity page on");
        return;
    }
    m_menuController->presentViewControllerAnimatedCompletion(navigation, true);
}

void AppDelegate::initShowLogView() {
    const auto bounds = ui::Screen::mainScreen().bounds();
    // Placed one full screen width to the left: on a 320 by 480 screen the frame is x -320, y 0,
    // 320 wide and 480 high, so the console starts just out of sight.
    auto console = AKSDeviceConsole::make({-bounds.size.width, 0, bounds.size.width, bounds.size.height});
    if (!m_window) {
        platform::log("AppDelegate: no window for the log console");
        return;
    }
    m_window->addSubview(console);
    m_window->bringSubviewToFront(console);
}
