// The entries after launch: push token, pushes, debate reminder, incoming addresses, WeChat
// callbacks and the life cycle.
#include "shell/ShellNotifications.h"
#include "shell/app/AppTestSupport.h"

#include "core/login/OffChatConnectWatch.h"
#include "core/web/InterWebView.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/WXApi.h"
#include "platform/ui/controllers/SideMenuController.h"

using platform::Value;
using namespace std::chrono_literals;

namespace {

// Drives the application delegate through the events that can reach it once it is running. The
// constructor launches the application, so each test starts from a finished launch and then hands
// events in, for the most part through the shared application object. Results are read from the
// alerts on show, the stored defaults, the local database and the requests that arrive at the test
// peers. Work handed to other threads is waited for before it is checked, and absence is checked
// only after pending work has been drained.
struct EventsTest : AppDelegateTest {
    EventsTest() { launch(); }

    // Builds a push of the kind that carries a type and a user. The address is the same for each
    // push built here, so a test that must tell two pushes apart has to overwrite "url" itself.
    static Value typedPush(const char* type, const char* user, const char* alert = "看看") {
        Value push =
            Value::dictionary({{"type", Value(type)}, {"useridx", Value(user)}, {"url", Value("http://x.example/a")}});
        // A null alert leaves out the whole "aps" dictionary rather than adding an empty text,
        // which is what the case without alert text relies on.
        if (alert) push.set("aps", Value::dictionary({{"alert", Value(alert)}}));
        return push;
    }
    // A push with text only. With no "type" and no "useridx" in it, the delegate has just the
    // wording to go by, and a user id in parentheses at its start selects the account.
    static Value alertPush(const char* alert) {
        return Value::dictionary({{"aps", Value::dictionary({{"alert", Value(alert)}})}});
    }
    static void deliver(const Value& push) {
        platform::ui::Application::sharedApplication().receiveRemoteNotification(push);
    }
    // Clears the alerts left by an earlier step, so that the next count of alerts covers only what
    // the next event shows.
    static void dismissAlerts() {
        for (const auto& alert : alerts()) alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
};

// Registers a token twice, first signed out and then signed in. Both tokens must be stored, but
// only the second may be uploaded. The serialised form is two upper-case hex digits per byte
// without separators, so 0x0A keeps its leading zero and {0x0A, 0xFF} becomes "0AFF".
TEST_F(EventsTest, TheTokenIsStoredAndUploadedWhenSignedIn) {
    EXPECT_EQ(AppDelegate::serializeDeviceToken({0x0A, 0xFF}), "0AFF");
    auto& application = platform::ui::Application::sharedApplication();

    application.didRegisterForRemoteNotifications({0x0A, 0xFF});
    EXPECT_EQ(defaultText("DeviceToken"), "0AFF");
    EXPECT_FALSE(app->clientRecord());  // signed out: nothing uploaded

    signIn("77");
    // Set before the second registration, because the upload is expected to carry the level as it
    // stands then.
    UserStatus::getGlobalUserStatus()->setLevel(12);
    {
        PDataBase store;
        store.open();
        // The receive-message flag is the only false one among the five flags. The upload must
        // then report is_receive as 0, and a mix-up with one of the other flags would show as 1.
        store.insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(0, true, true, false, true, true);
        store.close();
    }
    application.didRegisterForRemoteNotifications({0x01, 0x2B, 0xC0});
    EXPECT_EQ(defaultText("DeviceToken"), "012BC0");
    ASSERT_TRUE(app->clientRecord());
    // The upload travels over HTTP on its own time, so the test waits for the request to arrive
    // instead of looking for it at once.
    const auto request = web.waitPath(peers::ServiceWebPeer::kClientRecordPath);
    ASSERT_TRUE(request);
    // A missing form part reads as "(none)", so a field that was not sent gives a readable
    // mismatch instead of a null dereference.
    auto field = [&](const char* name) {
        const auto* part = request->part(name);
        return part ? part->content : std::string("(none)");
    };
    EXPECT_EQ(field("UID"), "77");
    EXPECT_EQ(field("DeviceToken"), "012BC0");
    EXPECT_EQ(field("is_receive"), "0");
    EXPECT_EQ(field("level"), "12");
}

// An alert needs three things at once: type 2 or 3, a "useridx" equal to the signed-in user, and
// an alert text. Each refused case breaks just one of these, so a failure points at the condition
// that went wrong.
TEST_F(EventsTest, TypedPushes) {
    struct Case {
        const char* name;
        const char* signedInAs;  // nullptr: signed out
        Value push;
        bool alerts;
    };
    const Case cases[] = {
        {"type 3 for the signed-in user", "77", typedPush("3", "77"), true},
        {"type 3 for another user", "78", typedPush("3", "77"), false},
        {"type 3 signed out", nullptr, typedPush("3", "77"), false},
        {"type 3 without alert text", "77", typedPush("3", "77", nullptr), false},
        {"type 2 for the signed-in user", "77", typedPush("2", "77"), true},
        {"type 1", "77", typedPush("1", "77"), false},
        {"type 4", "77", typedPush("4", "77"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one launched application. Alerts, the login flag and the user id are
        // therefore reset first; otherwise the signed-out case would still see the user of the
        // case before it.
        dismissAlerts();
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(false);
        status->setUserid(std::nullopt);
        if (c.signedInAs) signIn(c.signedInAs);
        // A non-zero badge is set so that the 0 read afterwards must come from the delivery. The
        // badge is cleared for refused pushes as well, since the check runs in each case.
        platform::ui::Application::sharedApplication().setApplicationIconBadgeNumber(3);
        deliver(c.push);
        EXPECT_EQ(platform::ui::Application::sharedApplication().applicationIconBadgeNumber(), 0);
        const auto shown = alerts();
        // Stops the test on a wrong count, which also protects the access to shown[0] below.
        ASSERT_EQ(shown.size(), c.alerts ? 1u : 0u);
        if (c.alerts) {
            EXPECT_EQ(shown[0]->title(), "Vemora");
            EXPECT_EQ(shown[0]->message(), "看看");
            EXPECT_EQ(shown[0]->buttonTitleAtIndex(shown[0]->cancelButtonIndex()), "关闭");
            EXPECT_EQ(shown[0]->buttonTitleAtIndex(shown[0]->firstOtherButtonIndex()), "启动");
        }
    }
}

// Follows the other button of a type 3 alert. The address goes to the application's open call, and
// as that fails here, a second alert must tell the user.
TEST_F(EventsTest, StartOfATypeThreePushOpensItsAddress) {
    signIn("77");
    deliver(typedPush("3", "77"));
    ASSERT_EQ(alerts().size(), 1u);
    alerts()[0]->tapButtonAtIndex(alerts()[0]->firstOtherButtonIndex());
    EXPECT_EQ(platform::ui::Application::sharedApplication().openedURLs(),
              std::vector<std::string>{"http://x.example/a"});
    // Nothing here opens it: the person is told so, with the address.
    const auto told = alerts();
    // One alert, not two: the tapped push alert has gone and only the note about the address
    // remains.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]->message(), "没有可以打开这个地址的浏览器：http://x.example/a");
}

// Two pushes arrive without an answer in between. The later one must take over both the text on
// show and the address behind the button, or a tap would open the page of a push no longer
// visible.
TEST_F(EventsTest, ANewPushReplacesTheAlertOfOneStillShown) {
    signIn("77");
    Value first = typedPush("3", "77", "第一条");
    Value second = typedPush("3", "77", "第二条");
    // The addresses have to differ, because the address opened at the end is what shows which push
    // the button acts for.
    second.set("url", Value("http://x.example/b"));
    deliver(first);
    deliver(second);
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->message(), "第二条");
    shown[0]->tapButtonAtIndex(shown[0]->firstOtherButtonIndex());
    EXPECT_EQ(platform::ui::Application::sharedApplication().openedURLs(),
              std::vector<std::string>{"http://x.example/b"});
    // Only the note that nothing opened the address is left.
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0]->message().find("http://x.example/b"), std::string::npos);
}

// Tapping start on a type 2 alert presents a web page, except in review mode or when the user name
// equals the one stored under "7DayVip". The alert itself appears in all three cases; only the
// page is held back.
TEST_F(EventsTest, StartOfATypeTwoPushPresentsTheActivityPage) {
    struct Case {
        const char* name;
        bool review;
        const char* user;
        bool presented;
    };
    for (const Case c : {Case{"a user", false, "alice", true}, Case{"review mode", true, "alice", false},
                         Case{"trial account", false, "2000123", false}}) {
        SCOPED_TRACE(c.name);
        // A page presented by an earlier case would still be there and would make a refused case
        // look as if it had presented one.
        if (auto shown = app->menuController()->presentedViewController())
            app->menuController()->dismissViewControllerAnimatedCompletion(false);
        drain();
        auto& defaults = platform::UserDefaults::standard();
        // Stored for each case, yet it matches only the name in the third one, so "alice" also
        // proves that the mere presence of the key does not block the page.
        defaults.setObjectForKey(Value("2000123"), "7DayVip");
        signIn("77", c.user, "secret");
        UserStatus::getGlobalUserStatus()->setIsCheck(c.review);
        // The capture has to exist before the push is delivered and the button tapped, as the
        // address is logged on the way to the page.
        platform::LogCapture log;
        deliver(typedPush("2", "77"));
        ASSERT_EQ(alerts().size(), 1u);
        alerts()[0]->tapButtonAtIndex(alerts()[0]->firstOtherButtonIndex());
        auto presented = app->menuController()->presentedViewController();
        EXPECT_EQ(presented != nullptr, c.presented);
        if (!c.presented) continue;
        // The page comes inside a navigation controller of its own, so the web view is looked up
        // as the first controller on that stack.
        auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(presented);
        ASSERT_TRUE(navigation);
        auto web = std::dynamic_pointer_cast<InterWebView>(navigation->viewControllers().front());
        ASSERT_TRUE(web);
        EXPECT_TRUE(web->isPresent());
        // The digest of the password never reaches the log.
        EXPECT_TRUE(log.contains("urlStr = "));
        EXPECT_FALSE(log.contains(platform::md5LowerHex("secret")));
    }
}

// A text push naming an account of the login history starts the offline client when it is not
// connected. The test pins which account is signed in, how the history is reordered, and that a
// second push on a live connection starts nothing.
TEST_F(EventsTest, AnAlertPushSignsTheOfflineClientIn) {
    signIn("55");
    {
        PDataBase store;
        store.open();
        // The times make 55 the newest login (200) and 77 the older one (100). The history read at
        // delivery thus begins with 55, although the push names 77 and moves it to the front
        // afterwards.
        store.insertLoginSetNameSetPassWordSetLoginTime(77, "u77", "p77", 100);
        store.insertLoginSetNameSetPassWordSetLoginTime(55, "u55", "p55", 200);
        store.close();
    }
    // Created before the delivery so that it sees the connection being made and can tell which
    // thread made it.
    OffChatConnectWatch connects;
    deliver(alertPush("(77)有新消息"));
    // 77 is now the most recent login; the history's first entry as read before is signed in.
    PDataBase store;
    store.open();
    const auto history = store.getLoginHistory();
    store.close();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].uid, 77);
    const auto login = offline.waitCommand(peers::offchat::kLogin);
    ASSERT_TRUE(login);
    // The login command's payload begins with the user id as a 32-bit number.
    EXPECT_EQ(peers::readU32(login->payload, 0), 55u);
    EXPECT_EQ(OffChatSocketManager::shareManager().style(), 1);

    // Already connected: nobody else is signed in.
    deliver(alertPush("(55)再来"));
    // The next checks are about nothing having happened. The manager's queue and the main loop are
    // emptied first, or a second login still under way would go unnoticed.
    OffChatSocketManager::shareManager().waitUntilStepsDone();
    drain();
    EXPECT_EQ(offline.clientCount(), 1u);
    EXPECT_EQ(offline.commandCount(peers::offchat::kLogin), 1u);
    // Connecting blocks: it is the manager's queue that connects, not the main thread.
    EXPECT_EQ(connects.onMain(), 0);
    EXPECT_EQ(connects.elsewhere(), 1);
}

// Text pushes that must leave the offline client alone: no id can be read, the id 99 is not in the
// history, or the current user is not registered for offline messages.
TEST_F(EventsTest, AlertPushesThatSignNobodyIn) {
    struct Case {
        const char* name;
        const char* alert;
        int registered;  // the current user's offline registration
    };
    for (const Case c :
         {Case{"empty alert", "", 1}, Case{"nothing before the parenthesis", ")x", 1}, Case{"an empty name", "()x", 1},
          Case{"not in the history", "(99)x", 1}, Case{"not registered", "(77)x", 0}}) {
        SCOPED_TRACE(c.name);
        signIn("55");
        PDataBase store;
        store.open();
        store.insertLoginSetNameSetPassWordSetLoginTime(77, "u77", "p77", 100);
        // The registration row belongs to 55, the signed-in user, not to 77, whom the last push
        // names. That push has a valid, known id, so the 0 here is the only thing that stops it.
        store.insertOffMsgRegisterIsRegisterIsSetting(55, c.registered, 1);
        store.close();
        deliver(alertPush(c.alert));
        drain();
        EXPECT_FALSE(OffChatSocketManager::shareManager().isConnected());
        EXPECT_EQ(offline.clientCount(), 0u);
        store.open();
        // Puts the registration back to 1, so the 0 of the last case does not outlast the loop.
        store.insertOffMsgRegisterIsRegisterIsSetting(55, 1, 1);
        store.close();
    }
}

// A reminder shows only if it is meant for the signed-in user and its topic is not the one set as
// current. Each of the first two reminders fails one condition and the third meets both. The
// alert's title comes from "name", while "title" goes into the message.
TEST_F(EventsTest, DebateReminder) {
    signIn("77");
    app->setCurrentBriskoId("9_3_3");
    auto remind = [](const char* user, const char* topic) {
        platform::ui::LocalNotification n;
        n.userInfo = Value::dictionary({{"userid", Value(user)},
                                        {"briskoNotiId", Value(topic)},
                                        {"name", Value("辩论")},
                                        {"title", Value("周末")},
                                        {"idx", Value("1")}});
        platform::ui::Application::sharedApplication().receiveLocalNotification(n);
    };
    remind("77", "9_3_3");
    EXPECT_TRUE(alerts().empty());
    remind("78", "9_4_3");
    EXPECT_TRUE(alerts().empty());
    remind("77", "9_4_3");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->title(), "辩论");
    EXPECT_EQ(alerts()[0]->message(), "Brisko:周末 开始啦");
    EXPECT_EQ(alerts()[0]->buttonTitleAtIndex(0), "好的");
}

// Checks which client each address is handed to and that the client's answer comes back to the
// caller. The scheme decides: the first address has "tencent" after its scheme and still goes to
// the Weibo client rather than to the QQ one.
TEST_F(EventsTest, IncomingAddressesGoToTheirClient) {
    struct Case {
        const char* url;
        const char* service;
        bool answer;
    };
    const Case cases[] = {
        {"wb572093846://tencent/ok", "tencentWeibo", true}, {"tencent100537382://qzapp/ok", "qq", true},
        {"sinaweibosso.2917350648://ok", "sina", true},  // the first client's own address
        {"sinaweibo6082941873://ok", "sina", false},     // the second client, not its scheme
        {"wb572093846://back", "tencentWeibo", true},       {"wx3c7e02ad5b94f16e://pay", "wechat", true},
    };
    auto& script = platform::services::ServiceScript::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The call record is shared and keeps growing, so it is emptied before each address.
        script.clearCalls();
        const bool answer = platform::ui::Application::sharedApplication().openURLFromSourceApplication(c.url);
        const auto calls = script.calls();
        std::vector<std::string> handled;
        for (const auto& call : calls)
            if (call.operation == "handleOpenURL") handled.push_back(call.service);
        // Comparing the whole list also catches an address offered to a second client. The case
        // answering false still expects one call: the client was asked and declined.
        EXPECT_EQ(handled, std::vector<std::string>{c.service});
        EXPECT_EQ(answer, c.answer);
    }
}

// Calls the delegate's WeChat callbacks directly. Code 0 counts as a successful share; -2, a
// cancelled one, gives the failure text. Success comes first, so the false flag afterwards is a
// real change and not the starting value.
TEST_F(EventsTest, WeChatReplies) {
    app->onResp(platform::services::BaseResp{0, ""});
    EXPECT_TRUE(app->isShareSuc());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->title(), "提示");
    EXPECT_EQ(alerts()[0]->message(), "发送到微信平台成功!");
    dismissAlerts();
    app->onResp(platform::services::BaseResp{-2, "cancelled"});
    EXPECT_FALSE(app->isShareSuc());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "发送到微信平台失败!");
    dismissAlerts();

    platform::services::BaseReq req;
    req.kind = platform::services::BaseReq::Kind::GetMessage;
    app->onReq(req);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->title(), "微信请求App提供内容");
    EXPECT_EQ(alerts()[0]->tag(), 1000);
}

// Takes the application through resign, background, foreground, active and terminate in that
// order. Along the way it checks the posted notifications, the hooks, the director's pause and the
// offline connection.
TEST_F(EventsTest, LifeCycle) {
    std::vector<std::string> posted;
    // Only the address of this variable matters: it identifies the three observers so that they
    // can be removed together.
    int owner = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name :
         {notification::kEnterBackground, notification::kEnterForeground, notification::kWillTerminate})
        center.addObserver(name, &owner, [&posted](const platform::Notification& n) { posted.push_back(n.name); });
    auto& application = platform::ui::Application::sharedApplication();
    auto* director = gx::GXDirector::sharedDirector();

    auto& manager = OffChatSocketManager::shareManager();
    // Connected by hand, because going to the background can only be seen to close a connection
    // that exists.
    manager.connectToServer();
    ASSERT_TRUE(offline.waitClients(1));
    ASSERT_TRUE(runUntil([&] { return manager.isConnected(); }));

    application.resignActive();
    EXPECT_TRUE(director->isPaused());
    application.enterBackground();
    EXPECT_EQ(posted, std::vector<std::string>{"enterBackGround"});
    EXPECT_EQ(hooks, std::vector<std::string>{"pause"});
    // The channel closes on the manager's queue, not on the main thread.
    manager.waitUntilStepsDone();
    EXPECT_FALSE(manager.isConnected());
    EXPECT_TRUE(offline.waitClosed());

    application.enterForeground();
    EXPECT_EQ(posted, (std::vector<std::string>{"enterBackGround", "enterForeground"}));
    EXPECT_EQ(hooks, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FALSE(manager.isConnected());  // no reconnection here
    application.becomeActive();
    EXPECT_FALSE(director->isPaused());
    application.terminate();
    EXPECT_EQ(posted.back(), "appwillTerminate");
    // The observers hold a reference to the local list "posted", so they have to go before it
    // does.
    center.removeObserversOf(&owner);
}

// The console is added last, hence on top, with its x at minus the screen width. On a screen 320
// wide it spans -320 to 0, just out of sight on the left.
TEST_F(EventsTest, TheLogConsoleWaitsLeftOfTheWindow) {
    app->initShowLogView();
    const auto& subviews = app->window()->subviews();
    ASSERT_FALSE(subviews.empty());
    const auto console = subviews.back();
    EXPECT_EQ(console->className(), "AKSDeviceConsole");
    const auto screen = platform::ui::Screen::mainScreen().bounds();
    EXPECT_EQ(console->frame().origin.x, -screen.size.width);
    EXPECT_EQ(console->frame().size.width, screen.size.width);
}

}  // namespace
