// The login screen against the loopback login, offline-message and web peers and the scripted
// QQ and Sina Weibo clients.
#include "shell/ScreenTestSupport.h"

#include "core/config/BaseConfig.h"
#include "core/login/LoginServer.h"
#include "core/login/LoginServersSupport.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/DeviceIdentity.h"
#include "core/store/PDataBase.h"
#include "peers/base/RefusingPort.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/LoginPeer.h"
#include "peers/web/OAuthRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/login/RegisterViewController.h"
#include "support/Toasts.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;
namespace login = peers::login;
using platform::Value;
using platform::services::ServiceScript;

namespace {

// Counts how often the login screen reports success to whoever opened it. A count, unlike a flag,
// also shows a success that is reported twice, and a zero proves that a refused or modal login
// stayed silent.
struct Opener : LoginViewControllerDelegate {
    int successes = 0;
    void loginSuccess() override { ++successes; }
};

// Stands in for the accounts module's registration screen: signs the new user in and tells
// the login screen.
class RegisteringScreen : public ViewController, public AutoLoginDelegate {
public:
    // Signing in starts as soon as the screen appears, so a test only has to push it. The rest
    // happens through the login callback and the notification it posts.
    void viewDidAppear(bool) override {
        auto login = AutoLogin::getAutoLogin();
        // AutoLogin is reached through a shared accessor, so this screen makes itself the delegate
        // before starting; otherwise the result would go to whichever delegate was set earlier.
        // The cast gives the delegate pointer shared ownership of the screen.
        login->setDelegate(std::dynamic_pointer_cast<AutoLoginDelegate>(shared_from_this()));
        login->doAutoLoginSetPasswordSetGuest("newcomer", "new-pw", false);
    }
    void autoLoginSuccess() override {
        // The login screen underneath listens for this notification and closes itself; there is no
        // direct link between the two screens.
        platform::NotificationCenter::defaultCenter().post(notification::kRegisteSuccess);
    }
};

// Each test gets fresh loopback peers and a navigation controller with root at the bottom, so a
// closed login screen is recognised by root being on top again. The constructor points the
// program's shared settings at these peers before any screen exists.
struct LoginScreenTest : ScreenTest {
    peers::TcpPeer loginServer;
    peers::TcpPeer offline;
    // Must stay above the two route sets, which are built on it: members are constructed in this
    // order and destroyed in reverse.
    peers::ServiceWebPeer web;
    peers::UserRoutes users{web};
    peers::OAuthRoutes oauth{web};
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<NavigationController> navigation;

    LoginScreenTest() {
        // The three web roots lead to the same peer, so service, site and OAuth requests can be
        // told apart only by their path.
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        ServiceRoots::setOAuthHost(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        DeviceIdentity::setAdvertisingIdentifier("ADV-ID");
        users.setUser({"10086", 1, 4, "img.corvina.cn/u/10086.jpg", "小明"});
        // Today's activity page counts as shown.
        platform::UserDefaults::standard().setObjectForKey(
            Value(platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd")), "BKLoginDate");
        // One accepting port is the default. A test that needs refusals or dead ports calls
        // servers() again before it logs in.
        servers({loginServer.port()});
        navigation = showInNavigation(root);
    }
    ~LoginScreenTest() override {
        // The manager is shared and outlives the fixture, so its connection is closed here, while
        // the offline peer still exists; members are destroyed only after this body has run.
        OffChatSocketManager::shareManager().disConnect();
        DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
    }

    void servers(const std::vector<uint16_t>& ports) {
        UserStatus::getGlobalUserStatus()->setBaseConfig(loopbackLoginServers(ports));
    }

    // Scripts a successful login: result code 0 with the user number, followed by the account's
    // details. It only prepares the answer, so it can be called well before the login or in tests
    // that expect no request at all.
    void accept(const std::string& number = "10086") {
        const login::Elements account = {{"LV", "3"},
                                         {"NM", login::gbkBase64("小明")},
                                         {"CP", "10.0.0.8"},
                                         {"LT", "2024-05-01 10:00:00"},
                                         {"refRoomID", "0"}};
        loginServer.reply(login::kRequest, {login::resultReply(0, number), login::accountReply(account)});
    }

    // The delegate is set before the push, and the push is not animated, so callers get a screen
    // that is already on top and reports to opener.
    std::shared_ptr<LoginViewController> pushLogin() {
        auto screen = LoginViewController::initWithNibNameBundle();
        screen->setDelegate(opener);
        navigation->pushViewControllerAnimated(screen, false);
        return screen;
    }

    // The progress view is looked up by its tag, and null means that none is up. The tests use
    // this as the sign of whether a login is running.
    static std::shared_ptr<View> indicator(const std::shared_ptr<LoginViewController>& screen) {
        return screen->view()->viewWithTag(custom::kProgressViewTag);
    }

    // Waits until the login that `screen` started has ended.
    static bool settled(const std::shared_ptr<LoginViewController>& screen) {
        // With no indicator up this returns true at once, so it says something only after a login
        // has been started and has put one there.
        return runUntil([&] { return !indicator(screen); });
    }
};

}  // namespace

TEST_F(LoginScreenTest, AccountFieldsAreCheckedBeforeAnythingIsSent) {
    // The server would accept any of these logins, so a case that is stopped can only have been
    // stopped by the screen's own checks.
    accept();
    struct Case {
        std::string account, password;
        std::string toast;  // empty: the login goes ahead
    };
    // With both fields empty the account is reported, so it is checked ahead of the password. The
    // length limit lies between 15 and 16 characters, and a name that is too long gets the same
    // text as wrong credentials. Sixteen Chinese characters, 48 bytes in UTF-8, are treated like
    // sixteen Latin letters.
    const std::vector<Case> cases = {
        {"a", "", "     ⊙︿⊙ \n请输入密码"},
        {"", "pw", "     ⊙﹏⊙ \n请输入账号"},
        {"", "", "     ⊙﹏⊙ \n请输入账号"},
        {"abcdefghijklmnop", "pw", "您的帐号或密码有误，请重试"},  // 16 characters
        {"一二三四五六七八九十一二三四五六", "pw", "您的帐号或密码有误，请重试"},
        {"abcdefghijklmno", "pw", ""},  // 15 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("account \"" + c.account + "\"");
        auto screen = pushLogin();
        screen->username()->setText(c.account);
        screen->password()->setText(c.password);
        ASSERT_TRUE(UiTesting::tap(screen->loginButton()));
        if (!c.toast.empty()) {
            EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
            EXPECT_FALSE(indicator(screen));
            drain();
            // The peer's count covers the whole test, so this holds only while the accepted case
            // stays last in the table.
            EXPECT_EQ(loginServer.commandCount(login::kRequest), 0u);
            EXPECT_EQ(navigation->topViewController(), screen);
            // Toasts and the pushed screen are cleared away so that the next case compares only
            // what it caused itself.
            dismissToasts();
            navigation->popViewControllerAnimated(false);
            continue;
        }
        auto hud = std::dynamic_pointer_cast<ProgressHUD>(indicator(screen));
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->labelText(), "正在登录中，请稍后....");
        ASSERT_TRUE(settled(screen));
        drain();
        // Accepted: one success, the screen closed, no toast.
        EXPECT_EQ(opener->successes, 1);
        EXPECT_EQ(navigation->topViewController(), root);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        EXPECT_TRUE(toastTexts().empty());
        // The request is decoded from what the peer received, so the comparison covers the
        // encoding as well as the text fields.
        const auto request = loginServer.waitCommand(login::kRequest);
        ASSERT_TRUE(request);
        login::LoginRequest fields;
        ASSERT_TRUE(login::readLoginRequest(*request, fields));
        EXPECT_EQ(fields.user, c.account);
        EXPECT_EQ(fields.password, c.password);
        EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isLogin());
    }
}

TEST_F(LoginScreenTest, RefusalsShowTheirTextAndTakeTheIndicatorAway) {
    struct Case {
        const char* name;
        int code;           // what the server answers; -1: no server listens
        std::string toast;  // empty: none
    };
    const std::vector<Case> cases = {
        {"wrong account", 1, "您的帐号或密码有误，请重试"},
        {"banned address", 3, " 您的IP被封..."},
        {"no login server answers", -1, " 登录失败..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer is created only when the case has a code to answer with. Both it and the dead
        // port live until the end of the round, past the wait for the login's end.
        std::optional<peers::TcpPeer> refusing;
        peers::RefusingPort dead;
        if (c.code >= 0) {
            refusing.emplace();
            refusing->reply(login::kRequest, {login::resultReply(static_cast<uint8_t>(c.code), "")});
            servers({refusing->port()});
        } else {
            // Two entries, neither of which answers, so moving on to the second server cannot
            // rescue the login and the general failure text has to appear.
            servers({dead.port(), dead.port()});
        }
        auto screen = pushLogin();
        screen->username()->setText("alice");
        screen->password()->setText("secret");
        screen->login();
        // Checked before waiting, because settled() would also succeed for a login that had never
        // begun.
        ASSERT_TRUE(indicator(screen));
        ASSERT_TRUE(settled(screen));
        drain();
        EXPECT_EQ(toastTexts(), c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_EQ(opener->successes, 0);
        // A refusal must leave the shared user status signed out, not only keep the screen open.
        EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isLogin());
        dismissToasts();
        navigation->popViewControllerAnimated(false);
    }
}

// The login client reports only the refusals 1, 3 and 5; another code reaching the screen
// (the login server may refuse with others) takes the indicator away without a text.
// A sign-in here tells the tab's badge the signed-in user's unread offline messages, as the
// hall's own sign-in does: it kept the count of the account signed in before.
TEST_F(LoginScreenTest, ASignInPostsTheUsersUnreadOfflineMessages) {
    PDataBase store;
    store.open();
    // Old rows of this user are removed first, so the unread total is exactly the 3 inserted
    // below.
    store.deleteAllOffListByUid(10086);
    store.insertOffMsgRegisterIsRegisterIsSetting(10086, 1, 1);
    // The fourth argument is the unread count: user 10086 has 3 unread messages from user 501.
    store
        .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
            10086, 501, 1, 3, "a", "2024-05-01 10:00:00", 0, "", "x");
    store.close();
    std::vector<std::string> counts;
    // The observer is added before the login starts, so a count posted early in the sign-in is not
    // missed.
    platform::NotificationCenter::defaultCenter().addObserver(
        "offchat.new.message", this,
        [&counts](const platform::Notification& n) { counts.push_back(n.userInfo["UnReadcount"].stringValue()); });
    accept();
    auto screen = pushLogin();
    screen->username()->setText("alice");
    screen->password()->setText("secret");
    screen->login();
    ASSERT_TRUE(settled(screen));
    drain();
    EXPECT_EQ(opener->successes, 1);
    // Only the presence of "3" is required, since other counts may be posted during the same
    // sign-in.
    EXPECT_NE(std::find(counts.begin(), counts.end(), "3"), counts.end());
    // The callback holds a reference to the local counts, so it must be removed before that vector
    // goes out of scope.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    store.open();
    store.deleteAllOffListByUid(10086);
    store.close();
}

TEST_F(LoginScreenTest, AnotherRefusalCodeOnlyTakesTheIndicatorAway) {
    auto screen = pushLogin();
    // No login was started, so the indicator is put up by hand; the failure callback then has
    // something to take away.
    custom::addProgressingViewWithMessage(*screen, "正在登录中，请稍后....");
    // Calling the callback directly is enough here: 7 has no text of its own, so the indicator
    // goes and nothing else on the screen changes.
    screen->autoLoginFailed(7);
    drain();
    EXPECT_FALSE(indicator(screen));
    EXPECT_TRUE(toastTexts().empty());
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(opener->successes, 0);
}

TEST_F(LoginScreenTest, NoNetworkShowsTheStandardAlert) {
    accept();
    auto screen = pushLogin();
    screen->username()->setText("alice");
    screen->password()->setText("secret");
    // The network goes away only after the screen is open, so the check has to happen at the
    // moment of the action and not when the screen is loaded.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    screen->login();
    screen->registe();
    const auto alerts = UiTesting::findByClass("AlertView");
    // One alert comes from login() and one from registe(): both stop before doing anything else,
    // so no indicator appears and no registration screen is pushed.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<AlertView>(alerts[0])->title(), "网络连接");
    EXPECT_FALSE(indicator(screen));
    EXPECT_EQ(navigation->topViewController(), screen);
    drain();
    EXPECT_EQ(loginServer.commandCount(login::kRequest), 0u);
}

TEST_F(LoginScreenTest, ViewSetUpAndKeyboardFlow) {
    accept();
    auto screen = pushLogin();
    EXPECT_EQ(screen->title(), "登录");
    EXPECT_EQ(screen->welCome()->text(), "欢迎来到Vemora");
    EXPECT_TRUE(screen->password()->isSecureTextEntry());
    EXPECT_FALSE(screen->username()->isSecureTextEntry());
    EXPECT_EQ(screen->view()->backgroundColor(), Color::fromHexString("#f4f5f7"));
    EXPECT_EQ(screen->textLable()->textColor(), *Color::fromHexString("#818181"));
    // This one is outside the navigation controller. Its view starts 20 points down and is 548
    // high, which fills the 568-point screen exactly.
    auto alone = LoginViewController::initWithNibNameBundle();
    EXPECT_EQ(alone->view()->frame(), Rect(0, 20, 320, 548));  // below the status bar
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(Application::sharedApplication().statusBarStyle(), 1);
    // Showing the screen puts the cursor in the account field, so the user can type without
    // tapping first.
    EXPECT_TRUE(screen->username()->isFirstResponder());
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(DeviceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(DeviceOrientation::LandscapeLeft));

    // Return moves on to the password, Return there logs in.
    UiTesting::typeText(screen->username(), "alice");
    screen->username()->pressReturn();
    EXPECT_TRUE(screen->password()->isFirstResponder());
    UiTesting::typeText(screen->password(), "secret");
    // Return in the password field closes the keyboard and starts the same login as the button,
    // which the indicator confirms.
    screen->password()->pressReturn();
    EXPECT_FALSE(screen->password()->isFirstResponder());
    EXPECT_TRUE(indicator(screen));
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(opener->successes, 1);

    // A tap on the background closes the keyboard.
    auto again = pushLogin();
    ASSERT_TRUE(again->username()->isFirstResponder());
    // The point must lie outside the fields and buttons, or the tap would go to a control instead
    // of the background.
    UiTesting::tapAt(again->view(), {300, 500});
    EXPECT_FALSE(again->username()->isFirstResponder());
}

TEST_F(LoginScreenTest, OnlyATrialAccountSavedLastIsFilledIn) {
    struct Case {
        const char* saved;
        bool filled;
    };
    // Digits alone are not enough: "20001234" is filled in, while "12000" leaves both fields
    // blank, just as "alice" does. Name and password are filled or left out together.
    for (const Case& c : std::vector<Case>{{"20001234", true}, {"alice", false}, {"12000", false}}) {
        SCOPED_TRACE(c.saved);
        PDataBase store;
        store.open();
        // The account has to be stored before the view is loaded, because that is when the fields
        // get their saved values.
        store.insertLoginSetNameSetPassWordSetLoginTime(4242, c.saved, "pw-4242", 1000);
        store.close();
        auto screen = LoginViewController::initWithNibNameBundle();
        // Asking for the view loads it without pushing the screen, which is all the filling needs.
        screen->view();
        EXPECT_EQ(screen->username()->text(), c.filled ? c.saved : "");
        EXPECT_EQ(screen->password()->text(), c.filled ? "pw-4242" : "");
        store.open();
        // The row is removed in each round, so the next case's account is the one saved last.
        store.deleteLoginByUID(4242);
        store.close();
    }
}

TEST_F(LoginScreenTest, ReviewModeHidesTheThirdPartySignIns) {
    for (bool review : {true, false}) {
        SCOPED_TRACE(review ? "review" : "normal");
        // Set before the view is loaded, since the hiding is decided there. The loop ends with
        // false and so leaves the shared flag off.
        UserStatus::getGlobalUserStatus()->setIsCheck(review);
        auto screen = LoginViewController::initWithNibNameBundle();
        screen->view();
        EXPECT_EQ(screen->QQImageView()->isHidden(), review);
        EXPECT_EQ(screen->SINAImageView()->isHidden(), review);
        EXPECT_EQ(screen->textLable()->isHidden(), review);
    }
}

// Follows the whole chain: the tap signs in to Weibo, the user's details are fetched, the
// service's OAuth page trades them for an account, and that account goes through the ordinary
// login. Each link is checked from what its receiver saw.
TEST_F(LoginScreenTest, WeiboSignInBecomesALoginOfTheService) {
    const std::string token = "2.00SinaAccessToken1234";
    const std::string refresh = "2.00SinaRefresh5678abcd";
    auto& script = ServiceScript::shared();
    // Replies are queued per operation before the tap, as the chain runs on by itself once it has
    // started.
    script.push("sina", "logIn",
                Value::dictionary({{"accessToken", Value(token)},
                                   {"userID", Value("5566778899")},
                                   {"expiresIn", Value(3600)},
                                   {"refreshToken", Value(refresh)}}));
    script.push("sina", "users/show.json",
                Value::dictionary({{"screen_name", Value("微博 用户&1")}, {"gender", Value("m")}}));
    // This is the account the OAuth page hands back. The same name and password must turn up in
    // the login request below.
    oauth.setAccount("sina_5566", "pw-sina");
    accept();
    // Capturing starts before the tap, so the checks for secrets at the end cover the whole chain.
    platform::LogCapture log;
    auto screen = pushLogin();
    ASSERT_TRUE(UiTesting::tap(screen->SINAImageView()));
    // The success callback is the last link, so waiting for it covers the third-party calls, the
    // web request and the login together.
    ASSERT_TRUE(runUntil([&] { return opener->successes == 1; }));
    drain();

    const auto page = web.waitPath(peers::OAuthRoutes::kSinaPath);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->method, "GET");
    // The nickname must be percent-encoded: its space becomes %20 and its ampersand %26, which
    // would otherwise end the parameter and start another.
    EXPECT_EQ(page->rawQuery, "platid=01&openid=5566778899&token=" + token +
                                  "&nickname=%E5%BE%AE%E5%8D%9A%20%E7%94%A8%E6%88%B7%261&gender=m");
    const auto calls = script.calls("sina");
    ASSERT_GE(calls.size(), 3u);
    // An earlier session is logged out first, so that the sign-in does not continue with the
    // previous user.
    EXPECT_EQ(calls[0].operation, "logOut");
    EXPECT_EQ(calls[1].operation, "logIn");
    // The details are requested for the user ID that the logIn reply brought, which ties the two
    // calls together.
    EXPECT_EQ(calls[2].arguments["params"]["uid"].stringValue(), "5566778899");
    EXPECT_EQ(screen->sinaUserInfo()["screen_name"].stringValue(), "微博 用户&1");

    const auto request = loginServer.waitCommand(login::kRequest);
    ASSERT_TRUE(request);
    login::LoginRequest fields;
    ASSERT_TRUE(login::readLoginRequest(*request, fields));
    EXPECT_EQ(fields.user, "sina_5566");
    EXPECT_EQ(fields.password, "pw-sina");
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(log.contains("sinaweiboDidLogIn userID = 5566778899"));
    EXPECT_TRUE(log.contains("SINAURLStr = "));
    // The user ID and the request line may be logged, but the access token, the refresh token and
    // the password may not, even though the request's own query carries the access token.
    EXPECT_FALSE(log.contains(token));
    EXPECT_FALSE(log.contains(refresh));
    EXPECT_FALSE(log.contains("pw-sina"));
}

// The same road as for Weibo, with authorize and getUserInfo as the third-party steps and a
// different OAuth path. The account that page returns is again used for the ordinary login.
TEST_F(LoginScreenTest, QQSignInBecomesALoginOfTheService) {
    const std::string token = "QQAccessToken-ABCDEF123456";
    auto& script = ServiceScript::shared();
    script.push(
        "qq", "authorize",
        Value::dictionary({{"accessToken", Value(token)}, {"openId", Value("OPENID42")}, {"expiresIn", Value(3600)}}));
    script.push("qq", "getUserInfo",
                Value::dictionary({{"ret", Value(0)}, {"nickname", Value("小 明")}, {"gender", Value("男")}}));
    oauth.setAccount("qq_42", "pw-qq");
    accept();
    platform::LogCapture log;
    auto screen = pushLogin();
    ASSERT_TRUE(UiTesting::tap(screen->QQImageView()));
    ASSERT_TRUE(runUntil([&] { return opener->successes == 1; }));
    drain();

    const auto page = web.waitPath(peers::OAuthRoutes::kQQPath);
    ASSERT_TRUE(page);
    // The gender is passed on as QQ gave it, as percent-encoded UTF-8, and is not turned into the
    // "m" that the Weibo request carries.
    EXPECT_EQ(page->rawQuery,
              "platid=01&openid=OPENID42&token=" + token + "&nickname=%E5%B0%8F%20%E6%98%8E&gender=%E7%94%B7");
    // Filtering by operation keeps the logout call out of the list, so the single entry proves
    // that permission was asked for once.
    const auto authorize = script.calls("qq", "authorize");
    ASSERT_EQ(authorize.size(), 1u);
    EXPECT_EQ(authorize[0].arguments["permissions"].arrayValue().size(), 2u);
    EXPECT_EQ(authorize[0].arguments["permissions"].arrayValue()[0].stringValue(), "get_user_info");
    EXPECT_EQ(authorize[0].arguments["permissions"].arrayValue()[1].stringValue(), "get_simple_userinfo");
    EXPECT_FALSE(authorize[0].arguments["inSafari"].boolValue());
    EXPECT_TRUE(script.wasCalled("qq", "logout"));
    // Only the length of the app ID is checked, so the test does not depend on its value.
    EXPECT_EQ(screen->tencentOAuth()->appId().size(), 9u);

    login::LoginRequest fields;
    const auto request = loginServer.waitCommand(login::kRequest);
    ASSERT_TRUE(request);
    ASSERT_TRUE(login::readLoginRequest(*request, fields));
    EXPECT_EQ(fields.user, "qq_42");
    EXPECT_EQ(fields.password, "pw-qq");
    EXPECT_TRUE(log.contains("登录完成"));
    EXPECT_TRUE(log.contains("获取个人信息完成"));
    EXPECT_TRUE(log.contains("tencentURLStr = "));
    // The log has a line for the request whose query holds the token, so this shows that the token
    // is left out of what is written.
    EXPECT_FALSE(log.contains(token));
}

TEST_F(LoginScreenTest, QQRefusalsEndInAlerts) {
    struct Case {
        const char* name;
        Value authorize;
        std::optional<Value> userInfo;
        std::string alertTitle, alertMessage, button;  // empty title: no alert
        std::string logged;
    };
    // Each case stops the chain at a different point, and its logged text tells how far it got. A
    // lifetime of -5 seconds makes a token that has expired on arrival: the sign-in completes, but
    // fetching the user's details is turned down. Being cancelled, offline or without a token ends
    // in a log line and no alert.
    const std::vector<Case> cases = {
        // Authorised, but the token is already stale: getUserInfo is refused at once.
        {"expired",
         Value::dictionary(
             {{"accessToken", Value("QQAccessToken-stale00000")}, {"openId", Value("O1")}, {"expiresIn", Value(-5)}}),
         std::nullopt, "api调用失败", "可能授权已过期，请重新获取", "OK", "登录完成"},
        {"refused",
         Value::dictionary(
             {{"accessToken", Value("QQAccessToken-fresh00000")}, {"openId", Value("O2")}, {"expiresIn", Value(3600)}}),
         Value::dictionary({{"ret", Value(100030)}, {"msg", Value("用户未授权")}}), "操作失败", "用户未授权",
         "我知道啦", "获取个人信息完成"},
        {"cancelled", Value::dictionary({{"cancel", Value(true)}}), std::nullopt, "", "", "", "用户取消登录"},
        {"no network", Value::dictionary({{"network", Value(false)}}), std::nullopt, "", "", "",
         "无网络连接，请设置网络"},
        {"no token", Value::dictionary({{"openId", Value("O3")}, {"expiresIn", Value(3600)}}), std::nullopt, "", "", "",
         "登录不成功 没有获取accesstoken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& script = ServiceScript::shared();
        script.push("qq", "authorize", c.authorize);
        // A reply is queued only for the case that gets as far as asking for the details; one left
        // over would be taken by a later case.
        if (c.userInfo) script.push("qq", "getUserInfo", *c.userInfo);
        // A new capture for each round, so that text logged by an earlier case cannot end this
        // one's wait.
        platform::LogCapture log;
        auto screen = pushLogin();
        screen->QQSingleTap();
        ASSERT_TRUE(runUntil([&] { return log.contains(c.logged); }));
        // The awaited line can be logged before the alert is shown, so pending work is run before
        // looking for one.
        drain();
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        if (c.alertTitle.empty()) {
            EXPECT_FALSE(alert);
        } else {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.alertTitle);
            EXPECT_EQ(alert->message(), c.alertMessage);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), c.button);
            // The alert is closed so that the next case's search for the top alert does not find
            // this one.
            UiTesting::tapAlertButton(0);
        }
        EXPECT_TRUE(log.contains("退出登录成功，请重新登录"));
        // None of the cases gets as far as the service's OAuth page, so the count stays at zero
        // through the whole loop.
        EXPECT_EQ(web.requestCount(peers::OAuthRoutes::kQQPath), 0u);
        EXPECT_EQ(navigation->topViewController(), screen);
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(LoginScreenTest, UnreadableOAuthReplyLeavesTheScreenOpen) {
    auto& script = ServiceScript::shared();
    script.push(
        "sina", "logIn",
        Value::dictionary(
            {{"accessToken", Value("2.00SinaAccessTokenXYZW")}, {"userID", Value("1")}, {"expiresIn", Value(3600)}}));
    script.push("sina", "users/show.json", Value::dictionary({{"screen_name", Value("a")}, {"gender", Value("f")}}));
    // An HTML page arrives where the account data is expected, so the reply reaches the screen but
    // cannot be parsed.
    oauth.setRawReply("<html>系统繁忙</html>");
    accept();
    platform::LogCapture log;
    auto screen = pushLogin();
    screen->SINASingleTap();
    // There is no success to wait for here, so the parser's log line marks the end of the chain.
    ASSERT_TRUE(runUntil([&] { return log.contains("parserError = "); }));
    drain();
    EXPECT_EQ(web.requestCount(peers::OAuthRoutes::kSinaPath), 1u);
    EXPECT_FALSE(indicator(screen));
    EXPECT_EQ(navigation->topViewController(), screen);
    // Without an account from the OAuth page there is nothing to log in with, so the login server
    // must not be contacted, although it would accept.
    EXPECT_EQ(loginServer.commandCount(login::kRequest), 0u);
    EXPECT_EQ(opener->successes, 0);
}

TEST_F(LoginScreenTest, RegistrationSuccessClosesOrReports) {
    // Pushed: the opener hears of it, through the whole registration road.
    ScreenRegistry::registerViewController(RegisterViewController::kPhoneRegister,
                                           [] { return std::make_shared<RegisteringScreen>(); });
    accept();
    auto screen = pushLogin();
    ASSERT_TRUE(UiTesting::tap(screen->registerButton()));
    auto choice = std::dynamic_pointer_cast<RegisterViewController>(navigation->topViewController());
    ASSERT_TRUE(choice);
    ASSERT_TRUE(UiTesting::tap(choice->phoneRegister()));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    ASSERT_TRUE(runUntil([&] { return opener->successes == 1; }));
    const auto request = loginServer.waitCommand(login::kRequest);
    ASSERT_TRUE(request);
    login::LoginRequest fields;
    ASSERT_TRUE(login::readLoginRequest(*request, fields));
    // Nothing was typed into the login screen, so this name shows that the request came from the
    // registration.
    EXPECT_EQ(fields.user, "newcomer");

    // Modal: the screen is dismissed and the opener is not told.
    auto modalOpener = std::make_shared<Opener>();
    auto modal = LoginViewController::initWithNibNameBundle();
    modal->setDelegate(modalOpener);
    // The flag tells the screen how it was opened, and with that whether to dismiss itself or pop.
    // It is set before the screen is shown.
    modal->setIsPresentModalViewController(true);
    navigation->presentViewControllerAnimatedCompletion(modal, false);
    drain();
    ASSERT_EQ(navigation->presentedViewController(), modal);
    // Posting the notification by hand is enough, since the screen reacts to the post and not to
    // the registration itself.
    platform::NotificationCenter::defaultCenter().post(notification::kRegisteSuccess);
    drain();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(modalOpener->successes, 0);

    // A freed screen no longer listens.
    std::weak_ptr<LoginViewController> gone = modal;
    // This drops the test's own strong reference. That the weak pointer expires shows that neither
    // the navigation controller nor the notification center keeps the screen alive.
    modal.reset();
    drain();
    EXPECT_TRUE(gone.expired());
    // With the screen gone, this post must find no observer left behind that would call into freed
    // memory.
    platform::NotificationCenter::defaultCenter().post(notification::kRegisteSuccess);
    drain();
}

// One action serves both openings: a pushed screen is popped and the bar comes back, while a modal
// one is dismissed by the controller that presented it.
TEST_F(LoginScreenTest, BackActionForBothOpenings) {
    auto pushed = pushLogin();
    ASSERT_TRUE(navigation->isNavigationBarHidden());
    ASSERT_TRUE(UiTesting::tap(pushed->cancelButton()));
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    auto modal = LoginViewController::initWithNibNameBundle();
    modal->setIsPresentModalViewController(true);
    navigation->presentViewControllerAnimatedCompletion(modal, false);
    drain();
    // Called directly instead of through the button, so this half covers the action alone.
    modal->backAction();
    drain();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(Application::sharedApplication().statusBarStyle(), 1);
}

namespace {

// The contrast ratio of two opaque colours (1 to 21), from their relative luminance.
double contrast(const Color& a, const Color& b) {
    const auto luminance = [](const Color& c) {
        // Undoes the sRGB gamma: dark values are on a straight line and the rest follow a power
        // curve. The channels have to be linear before they are added up.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // Green weighs most and blue least, as the eye sees them. The weights add up to 1, so
        // white has luminance 1 and black 0.
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Adding 0.05
    // avoids a division by zero: white on black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

// The registration choice can be read: each button's title stands out from what lies behind it
// (its own fill, else the screen's background), and the light status bar lies on the blue band.
TEST_F(LoginScreenTest, RegistrationChoiceCanBeRead) {
    auto choice = RegisterViewController::make();
    navigation->pushViewControllerAnimated(choice, false);
    // A view without a background colour is measured as white.
    const Color page = choice->view()->backgroundColor().value_or(Color::whiteColor());
    for (const auto& button : {choice->cancelButton(), choice->phoneRegister(), choice->normalRegister()}) {
        const auto fill = button->backgroundColor();
        // A fill that is at most half opaque is ignored and the title is measured against the
        // page; a stronger one is taken as solid, without blending.
        const Color behind = fill && fill->alpha() > 0.5 ? *fill : page;
        EXPECT_GE(contrast(button->currentTitleColor(), behind), 3.0) << button->currentTitle();
    }
    // The point lies in the middle of the 320-point width and within the top 20 points, where the
    // status bar is drawn.
    const auto top = choice->view()->hitTest({160, 10});
    ASSERT_TRUE(top);
    // White stands for the light status bar text. If the view found there has no colour of its
    // own, the page colour is used.
    EXPECT_GE(contrast(Color::whiteColor(), top->backgroundColor().value_or(page)), 3.0);
}

TEST_F(LoginScreenTest, RegistrationChoiceCountsItsOpening) {
    // Covers an opening with a stored referrer and one without; the empty string stands for a
    // missing key, not for a stored empty value.
    for (const char* referrer : {"7788", ""}) {
        SCOPED_TRACE(referrer);
        // Calls from the previous round are dropped, so that exactly one event can be demanded for
        // each opening.
        ServiceScript::shared().clearCalls();
        if (*referrer)
            platform::UserDefaults::standard().setObjectForKey(Value(referrer), "ReferrerID");
        else
            platform::UserDefaults::standard().removeObjectForKey("ReferrerID");
        // The number of earlier reports is taken before the push, so the wait below skips them and
        // returns the report of this opening.
        const size_t reports = web.requestCount(peers::UserRoutes::kMobileInfoPath);
        auto choice = RegisterViewController::make();
        navigation->pushViewControllerAnimated(choice, false);
        EXPECT_EQ(choice->view()->backgroundColor(), Color::fromHexString("#f4f5f7"));
        EXPECT_EQ(choice->textLabel()->font(), Font::fontWithNameSize("Helvetica", 12));
        const auto events = ServiceScript::shared().calls("analytics", "event");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].arguments["eventId"].stringValue(), "register_webopen");
        // Without a referrer the event still carries a label, "0", and not an empty one.
        EXPECT_EQ(events[0].arguments["label"].stringValue(), *referrer ? referrer : "0");
        const auto report = web.waitPath(peers::UserRoutes::kMobileInfoPath, peers::kDefaultWait, reports);
        ASSERT_TRUE(report);
        // Searching backwards from position 0 makes this a "starts with" test, so whatever follows
        // canal= is left open.
        EXPECT_EQ(report->rawQuery.rfind("type=5&mac=" + EventCount::getDeviceUdid() + "&phone=ios&canal=", 0), 0u);

        // The normal registration hides the bar; an unregistered screen is not pushed.
        platform::LogCapture log;
        // No screen is registered under that name here, so the choice stays on top and the name
        // appears only in the log. The bar is hidden all the same, and cancelling has to bring it
        // back.
        choice->normalRegisterAction();
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_EQ(navigation->topViewController(), choice);
        EXPECT_TRUE(log.contains("NormalRegisterViewController"));
        ASSERT_TRUE(UiTesting::tap(choice->cancelButton()));
        EXPECT_EQ(navigation->topViewController(), root);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
    }
}

// The host is shared state and this test has no fixture, so it resets the host at both ends and
// leaves nothing set for the tests that follow.
TEST(ServiceRootsTest, OAuthHostIsSettableAndEndsInASlash) {
    ServiceRoots::reset();
    const std::string production = ServiceRoots::oauthHost();
    EXPECT_EQ(production.back(), '/');
    // A host without a final slash gets one, and the one below that already has it does not get a
    // second, so a path can be appended in either case.
    ServiceRoots::setOAuthHost("http://127.0.0.1:8080");
    EXPECT_EQ(ServiceRoots::oauthHost(), "http://127.0.0.1:8080/");
    ServiceRoots::setOAuthHost("http://127.0.0.1:8080/");
    EXPECT_EQ(ServiceRoots::oauthHost(), "http://127.0.0.1:8080/");
    ServiceRoots::reset();
    // The reset must bring back the very value read at the start, not just some host that ends in
    // a slash.
    EXPECT_EQ(ServiceRoots::oauthHost(), production);
}
