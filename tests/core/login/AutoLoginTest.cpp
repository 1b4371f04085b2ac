// Automatic login against the loopback login, offline-message and web peers.
#include "core/CoreNotifications.h"
#include "core/config/BaseConfig.h"
#include "core/login/AutoLogin.h"
#include "core/login/EventCount.h"
#include "core/login/LoginServersSupport.h"
#include "core/login/OffChatConnectWatch.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/DeviceIdentity.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "core/web/InterWebView.h"
#include "peers/base/DroppingServer.h"
#include "peers/base/RefusingPort.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/LoginPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Screen.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;
namespace login = peers::login;
namespace offchat = peers::offchat;

namespace {

// What the delegate heard, and "reconnect" for each "ReconnectRoomServer", in order. Every
// entry is made on the main thread (else "off-main" is recorded).
struct Recorder : AutoLoginDelegate {
    std::vector<std::string> events;
    void note(std::string e) { events.push_back(RunLoop::isMainThread() ? std::move(e) : "off-main"); }
    void autoLoginSuccess() override { note("success"); }
    void autoLoginFailed(int code) override { note("failed:" + std::to_string(code)); }
    bool ended() const {
        for (const auto& e : events)
            if (e == "success" || e.rfind("failed:", 0) == 0) return true;
        return false;
    }
};

login::Elements account(const std::string& level) {
    return {{"LV", level},
            {"NM", login::gbkBase64("小明")},
            {"CP", "10.0.0.8"},
            {"LP", "10.0.0.9"},
            {"LT", "2024-05-01 10:00:00"},
            {"QXID", "xm"},
            {"QXIDX", "4321"},
            {"QXCA", "150"},
            {"PlatID", "3"},
            {"Time", "2020-01-02"},
            {"refRoomID", "0"}};
}

// A login server that accepts as user `number` with `level`.
void accept(peers::TcpPeer& server, const std::string& number, const std::string& level = "11") {
    server.reply(login::kRequest, {login::resultReply(0, number), login::accountReply(account(level))});
}

std::vector<std::string> connectedPorts(const platform::LogCapture& log) {
    std::vector<std::string> ports;
    for (const auto& line : log.lines())
        if (line.rfind("serverPort: ", 0) == 0) ports.push_back(line.substr(12));
    return ports;
}

struct AutoLoginTest : ::testing::Test {
    std::shared_ptr<UserStatus> status = UserStatus::getGlobalUserStatus();
    std::shared_ptr<AutoLogin> autoLogin = AutoLogin::getAutoLogin();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    peers::ServiceWebPeer web;
    peers::UserRoutes users{web};
    peers::TcpPeer offline;
    platform::LogCapture log;
    int owner = 0;

    void SetUp() override {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        DeviceIdentity::setAdvertisingIdentifier("ADV-ID");
        users.setUser({"10086", 1, 4, "img.corvina.cn/u/10086.jpg", "小明"});
        status->setIsLogin(false);
        status->setIsGuest(false);
        status->setUserid(std::nullopt);
        status->setIsVIP(false);
        autoLogin->setDelegate(recorder);
        // Today's activity page counts as shown, and no earlier account is saved.
        platform::UserDefaults::standard().setObjectForKey(
            platform::Value(platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd")), "BKLoginDate");
        PDataBase store;
        store.open();
        for (int64_t uid : {10086, 777}) store.deleteLoginByUID(uid);
        store.close();
        platform::NotificationCenter::defaultCenter().addObserver(
            notification::kReconnectRoomServer, &owner,
            [this](const platform::Notification&) { recorder->note("reconnect"); });
    }
    // The login driver and the application outlive the case: no attempt, retry timer, toast
    // or window of this one is left for the next (a key window left behind would have the
    // activity page of a later case's login presented on it).
    void TearDown() override {
        autoLogin->cancel();
        autoLogin->setDelegate(nullptr);
        auto& application = platform::ui::Application::sharedApplication();
        const auto shown = application.alertWindow()->subviews();
        for (const auto& view : shown)
            if (auto toast = std::dynamic_pointer_cast<platform::ui::Toast>(view)) toast->dismiss();
        application.reset();
        platform::NotificationCenter::defaultCenter().removeObserversOf(&owner);
        OffChatSocketManager::shareManager().disConnect();
        ServiceRoots::reset();
    }

    void servers(const std::vector<uint16_t>& ports) { status->setBaseConfig(loopbackLoginServers(ports)); }

    // Ends an attempt left waiting: a new one without a password fails at once and deletes
    // the login client, so no report of the old one counts any more.
    void abandonAttempt() {
        autoLogin->doAutoLoginSetPasswordSetGuest("alice", std::nullopt, false);
        settle();
        ASSERT_EQ(recorder->events.back(), "failed:5");
    }

    // Runs the main loop until the delegate heard the result, for 20 s at most (also with a
    // manual clock installed, whose time only passes when moved).
    void settle() {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!cv.wait_for(lock, 20s, [&] { return done; })) RunLoop::main().stop();
        });
        const bool ended = RunLoop::main().runUntil([&] { return recorder->ended(); }, 20s);
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        ASSERT_TRUE(ended);
        while (RunLoop::main().runOnce()) {
        }
    }
};

}  // namespace

TEST_F(AutoLoginTest, ThreeRefusingServersGiveNineConnectsThenOneFailure) {
    const peers::RefusingPort refusing[3];
    const std::vector<uint16_t> ports = {refusing[0].port(), refusing[1].port(), refusing[2].port()};
    servers(ports);
    for (bool fromMain : {false, true}) {
        SCOPED_TRACE(fromMain ? "started on the main thread" : "started on a worker");
        recorder->events.clear();
        log.clear();
        if (fromMain)
            autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
        else
            platform::dispatch::async(platform::dispatch::globalQueue(),
                                      [this] { autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false); });
        settle();
        std::vector<std::string> expected;
        for (int pass = 0; pass < 3; ++pass)
            for (uint16_t p : ports) expected.push_back(std::to_string(p));
        EXPECT_EQ(connectedPorts(log), expected);
        // No retry timer outlives the attempt, so the failure cannot be reported again.
        EXPECT_EQ(recorder->events, std::vector<std::string>{"failed:5"});
        EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
        EXPECT_FALSE(autoLogin->isWaiting());
    }
    EXPECT_FALSE(status->isLogin());
}

TEST_F(AutoLoginTest, SecondServerAcceptingSignsTheUserIn) {
    peers::TcpPeer second;
    accept(second, "10086", "11");
    const peers::RefusingPort nothing[2];
    const uint16_t first = nothing[0].port();
    servers({first, second.port(), nothing[1].port()});
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "s3cret-pw", false);
    settle();

    EXPECT_EQ(connectedPorts(log), (std::vector<std::string>{std::to_string(first), std::to_string(second.port())}));
    const auto request = second.waitCommand(login::kRequest);
    ASSERT_TRUE(request);
    login::LoginRequest fields;
    ASSERT_TRUE(login::readLoginRequest(*request, fields));
    EXPECT_EQ(fields.user, "alice");
    EXPECT_EQ(fields.password, "s3cret-pw");
    EXPECT_NE(fields.deviceRecord.find("<deviceID>" + EventCount::getDeviceUdid() + "</deviceID>"), std::string::npos);
    EXPECT_NE(fields.deviceRecord.find("<referrer>0</referrer>"), std::string::npos);

    // The room screen hears of the new account before the delegate hears of the success.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"reconnect", "success"}));
    EXPECT_TRUE(status->isLogin());
    EXPECT_FALSE(status->isGuest());
    EXPECT_EQ(status->userid(), "10086");
    EXPECT_EQ(status->username(), "alice");
    EXPECT_EQ(status->password(), "s3cret-pw");
    EXPECT_EQ(status->nickname(), "小明");
    EXPECT_EQ(status->curIP(), "10.0.0.8");
    EXPECT_EQ(status->loginTime(), "2024-05-01 10:00:00");
    EXPECT_EQ(status->level(), 11);
    EXPECT_TRUE(status->isVIP());
    EXPECT_EQ(status->dicConfigInfo()["PubIdx"].intValue(), 4321);
    EXPECT_EQ(status->dicConfigInfo()["RegTime"].stringValue(), "2020-01-02");
    // From the user information.
    EXPECT_EQ(status->faceImageUrl(), "http://img.corvina.cn/u/10086.jpg");
    EXPECT_EQ(status->gender(), 1);
    EXPECT_EQ(status->bkLevel(), 4);
    const auto info = web.waitPath(peers::UserRoutes::kUserInfoPath);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->formValue("uid"), "10086");
    EXPECT_EQ(info->formValue("tid"), "10086");

    PDataBase store;
    store.open();
    const auto saved = store.getLastLoginUser();
    store.close();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->uid, 10086);
    EXPECT_EQ(saved->loginName, "alice");
    EXPECT_EQ(saved->password, "s3cret-pw");

    const auto report = web.waitPath(peers::UserRoutes::kMobileInfoPath);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->method, "POST");
    EXPECT_EQ(report->rawQuery, "type=4&mac=" + EventCount::getDeviceUdid() +
                                    "&idx=10086&phone=ios&canal=90509&series=" + EventCount::series());
    EXPECT_FALSE(log.contains("s3cret-pw"));
}

// The activity page's address carries the password's digest, which that service takes as
// the password: the logged address masks it.
TEST_F(AutoLoginTest, ActivityPageAddressIsLoggedWithoutThePasswordDigest) {
    peers::TcpPeer server;
    accept(server, "10086");
    servers({server.port()});
    status->setIsCheck(false);
    platform::UserDefaults::standard().removeObjectForKey("BKLoginDate");  // first login of the day
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "s3cret-pw", false);
    settle();
    ASSERT_EQ(recorder->events.back(), "success");
    ASSERT_TRUE(testsupport::runUntil([&] { return log.contains("urlStr = "); }));
    EXPECT_FALSE(log.contains(platform::md5LowerHex("s3cret-pw")));
    EXPECT_TRUE(log.contains("&pwd=******&udid="));
    EXPECT_TRUE(log.contains("uidx=10086&uid=alice"));
}

TEST_F(AutoLoginTest, LevelTenIsNotVip) {
    peers::TcpPeer server;
    accept(server, "10086", "10");
    servers({server.port()});
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
    settle();
    EXPECT_EQ(recorder->events.back(), "success");
    EXPECT_EQ(status->level(), 10);
    EXPECT_FALSE(status->isVIP());
}

TEST_F(AutoLoginTest, RefusalThreeLeavesTheSessionUntouched) {
    peers::TcpPeer server;
    server.reply(login::kRequest, {login::resultReply(3, "")});
    const peers::RefusingPort nothing;
    servers({server.port(), nothing.port()});
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
    settle();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"failed:3"});
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);  // no retry timer left to report again
    EXPECT_EQ(connectedPorts(log).size(), 1u);
    EXPECT_FALSE(status->isLogin());
    EXPECT_EQ(status->userid(), std::nullopt);
    EXPECT_EQ(web.requestCount(), 0u);
    PDataBase store;
    store.open();
    EXPECT_TRUE(store.getLoginHistory().empty());
    store.close();
}

TEST_F(AutoLoginTest, GuestStoresNoRowAndSendsNoReport) {
    peers::TcpPeer server;
    accept(server, "10086");
    servers({server.port()});
    autoLogin->doAutoLoginSetPasswordSetGuest("guest01", "pw", true);
    settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"reconnect", "success"}));
    EXPECT_TRUE(status->isGuest());
    EXPECT_EQ(status->userid(), "10086");
    EXPECT_EQ(web.requestCount(peers::UserRoutes::kMobileInfoPath), 0u);
    EXPECT_EQ(web.requestCount(peers::UserRoutes::kUserInfoPath), 1u);
    EXPECT_EQ(offline.clientCount(), 0u);  // no offline registration for a guest
    PDataBase store;
    store.open();
    EXPECT_TRUE(store.getLoginHistory().empty());
    store.close();
}

TEST_F(AutoLoginTest, MissingAccountOrEmptyServerListFailsWithFive) {
    struct Case {
        std::optional<std::string> user, password;
        bool withServer;
    };
    peers::TcpPeer server;
    accept(server, "10086");
    for (const Case& c :
         std::vector<Case>{{std::nullopt, "pw", true}, {"alice", std::nullopt, true}, {"alice", "pw", false}}) {
        recorder->events.clear();
        log.clear();
        servers(c.withServer ? std::vector<uint16_t>{server.port()} : std::vector<uint16_t>{});
        autoLogin->doAutoLoginSetPasswordSetGuest(c.user, c.password, false);
        settle();
        EXPECT_EQ(recorder->events, std::vector<std::string>{"failed:5"});
        EXPECT_TRUE(connectedPorts(log).empty());
    }
    EXPECT_EQ(server.clientCount(), 0u);
}

// A server that drops the connection before any result counts as unreachable: each of the
// three passes tries it, then 5.
TEST_F(AutoLoginTest, DropBeforeAnyResultCountsAsAFailedConnection) {
    peers::TcpPeer server;
    server.on(login::kRequest, [](peers::TcpPeer& p, const peers::Frame&) { p.close(-1, false); });
    servers({server.port()});
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
    settle();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"failed:5"});
    EXPECT_EQ(server.commandCount(login::kRequest), 3u);
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
    EXPECT_FALSE(status->isLogin());
}

// An account record that cannot be read reports nothing and leaves the connection open.
// Started on the main thread, the 3-second timer moves on to the next server once per
// server and then stops: the attempt waits for the last server from then on.
TEST_F(AutoLoginTest, UnreadableAccountRecordMovesOnOncePerServerThenWaits) {
    platform::ScopedManualClock clock;
    peers::TcpPeer broken;
    broken.reply(login::kRequest, {login::resultReply(0, "10086"), login::accountReplyRaw("<user><LV>1")});
    servers({broken.port(), broken.port()});
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
    for (size_t request = 0; request < 2; ++request) {
        ASSERT_TRUE(broken.waitCommand(login::kRequest, peers::kDefaultWait, request)) << request;
        AutoLogin::loginOperationQueue().waitUntilAllOperationsAreFinished();
        ASSERT_TRUE(autoLogin->isWaiting()) << request;
        RunLoop::main().advance(AutoLogin::kLoopInterval);
        AutoLogin::loginOperationQueue().waitUntilAllOperationsAreFinished();
    }
    // One pass made: no timer is left, and nothing moves however long the server stays silent.
    EXPECT_EQ(RunLoop::main().scheduledCount(), 0u);
    RunLoop::main().advance(4 * AutoLogin::kLoopInterval);
    AutoLogin::loginOperationQueue().waitUntilAllOperationsAreFinished();
    while (RunLoop::main().runOnce()) {
    }
    EXPECT_EQ(broken.commandCount(login::kRequest), 2u);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(autoLogin->isWaiting());
    EXPECT_FALSE(status->isLogin());
    abandonAttempt();
}

// The login screens start the attempt on a background queue, whose thread runs no loop: a
// server that takes longer than the retry interval to answer is waited for, not left.
TEST_F(AutoLoginTest, SlowServerReachedFromABackgroundQueueSignsIn) {
    platform::ScopedManualClock clock;
    platform::UserDefaults::standard().setObjectForKey(
        platform::Value(platform::formatDate(clock->wall(), "yyyy-MM-dd")), "BKLoginDate");
    peers::TcpPeer slow;
    slow.on(login::kRequest, [](peers::TcpPeer&, const peers::Frame&) {});  // answers later
    servers({slow.port(), slow.port()});
    std::promise<void> started;
    platform::dispatch::async(platform::dispatch::globalQueue(), [this, &started] {
        autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
        started.set_value();
    });
    ASSERT_EQ(started.get_future().wait_for(20s), std::future_status::ready);
    ASSERT_TRUE(slow.waitCommand(login::kRequest));
    // Well past three retry intervals on every clock the timer could have used.
    for (int second = 0; second < 10; ++second) {
        RunLoop::main().advance(std::chrono::seconds(1));
        AutoLogin::loginOperationQueue().waitUntilAllOperationsAreFinished();
    }
    EXPECT_EQ(slow.commandCount(login::kRequest), 1u);
    EXPECT_TRUE(recorder->events.empty());
    ASSERT_TRUE(autoLogin->isWaiting());

    slow.send(login::resultReply(0, "10086"));
    slow.send(login::accountReply(account("11")));
    settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"reconnect", "success"}));
    EXPECT_EQ(status->userid(), "10086");
    EXPECT_EQ(slow.clientCount(), 1u);
}

// Started on the main thread, the retry timer fires on the main loop; the connection it asks
// for is made on the login queue, so a server that drops connection attempts never stalls
// the main thread: the main thread enters no connect, however long the attempt lasts.
TEST_F(AutoLoginTest, RetryTimerNeverConnectsOnTheMainThread) {
    platform::ScopedManualClock clock;
    peers::TcpPeer silent;
    silent.on(login::kRequest, [](peers::TcpPeer&, const peers::Frame&) {});
    peers::DroppingServer dropping;
    ASSERT_NE(dropping.port(), 0);
    servers({silent.port(), dropping.port()});
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
    ASSERT_TRUE(silent.waitCommand(login::kRequest));

    platform::NetworkWaitWatch waits;
    RunLoop::main().advance(AutoLogin::kLoopInterval);  // the timer asks for the second server
    ASSERT_TRUE(log.waitFor("serverPort: " + std::to_string(dropping.port()), testsupport::kWaitBound));

    // The second server refuses at last: the failure-driven rotation goes back to the first.
    dropping.close();
    ASSERT_TRUE(silent.waitCommand(login::kRequest, 20s, 1));
    EXPECT_EQ(connectedPorts(log),
              (std::vector<std::string>{std::to_string(silent.port()), std::to_string(dropping.port()),
                                        std::to_string(silent.port())}));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(waits.onMainThread(), std::vector<std::string>{});
    abandonAttempt();
}

TEST_F(AutoLoginTest, OfflineRegistrationSwitchesToTheNewUser) {
    // Signed in as 777 until now.
    status->setIsLogin(true);
    status->setUserid("777");
    peers::TcpPeer server;
    accept(server, "10086");
    servers({server.port()});
    OffChatConnectWatch connects;
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
    settle();
    EXPECT_EQ(recorder->events.back(), "success");

    // One connection cancels 777, a second registers and signs in 10086.
    ASSERT_TRUE(offline.waitCommand(offchat::kLogin));
    ASSERT_EQ(offline.clientCount(), 2u);
    const auto frames = offline.frames();
    ASSERT_GE(frames.size(), 3u);
    auto uid = [](const peers::Frame& f) { return peers::readU32(f.payload, 0); };
    EXPECT_EQ(frames[0].command, offchat::kRegister);
    EXPECT_EQ(uid(frames[0]), 777u);
    EXPECT_EQ(frames[0].payload[4], '0');
    EXPECT_EQ(frames[1].command, offchat::kRegister);
    EXPECT_EQ(uid(frames[1]), 10086u);
    EXPECT_EQ(frames[1].payload[4], '1');
    EXPECT_EQ(frames[2].command, offchat::kLogin);
    EXPECT_EQ(uid(frames[2]), 10086u);
    OffChatSocketManager::shareManager().waitUntilStepsDone();
    EXPECT_TRUE(OffChatSocketManager::shareManager().isConnected());
    // Connecting blocks: it is the manager's queue that connects, not the main thread.
    EXPECT_EQ(connects.onMain(), 0);
    EXPECT_EQ(connects.elsewhere(), 2);
    EXPECT_EQ(OffChatSocketManager::shareManager().style(), 1);

    // Registration rows are written back for both users.
    PDataBase store;
    store.open();
    EXPECT_EQ(store.getIsRegisterByUid(777), 1);
    EXPECT_EQ(store.getIsRegisterByUid(10086), 1);
    store.close();
}

// The user information's photo: a missing, null, empty or one-blank value means no photo.
TEST_F(AutoLoginTest, PhotoOfOneBlankCountsAsNone) {
    struct Case {
        const char* photo;  // the JSON value, or nullptr for no "photo" key
        std::optional<std::string> expected;
    };
    const Case cases[] = {{"\" \"", std::nullopt},
                          {"\"\"", std::nullopt},
                          {"null", std::nullopt},
                          {nullptr, std::nullopt},
                          {"\"a.jpg\"", "http://a.jpg"}};
    peers::TcpPeer server;
    accept(server, "10086");
    servers({server.port()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo ? c.photo : "(no photo)");
        std::string data = R"({"gender":1,"tlevel":2)";
        if (c.photo != nullptr) data += std::string(R"(,"photo":)") + c.photo;
        web.route(peers::UserRoutes::kUserInfoPath, peers::WebReply::json(R"({"code":"A00006","data":)" + data + "}}"));
        status->setFaceImageUrl("http://earlier.jpg");
        recorder->events.clear();
        autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
        settle();
        EXPECT_EQ(recorder->events.back(), "success");
        EXPECT_EQ(status->faceImageUrl(), c.expected);
        EXPECT_EQ(status->bkLevel(), 2);
    }
}

// The daily activity page on the manual clock, with a window to present it on.
struct ActivityPageTest : AutoLoginTest {
    static constexpr const char* kPagePath = "/event/zhuaji/index.aspx";
    platform::ScopedManualClock clock;  // before SetUp: "today" is the manual clock's day
    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<platform::ui::Window> window;
    peers::TcpPeer server;

    void SetUp() override {
        AutoLoginTest::SetUp();
        ServiceRoots::setSiteRoot("http://127.0.0.1:" + std::to_string(web.port()));
        window = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        accept(server, "10086", "3");
        servers({server.port()});
        auto& defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey("BKLoginDate");  // no page shown yet
        defaults.removeObjectForKey("7DayVip");
        defaults.removeObjectForKey("haveChanged7DayVipPwd");
    }
    void TearDown() override {
        status->setIsCheck(false);
        closePage();
        window.reset();
        AutoLoginTest::TearDown();
    }
    // Signs in and lets the page's delays (1 s, then 0.3 s for the address) pass.
    void signIn(const std::string& user, const std::string& password, bool guest = false) {
        recorder->events.clear();
        autoLogin->doAutoLoginSetPasswordSetGuest(user, password, guest);
        settle();
        ASSERT_EQ(recorder->events.back(), "success");
        RunLoop::main().advance(1s);
        RunLoop::main().advance(300ms);
    }
    size_t pagesShown() const { return log.count("urlStr = "); }
    void closePage() {
        if (root->presentedViewController()) root->dismissViewControllerAnimatedCompletion(false);
        while (RunLoop::main().runOnce()) {
        }
    }
};

TEST_F(ActivityPageTest, PageAddressLookAndOncePerDay) {
    signIn("alice", "Pw-9");
    ASSERT_EQ(pagesShown(), 1u);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("BKLoginDate"),
              platform::formatDate(clock->wall(), "yyyy-MM-dd"));
    auto nav = std::dynamic_pointer_cast<platform::ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_FALSE(nav->navigationBar()->isTranslucent());
    EXPECT_EQ(nav->navigationBar()->barTintColor(), platform::ui::Color::fromHexString("#3d82c9"));
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    auto page = std::dynamic_pointer_cast<InterWebView>(nav->viewControllers()[0]);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isWebBack());
    EXPECT_TRUE(page->isPresent());
    // User index, user name, lower-case MD5 of the password, device id.
    const auto request = web.waitPath(kPagePath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->queryValue("uidx"), "10086");
    EXPECT_EQ(request->queryValue("uid"), "alice");
    EXPECT_EQ(request->queryValue("pwd"), "fb768e5dddc844c214cbec7c40b0c988");
    EXPECT_EQ(request->queryValue("udid"), EventCount::getDeviceUdid());
    closePage();

    // Once a day: a second login the same day shows nothing, the first of the next day does.
    signIn("alice", "Pw-9");
    EXPECT_EQ(pagesShown(), 1u);
    EXPECT_FALSE(root->presentedViewController());
    clock->setWall(clock->wall() + std::chrono::hours(24));
    signIn("alice", "Pw-9");
    EXPECT_EQ(pagesShown(), 2u);
    EXPECT_TRUE(root->presentedViewController());
}

TEST_F(ActivityPageTest, WhoSeesThePage) {
    struct Case {
        const char* name;
        std::string user;
        bool guest;
        bool review;
        const char* trialVip;       // "7DayVip", or nullptr
        bool trialPasswordChanged;  // "haveChanged7DayVipPwd"
        bool shown;
    };
    const Case cases[] = {
        {"an account", "alice", false, false, nullptr, false, true},
        {"a guest", "guest01", true, false, nullptr, false, false},
        {"review mode", "alice", false, true, nullptr, false, false},
        {"the trial VIP on its first password", "2000777", false, false, "2000777", false, false},
        {"the trial VIP with a changed password", "2000777", false, false, "2000777", true, true},
        {"another 2000 account", "2000777", false, false, "2000999", false, true},
    };
    auto& defaults = platform::UserDefaults::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.removeObjectForKey("BKLoginDate");
        if (c.trialVip != nullptr)
            defaults.setObjectForKey(platform::Value(c.trialVip), "7DayVip");
        else
            defaults.removeObjectForKey("7DayVip");
        defaults.setBoolForKey(c.trialPasswordChanged, "haveChanged7DayVipPwd");
        status->setIsCheck(c.review);
        const size_t before = pagesShown();
        signIn(c.user, "pw", c.guest);
        EXPECT_EQ(pagesShown() - before, c.shown ? 1u : 0u);
        EXPECT_EQ(root->presentedViewController() != nullptr, c.shown);
        closePage();
    }
}

// Signed out again before the page comes up: a toast asks to sign in, and no page shows.
TEST_F(ActivityPageTest, SignedOutBeforeThePageShowsAToast) {
    recorder->events.clear();
    autoLogin->doAutoLoginSetPasswordSetGuest("alice", "pw", false);
    settle();
    status->setIsLogin(false);
    RunLoop::main().advance(1s);
    bool toast = false;
    for (const auto& view : platform::ui::Application::sharedApplication().alertWindow()->subviews())
        if (auto t = std::dynamic_pointer_cast<platform::ui::Toast>(view)) toast = toast || t->text() == " 请先登录";
    EXPECT_TRUE(toast);
    EXPECT_EQ(pagesShown(), 0u);
    EXPECT_FALSE(root->presentedViewController());
}
