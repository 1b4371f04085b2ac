#include "room/RoomTestSupport.h"

#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "peers/base/DroppingServer.h"
#include "peers/base/RefusingPort.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Touch.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "room/chat/AnchorChatLines.h"
#include "room/debate/AnchorDebateBridge.h"
#include "room/life/AnchorEntry.h"
#include "room/life/AnchorLeave.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "shell/AppDelegate.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ScreenRegistry.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

using namespace roomtest;
namespace pr = peers::room;
namespace ui = platform::ui;

namespace {

const std::string kLineHead = "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;\"/>";
// "系统提示:" of a system line: the orange element around the prompt icon.
const std::string kPrompt = "<FONT COLOR=\"#FF6600\">" + kLineHead + " </FONT>";

// The room client's reports, with the alert that follows a quit held on the receive thread
// until the quit has run on the main thread: the order in which the quit wins the race.
struct QuitFirst {
    std::mutex mutex;
    std::condition_variable cv;
    bool quitRan = false;
};
std::atomic<QuitFirst*> g_quitFirst{nullptr};

void quitFirstCallback(int code, int arg0, int arg1, void* record) {
    if (QuitFirst* held = g_quitFirst.load(); held != nullptr && code == WM_EXITAPP) {
        std::unique_lock lock(held->mutex);
        testsupport::waitFor(held->cv, lock, [held] { return held->quitRan; });
    }
    RoomSocketMessageCallback(code, arg0, arg1, record);
}

struct RoomLifeTest : RoomScreenTest {
    RoomLifeTest() {
        peer.onConnect([](peers::TcpPeer& p, int client) { p.send(pr::roomKey("TEST42"), client); });
        auto accept = [this](peers::TcpPeer& p, const peers::Frame& frame) {
            if (!accepting) {
                ++unanswered;
                platform::RunLoop::main().wakeUp();  // the test waits for it on the main loop
                return;
            }
            p.send(pr::enterReply({}), frame.client);
            pr::User me;
            me.id = kMe;
            me.account = "me";
            me.nick = "我自己";
            p.send(pr::userList({me}, {}, {}), frame.client);
        };
        peer.on(ROOM_CMD_ENTER, accept);
        peer.on(ROOM_CMD_ENTER_MD5, accept);
        room = std::make_shared<Room>();
        room->setRoomId(50001);
        room->setTitle("演示房间");
        room->setPort(std::to_string(peer.port()));
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
    }
    // Each case leaves its room: no client, media module or data lock outlives it.
    ~RoomLifeTest() override {
        anchor->quitRoom();
        settle();
    }

    // The carrier probe answers `carrier`; the room's server of that carrier is the peer.
    void useCarrier(int carrier) {
        CRoomSocket::SetSPProbe("localhost", carrier == 1 ? "127.0.0.9" : "127.0.0.1",
                                carrier == 1 ? "127.0.0.1" : "127.0.0.9");
        room->setWtIp(carrier == 1 ? "127.0.0.1" : "127.0.0.8");
        room->setDxIp(carrier == 1 ? "127.0.0.8" : "127.0.0.1");
    }

    std::shared_ptr<ui::AlertView> shownAlert() {
        auto window = ui::Application::sharedApplication().alertWindow();
        if (!window) return nullptr;
        for (const auto& v : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(v)) return alert;
        return nullptr;
    }

    // The text field of the password prompt on screen.
    static ui::TextField* passwordField() {
        ui::TextField* input = nullptr;
        std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& v) {
            if (auto f = std::dynamic_pointer_cast<ui::TextField>(v)) input = f.get();
            for (const auto& c : v->subviews()) find(c);
        };
        if (auto alertWindow = ui::Application::sharedApplication().alertWindow()) find(alertWindow);
        for (const auto& w : ui::Application::sharedApplication().windows()) find(w);
        return input;
    }

    // The room asks for its password, and from now on its server takes no connection: the
    // prompt's text field, the password typed. Null when no prompt shows.
    ui::TextField* promptAgainst(const peers::DroppingServer& dropping) {
        useCarrier(0);
        auto nav = showInNavigation(anchor);
        EXPECT_TRUE(peer.waitClients(1));
        feed(WM_MULTIROOM_PWDERROR);
        settle();
        drain();
        EXPECT_TRUE(anchor->entry().isShowPswAlertView());
        room->setPort(std::to_string(dropping.port()));
        ui::TextField* input = passwordField();
        if (input == nullptr) return nullptr;
        input->setText("s3cret");
        recorder->clear();
        return input;
    }

    bool showsLine(const std::string& part) {
        for (const std::string& line : publicLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // The public lines, without the panels' empty requests to write waiting lines.
    std::vector<std::string> publicLines() {
        std::vector<std::string> out;
        for (const Line& l : recorder->lines("PublicMessage"))
            if (!l.html.empty()) out.push_back(l.html);
        return out;
    }

    peers::TcpPeer peer;
    std::shared_ptr<Room> room;
    std::atomic<bool> accepting{true};
    std::atomic<size_t> unanswered{0};  // entry requests let go unanswered while not accepting
};

TEST_F(RoomLifeTest, AppearingEntersTheRoomOfTheCarrier) {
    useCarrier(1);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(peer.waitClients(1));
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
    const auto lines = publicLines();
    EXPECT_EQ(lines[0],
              kPrompt + "<font style=\"color:#7d899f;font-size:12px;\">登录成功，正在初始化房间用户列表...</font><BR>");
    EXPECT_EQ(lines[1], kPrompt +
                            "<font "
                            "style=\"color:#7d899f;font-size:12px;\">"
                            "欢迎来到Vemora！本房间禁止发布一切有关色情和暴力的内容...</font><BR>");
    EXPECT_TRUE(anchor->entry().isInRoom());
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->inRoomMasterId(), "0");
    EXPECT_FALSE(anchor->entry().netTimer());
}

TEST_F(RoomLifeTest, TheOtherCarrierUsesTheOtherAddress) {
    useCarrier(0);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(peer.waitClients(1));
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
}

TEST_F(RoomLifeTest, NoEnteredRoomStartsNoClient) {
    UserStatus::getGlobalUserStatus()->setEnterRoom(nullptr);
    EXPECT_FALSE(anchor->entry().EnterRoom(std::string()));
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_EQ(anchor->session().roomDataMutex.load(), nullptr);
}

TEST_F(RoomLifeTest, RefusalsAndKicksShowTheirAlerts) {
    struct Case {
        int code, arg0, arg1;
        const char* text;  // heap text of the report, or null
        std::string message;
        int tag;
    };
    const std::vector<Case> cases = {
        {WM_ENTERROOM_FAILED, 5, 0, nullptr, "该房间只有VIP可以进入.", 100},
        {WM_ENTERROOM_FAILED, 15, 0, nullptr, "该房间只有VIP可以进入.", 100},
        {WM_ENTERROOM_FAILED, 6, 0, nullptr, "您的帐号被列入房间黑名单，不能进入.", 100},
        {WM_ENTERROOM_FAILED, 8, 0, nullptr, "房间人数已满, 请稍后再试. 升级VIP, 可进入任意人满房间.", 100},
        {WM_ENTERROOM_FAILED, 11, 0, nullptr, "您被拒绝进入此房间.", 100},
        {WM_ENTERROOM_FAILED, 11, -1, nullptr, "您被拒绝进入此房间.", 100},
        {WM_ENTERROOM_FAILED, 11, 1, nullptr, "您被踢出房间，还差1分钟才能进入.", 100},
        {WM_ENTERROOM_FAILED, 11, 5, nullptr, "您被踢出房间，还差5分钟才能进入.", 100},
        {WM_ENTERROOM_FAILED, 16, 0, nullptr, "该房间只有大亨，主持以上级别可以进入.", 100},
        {WM_ENTERROOM_FAILED, 20, 0, nullptr, "房间人数已达上限, 请稍后再试.", 100},
        {WM_ENTERROOM_FAILED, 21, 0, nullptr, "等级不够，努力升级，2级以后自由进出高级区.", 100},
        {WM_ENTERROOM_FAILED, 22, 0, nullptr, "客户端版本太低.", 100},
        {WM_ENTERROOM_FAILED, 100, 0, nullptr, "账号密码错误.", 100},
        {WM_KICKED, 0, -1, "", "很抱歉，您被管理员请出房间,并永久拒绝进入该房间!", 100},
        {WM_KICKED, 0, 0, "刷屏", "很抱歉，您因为刷屏被管理员请出房间,并永久拒绝进入该房间!", 100},
        {WM_KICKED, 0, 59, "刷屏", "很抱歉，您因为刷屏被管理员请出房间,请59分钟后再进！", 100},
        {WM_KICKED, 0, 60, "刷屏", "很抱歉，您因为刷屏被管理员请出房间,请1小时后再进！", 100},
        {WM_KICKED, 0, 90, "刷屏", "很抱歉，您因为刷屏被管理员请出房间,请1小时30分钟后再进！", 100},
        {WM_KICKED, 0, 120, "刷屏", "很抱歉，您因为刷屏被管理员请出房间,请2小时后再进！", 100},
        {WM_EXITAPP, 0, 0, nullptr, "很抱歉，您被管理员要求退出本应用！", 110},
        {WM_EXITAPP, 0, 0, "违规", "很抱歉，您因为违规要求退出本应用！", 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        char* text = nullptr;
        if (c.text != nullptr) {
            text = new char[std::strlen(c.text) + 1];
            std::memcpy(text, c.text, std::strlen(c.text) + 1);
        }
        feed(c.code, c.arg0, c.arg1, text);
        settle();
        drain();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "系统提示");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->tag(), c.tag);
        alert->dismissWithClickedButtonIndexAnimated(0, false);
        drain();
    }
}

TEST_F(RoomLifeTest, ExitAlertEndsTheProgramThroughTheHook) {
    int status = -1;
    AnchorLeave::setExitHook([&](int s) { status = s; });
    feed(WM_EXITAPP, 0, 0);
    settle();
    drain();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->tapButtonAtIndex(0);
    EXPECT_EQ(status, 0);
}

// The room client sends the user out with a quit report next to the alert that says why. The
// quit is queued on the main thread, which may run it before the road reaches the alert: each
// report here is handled and the main loop drained before the next one arrives, so the quit
// has always run first. A screen that left on its own (step 0) still ignores such an alert.
TEST_F(RoomLifeTest, SentOutTheUserIsToldWhyWhenTheQuitRunsFirst) {
    struct Report {
        int code, arg1;
        const char* text;
    };
    struct Case {
        const char* command;
        std::vector<Report> reports;  // code 0: the screen leaves on its own
        std::string message;          // "" when no alert shows
        int tag;
    };
    const std::vector<Case> cases = {
        {"numeric kick",
         {{WM_QUI_MULTIROOM, 0, nullptr}, {WM_EXITAPP, 7, "违规"}},
         "很抱歉，您因为违规要求退出本应用！",
         110},
        {"kick",
         {{WM_QUI_MULTIROOM, 0, nullptr}, {WM_KICKED, 0, "刷屏"}},
         "很抱歉，您因为刷屏被管理员请出房间,并永久拒绝进入该房间!",
         100},
        {"kick by id",
         {{WM_KICKED, 90, "刷屏"}, {WM_QUI_MULTIROOM, 0, nullptr}},
         "很抱歉，您因为刷屏被管理员请出房间,请1小时30分钟后再进！",
         100},
        {"left before the report", {{0, 0, nullptr}, {WM_EXITAPP, 7, "违规"}}, "", 0},
        {"left before the reports", {{0, 0, nullptr}, {WM_QUI_MULTIROOM, 0, nullptr}, {WM_KICKED, 0, "刷屏"}}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        anchor = AnchorView::make();
        anchor->view();
        for (const Report& r : c.reports) {
            if (r.code == 0) {
                anchor->quitRoom();
            } else {
                char* text = nullptr;
                if (r.text != nullptr) {
                    text = new char[std::strlen(r.text) + 1];
                    std::memcpy(text, r.text, std::strlen(r.text) + 1);
                }
                feed(r.code, 0, r.arg1, text);
            }
            settle();
            drain();
        }
        EXPECT_TRUE(anchor->leave().isExitRoom());
        auto alert = shownAlert();
        if (c.message.empty()) {
            EXPECT_FALSE(alert);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->tag(), c.tag);
        alert->dismissWithClickedButtonIndexAnimated(0, false);
        drain();
    }
}

// The same with the room client itself: told to quit the program by a numeric kick, its exit
// alert reaches the road only after the quit has run (and the road's teardown of the client is
// queued ahead of it).
TEST_F(RoomLifeTest, ARoomClientSendingTheUserOutIsToldWhyWhenTheQuitRunsFirst) {
    QuitFirst quitFirst;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver("hiddenOnline", this, [&quitFirst](const platform::Notification&) {
        {
            std::lock_guard lock(quitFirst.mutex);
            quitFirst.quitRan = true;
        }
        quitFirst.cv.notify_all();
    });
    struct Release {
        RoomLifeTest* test;
        ~Release() {
            g_quitFirst = nullptr;
            platform::NotificationCenter::defaultCenter().removeObserversOf(test);
        }
    } release{this};
    g_quitFirst = &quitFirst;
    EnteredRoom room(*recorder);
    ASSERT_TRUE(room.entered());
    RoomSocket_SetCallback(&quitFirstCallback);
    room.peer().send(pr::kickNumber(9001, kMe, "", "违规"));
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_TRUE(anchor->leave().isExitRoom());
    EXPECT_EQ(shownAlert()->message(), "很抱歉，您因为违规被管理员(1000)要求退出本应用！");
    EXPECT_EQ(shownAlert()->tag(), 110);
    shownAlert()->dismissWithClickedButtonIndexAnimated(0, false);
    drain();
}

TEST_F(RoomLifeTest, OtherRefusalsShowALineAndStartTheTimer) {
    feed(WM_ENTERROOM_FAILED, 3, 0);
    settle();
    drain();
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(publicLines(), (std::vector<std::string>{kPrompt + "登录房间失败，请稍后重试...<BR>"}));
    EXPECT_TRUE(anchor->entry().netTimer() && anchor->entry().netTimer()->isValid());
}

TEST_F(RoomLifeTest, LoggedInElsewhereOnlyToastsAtEachTick) {
    platform::LogCapture log;
    feed(WM_ENTERROOM_FAILED, 10, 0);
    settle();
    drain();
    EXPECT_TRUE(anchor->entry().isLoginInOtherPlace());
    ASSERT_EQ(publicLines().size(), 1u);
    EXPECT_NE(publicLines()[0].find("您的帐号在另一地点重复登录"), std::string::npos);
    anchor->entry().setTimer();
    advance(10);
    advance(10);
    settle();
    EXPECT_EQ(log.count("reConnect"), 0u);
    EXPECT_EQ(peer.clientCount(), 0u);
}

TEST_F(RoomLifeTest, TagHundredWithAHungUpRoomAsksTheHallToLeaveIt) {
    auto nav = showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewControllerAnimated(anchor, false);
    bool quitHungUp = false;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver("QuitMyHangUpRoom", this, [&](const platform::Notification&) { quitHungUp = true; });
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(AnchorView::make());
    auto alert =
        ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("系统提示", "x", anchor, "确定");
    alert->setTag(100);
    anchor->alertViewClickedButtonAtIndex(*alert, 0);
    EXPECT_TRUE(quitHungUp);
    EXPECT_EQ(nav->topViewController(), anchor);
    EXPECT_FALSE(anchor->leave().isExitRoom());

    UserStatus::getGlobalUserStatus()->setHangupAnchorView(nullptr);
    anchor->alertViewClickedButtonAtIndex(*alert, 0);
    EXPECT_TRUE(anchor->leave().isExitRoom());
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("hasOutRoom"));
    EXPECT_NE(nav->topViewController(), anchor);
    center.removeObserversOf(this);
}

TEST_F(RoomLifeTest, ALostConnectionReconnectsEveryTenSeconds) {
    useCarrier(0);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
    recorder->clear();
    accepting = false;
    peer.close();
    ASSERT_TRUE(recorder->waitFor([](const std::vector<Line>& lines, const std::vector<int>&) {
        for (const Line& l : lines)
            if (l.html.find("与服务器断开连接...") != std::string::npos) return true;
        return false;
    }));
    ASSERT_TRUE(runUntil([&] { return anchor->entry().netTimer() != nullptr; }));  // queued after the line
    // Each tick is one attempt (the peer takes the connection but answers no entry). An attempt
    // is over once its entry request went unanswered: one that came only after the peer took
    // entries again would enter the room, stopping the timer before the last tick.
    for (size_t clients = 2; clients <= 3; ++clients) {
        advance(10);
        ASSERT_TRUE(peer.waitClients(clients));
        ASSERT_TRUE(runUntil([&] { return unanswered == clients - 1 && !anchor->entry().isReconnecting(); }));
    }
    accepting = true;
    advance(10);
    ASSERT_TRUE(peer.waitClients(4));
    ASSERT_TRUE(runUntil([&] { return anchor->entry().isInRoom() && !anchor->entry().netTimer(); }));
}

TEST_F(RoomLifeTest, AFailedReconnectionShowsItsLineAndKeepsTheTimer) {
    useCarrier(0);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
    // From now on nothing listens at the room's address.
    peers::RefusingPort dead;
    room->setPort(std::to_string(dead.port()));
    recorder->clear();
    peer.close();
    const auto failures = [this] {
        size_t n = 0;
        for (const std::string& line : publicLines())
            n += line.find("连接服务器失败，稍后重试...") != std::string::npos;
        return n;
    };
    ASSERT_TRUE(runUntil([&] { return anchor->entry().netTimer() != nullptr; }));
    for (size_t attempt = 1; attempt <= 2; ++attempt) {
        advance(10);
        ASSERT_TRUE(runUntil([&] {
            settle();
            return failures() == attempt && !anchor->entry().isReconnecting();
        }));
        EXPECT_TRUE(anchor->entry().netTimer() && anchor->entry().netTimer()->isValid());
    }
}

TEST_F(RoomLifeTest, ReconnectionsArrivingTogetherRunOneAtATime) {
    useCarrier(0);
    platform::LogCapture log;
    for (int i = 0; i < 5; ++i) {
        anchor->entry().reconnectRoomServer();
        feed(WM_RECONNECT);
    }
    settle();
    ASSERT_TRUE(peer.waitClients(1));
    // Skipped requests leave no second set-up running beside the first.
    EXPECT_LE(peer.clientCount(), 10u);
    EXPECT_GE(log.count("reconnection running: skipped"), 1u);
}

TEST_F(RoomLifeTest, PasswordPrompt) {
    useCarrier(0);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(peer.waitClients(1));
    platform::LogCapture log;
    feed(WM_MULTIROOM_PWDERROR);
    settle();
    drain();
    ASSERT_TRUE(anchor->entry().isShowPswAlertView());
    EXPECT_TRUE(anchor->layout().isInRightView());
    // The field: 15 characters at most, deleting at 15 works.
    platform::ui::TextField* input = passwordField();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(
        anchor->entry().textFieldShouldChangeCharactersInRangeReplacementString(*input, {0, 0}, "123456789012345"));
    input->setText("123456789012345");
    EXPECT_FALSE(anchor->entry().textFieldShouldChangeCharactersInRangeReplacementString(*input, {15, 0}, "6"));
    EXPECT_TRUE(anchor->entry().textFieldShouldChangeCharactersInRangeReplacementString(*input, {14, 1}, ""));
    EXPECT_TRUE(anchor->entry().textFieldShouldChangeCharactersInRangeReplacementString(*input, {14, 1}, "x"));
    input->setText("s3cret");
    anchor->entry().textFieldShouldReturn(*input);  // the Done key: the left button
    ASSERT_TRUE(peer.waitClients(2));
    EXPECT_FALSE(anchor->entry().isShowPswAlertView());
    EXPECT_FALSE(anchor->layout().isInRightView());
    EXPECT_EQ(log.count("s3cret"), 0u);
}

// The prompt's 确定 connects on the connect queue: against a server that takes no connection
// the main thread enters no connect, and the failure comes back as its line and the reconnect
// timer.
TEST_F(RoomLifeTest, ThePasswordPromptConnectsOffTheMainThread) {
    peers::DroppingServer dropping;
    ASSERT_NE(dropping.port(), 0);
    ui::TextField* input = promptAgainst(dropping);
    ASSERT_NE(input, nullptr);
    platform::NetworkWaitWatch waits;
    anchor->entry().textFieldShouldReturn(*input);  // the Done key: the left button
    drain();
    EXPECT_FALSE(showsLine("连接服务器失败，重新连接..."));
    EXPECT_FALSE(anchor->entry().netTimer());
    dropping.close();  // the pending attempt now fails
    ASSERT_TRUE(runUntil([&] { return showsLine("连接服务器失败，重新连接...") && anchor->entry().netTimer(); }));
    EXPECT_EQ(waits.onMainThread(), std::vector<std::string>{});
}

// Leaving while that connection is pending neither waits for it on the main thread (the attempt
// is still under way when leaving returns: only the server's refusal or the connect's ten
// seconds end it) nor leaves a client, a line or a timer behind once the attempt has ended.
TEST_F(RoomLifeTest, LeavingWhileAConnectionIsPendingReturnsAtOnce) {
    peers::DroppingServer dropping;
    ASSERT_NE(dropping.port(), 0);
    ui::TextField* input = promptAgainst(dropping);
    ASSERT_NE(input, nullptr);
    platform::LogCapture attempt;
    anchor->entry().textFieldShouldReturn(*input);
    ASSERT_TRUE(attempt.waitFor("here.........................", testsupport::kWaitBound));  // connecting
    platform::NetworkWaitWatch waits;
    anchor->quitRoom();
    EXPECT_EQ(attempt.count("EnterRoomReturn"), 0u);
    EXPECT_EQ(waits.onMainThread(), std::vector<std::string>{});
    dropping.close();
    settle();  // the teardown waited for the attempt, off the main thread
    g_RoomConnectQueue.waitUntilAllOperationsAreFinished();
    drain();
    EXPECT_EQ(attempt.count("EnterRoomReturn fail!!!"), 1u);
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_EQ(anchor->session().roomDataMutex.load(), nullptr);
    EXPECT_FALSE(showsLine("连接服务器失败"));
    EXPECT_FALSE(anchor->entry().netTimer());
}

TEST_F(RoomLifeTest, QuitRoomLeavesNothingBehind) {
    useCarrier(0);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
    bool hidden = false;
    platform::NotificationCenter::defaultCenter().addObserver("hiddenOnline", this,
                                                              [&](const platform::Notification&) { hidden = true; });
    for (int i = 0; i < 50; ++i)
        peer.send(pr::chatLine(3, "", "", pr::logXml({{"Fr", pr::base64Gbk("张三")}, {"CF", "2002"}, {"Tx", "刷屏"}})));
    anchor->quitRoom();
    // From here on no handler shows a line; the road ends the client behind the reports
    // already queued. quitRoom does not wait for the road, so the one handler that may be
    // inside a report at this moment still shows its line; none of the dozens queued does.
    const size_t lines = recorder->lines("PublicMessage").size();
    settle();
    EXPECT_LE(recorder->lines("PublicMessage").size(), lines + 1);
    EXPECT_TRUE(peer.waitClosed());
    EXPECT_TRUE(hidden);
    EXPECT_EQ(g_AnchorIDList[0], -1);
    EXPECT_EQ(g_AnchorIDList[2], -1);
    EXPECT_EQ(anchor->session().roomDataMutex.load(), nullptr);
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->roomUserCount(UserStatus::RoomUserMap::OnlineUsers), 0u);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->enterRoom());
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

TEST_F(RoomLifeTest, TheApplicationTerminatingLeavesTheRoom) {
    useCarrier(0);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
    platform::ui::Application::sharedApplication().terminate();
    platform::LogCapture log;
    settle();
    EXPECT_TRUE(anchor->leave().isExitRoom());
    EXPECT_EQ(log.count("SocketMessage"), 0u);
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->enterRoom());
    // A screen already out of its room is left alone.
    platform::ui::Application::sharedApplication().terminate();
    EXPECT_TRUE(anchor->leave().isExitRoom());
}

// The state of a stay belongs to its screen: the next room's screen starts from a clean
// session, whatever the last one left behind, while a step of the last one still queued on the
// road finds its own.
TEST_F(RoomLifeTest, ARoomEnteredAfterLeavingTheFirstStartsFromACleanSession) {
    useCarrier(0);
    std::shared_ptr<RoomSession> first = RoomSession::current();
    ASSERT_EQ(first.get(), &anchor->session());
    std::weak_ptr<CMutex> firstLock;
    {
        auto nav = showInNavigation(anchor);
        ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
        ASSERT_TRUE(runUntil([&] { return first->roomInfo.load() != nullptr; }));
        EXPECT_EQ(first->chatMark.load(), 1);
        firstLock = first->roomDataMutex.load();
        EXPECT_FALSE(firstLock.expired());
        first->usersFindMe = {true, 3};
        first->adminsFindMe = {true, 1};
        first->micSpeaking[1] = true;
        first->interruptionPending = true;
        anchor->quitRoom();
        anchor.reset();  // the road's teardown still holds the first session
        settle();
        drain();
    }
    EXPECT_EQ(first->roomInfo.load(), nullptr);
    EXPECT_EQ(first->roomDataMutex.load(), nullptr);
    // Its room client gone, nothing holds the first room's data lock any more.
    EXPECT_TRUE(runUntil([&] { return firstLock.expired(); }));

    UserStatus::getGlobalUserStatus()->setEnterRoom(room);
    anchor = AnchorView::make();
    RoomSession& second = anchor->session();
    EXPECT_NE(&second, first.get());
    EXPECT_EQ(RoomSession::current().get(), &second);
    EXPECT_EQ(second.chatMark.load(), 0);
    EXPECT_FALSE(second.usersFindMe.found);
    EXPECT_FALSE(second.adminsFindMe.found);
    EXPECT_EQ(second.roomInfo.load(), nullptr);
    EXPECT_EQ(second.roomDataMutex.load(), nullptr);
    EXPECT_FALSE(second.micSpeaking[1]);
    EXPECT_FALSE(second.interruptionPending);
    anchor->view();
    anchor->chatLines().setM_bShowPubChat(true);
    auto nav = showInNavigation(anchor);
    ASSERT_TRUE(peer.waitClients(2));
    ASSERT_TRUE(runUntil([&] { return second.roomInfo.load() != nullptr; }));
    EXPECT_EQ(second.chatMark.load(), 1);
    EXPECT_NE(second.roomDataMutex.load(), nullptr);
    EXPECT_FALSE(second.usersFindMe.found);
}

TEST_F(RoomLifeTest, ExitHangupRoomWithoutAMediaModule) {
    bool unhangup = false;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver("anchor.user.unhangup", this, [&](const platform::Notification&) { unhangup = true; });
    const size_t before = center.observerCount();
    anchor->ExitHangupRoom();
    EXPECT_TRUE(unhangup);
    EXPECT_LT(center.observerCount(), before);
    recorder->clear();
    feed(WM_NOTIFY_SYSINFO);
    settle();  // the road tears the room down behind what it was handling
    EXPECT_EQ(g_AnchorIDList[1], -1);
    EXPECT_TRUE(recorder->lines("PublicMessage").empty());
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("hasOutRoom"));
    center.removeObserversOf(this);
}

TEST_F(RoomLifeTest, HangUpKeepsLinesFlowingAndUnhangupSendsTypeZero) {
    useCarrier(0);
    auto nav = showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewControllerAnimated(anchor, false);
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 2));
    anchor->leave().backAction();
    drain();
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->hangupAnchorView(), anchor);
    EXPECT_NE(nav->topViewController(), anchor);
    recorder->clear();
    peer.send(pr::chatLine(3, "", "", pr::logXml({{"Fr", pr::base64Gbk("张三")}, {"CF", "2002"}, {"Tx", "还在"}})));
    ASSERT_TRUE(recorder->waitLines("PublicMessage", 1));
    anchor->leave().unHangup();
    drain();
    ASSERT_TRUE(peer.waitCommand(ROOM_CMD_HANGUP));
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->hangupAnchorView());
}

TEST_F(RoomLifeTest, BackInReviewModeQuits) {
    auto nav = showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewControllerAnimated(anchor, false);
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    anchor->leave().backAction();
    EXPECT_TRUE(anchor->leave().isExitRoom());
    EXPECT_NE(nav->topViewController(), anchor);
}

}  // namespace

namespace {

// The right-hand slide over the side-menu container.
TEST_F(RoomLifeTest, SlidingAsideToTheOnlineUsers) {
    auto nav = ui::NavigationController::initWithRootViewController(anchor);
    auto menu = ui::SideMenuController::initWithRootViewController(nav);
    show(menu);
    auto app = AppDelegate::make();
    app->setMenuController(menu);
    ui::Application::sharedApplication().setDelegate(app);
    int shown = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver("showOnline", this, [&](const platform::Notification&) { ++shown; });

    auto touch = std::make_shared<ui::Touch>(1, window, window, ui::Point{200, 300}, 1);
    anchor->touchesBegan({touch});
    touch->update(ui::TouchPhase::Moved, ui::Point{190, 300});
    anchor->touchesMoved({touch});
    touch->update(ui::TouchPhase::Moved, ui::Point{195, 300});
    anchor->touchesMoved({touch});
    EXPECT_EQ(shown, 2);  // every leftward move
    touch->update(ui::TouchPhase::Moved, ui::Point{260, 300});
    anchor->touchesMoved({touch});
    EXPECT_EQ(shown, 2);  // a move to the right posts nothing

    ui::Rect frame = menu->view()->frame();
    frame.origin.x = -100;
    menu->view()->setFrame(frame);
    anchor->touchesEnded({touch});
    advance(1);
    EXPECT_EQ(menu->view()->frame().origin.x, -100);
    EXPECT_FALSE(anchor->layout().isInRightView());

    frame.origin.x = -100.5;
    menu->view()->setFrame(frame);
    anchor->touchesEnded({touch});
    advance(1);
    EXPECT_EQ(menu->view()->frame().origin.x, -270);
    EXPECT_TRUE(anchor->layout().isInRightView());
    auto catcher = std::dynamic_pointer_cast<ui::Control>(window->viewWithTag(10086));
    ASSERT_TRUE(catcher);
    // The keyboard moves nothing while the online users show.
    anchor->layout().keyboardWillShown(platform::Notification{});
    catcher->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    advance(1);
    EXPECT_EQ(menu->view()->frame().origin.x, 0);
    EXPECT_FALSE(anchor->layout().isInRightView());
    EXPECT_FALSE(window->viewWithTag(10086));
    center.removeObserversOf(this);
    ui::Application::sharedApplication().setDelegate(nullptr);
}

}  // namespace

namespace {

// The debate screen until it is built: records the calls the room screen makes.
class DebateStandIn : public ui::ViewController, public IBriskoChatsController {
public:
    void setDelegate(std::weak_ptr<BriskoChatsControllerDelegate> d) override { delegate = std::move(d); }
    void setVFrame(const ui::Rect&) override {}
    void setTimestamp(double) override {}
    double timestamp() const override { return 0; }
    void setBriRoomInfo(std::shared_ptr<BriskoRoomInfo>) override {}
    const std::shared_ptr<BriskoRoomInfo>& briRoomInfo() const override { return info; }
    void setMasterID(int64_t) override {}
    int64_t masterID() const override { return 0; }
    void briskoWillStart() override {}
    void briskoDidStart() override {}
    void briskoWillEnd() override {}
    void briskoDidFinish() override {}
    void closeBrisko() override {}
    void setIsLoginInOtherPlace(bool e) override { elsewhere = e; }
    void roomWillDisappear() override { ++disappearances; }
    void addNewBriskoMsg(std::shared_ptr<BriskoChatMessage>) override {}
    void startAddBriskoMsg(std::shared_ptr<BriskoChatMessage>) override {}
    void didEndAddBriskoMsg() override {}
    void reloadBriskoData() override {}
    void updateBriskoTableWithDic(const platform::Value&) override {}
    void updateEndVotePrizes(const platform::Value&) override {}
    void uploadBriskoPhotoHeightWidth(std::shared_ptr<ui::Image>, int, int) override {}
    void updataBeginLeftTime() override {}
    bool isSendIng() const override { return sending; }
    void setIsSendIng(bool s) override { sending = s; }
    const MessageList& wholeChatArray() const override { return messages; }
    const MessageList& myChatArray() const override { return messages; }

    std::shared_ptr<BriskoRoomInfo> info;
    MessageList messages;
    std::weak_ptr<BriskoChatsControllerDelegate> delegate;
    bool sending = false;
    bool elsewhere = false;
    int disappearances = 0;
};

TEST_F(RoomLifeTest, TheDebateScreenIsMadeByNameAndHoldsTheBackButton) {
    auto debate = std::make_shared<DebateStandIn>();
    ScreenRegistry::registerViewController("BriskoChatsController", [debate] { return debate; });
    auto screen = AnchorView::make();
    auto nav = showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewControllerAnimated(screen, false);
    EXPECT_EQ(screen->briskoChatController(), debate);
    EXPECT_EQ(debate->delegate.lock().get(), &screen->debateBridge());
    debate->sending = true;
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    screen->leave().backAction();
    EXPECT_FALSE(screen->leave().isExitRoom());
    EXPECT_EQ(nav->topViewController(), screen);
    // Logged in elsewhere (the answer, on the road's worker): the debate screen stops its own
    // requests too.
    g_RoomEventQueue.addOperation([&] { screen->entry().enterRoomFailedParam(10, 0); });
    g_RoomEventQueue.waitUntilAllOperationsAreFinished();
    drain();
    EXPECT_TRUE(debate->elsewhere);
    screen->leave().setIsExitRoom(true);
}

}  // namespace

namespace {

// The room leaving display while the online users show, or while they still slide in: the
// side-menu container is back at 0 at once, no touch catcher is left over the window (nor laid
// later by the slide's end), and the debate screen is told to put back its own user list.
TEST_F(RoomLifeTest, LeavingTheRoomPutsTheHomeContainerBack) {
    auto debate = std::make_shared<DebateStandIn>();
    ScreenRegistry::registerViewController("BriskoChatsController", [debate] { return debate; });
    auto app = AppDelegate::make();
    ui::Application::sharedApplication().setDelegate(app);
    int hidden = 0;  // the lists that placed the online users hide them on "hiddenOnline"
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver("hiddenOnline", this, [&](const platform::Notification&) { ++hidden; });
    const struct {
        bool review;  // the back button quits the room in review mode, else hangs it up
        double slid;  // seconds between the slide's start and the leaving
    } cases[] = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
    for (const auto& c : cases) {
        auto screen = AnchorView::make();
        auto nav = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
        auto menu = ui::SideMenuController::initWithRootViewController(nav);
        show(menu);
        app->setMenuController(menu);
        nav->pushViewControllerAnimated(screen, false);
        drain();
        UserStatus::getGlobalUserStatus()->setIsCheck(c.review);
        const int told = debate->disappearances;
        const int hiddenBefore = hidden;

        screen->layout().moveToLeftSide();
        EXPECT_EQ(menu->view()->frame().origin.x, -270);
        advance(c.slid);
        drain();
        screen->leave().backAction();
        drain();
        EXPECT_NE(nav->topViewController(), screen) << c.review << " " << c.slid;
        EXPECT_EQ(menu->view()->frame().origin.x, 0) << c.review << " " << c.slid;
        EXPECT_GT(debate->disappearances, told);
        EXPECT_GT(hidden, hiddenBefore);
        advance(1);
        drain();
        EXPECT_FALSE(window->viewWithTag(10086)) << c.review << " " << c.slid;
        EXPECT_FALSE(screen->layout().isInRightView());
        UserStatus::getGlobalUserStatus()->setHangupAnchorView(nullptr);
        screen->leave().setIsExitRoom(true);
    }
    UserStatus::getGlobalUserStatus()->setIsCheck(false);
    center.removeObserversOf(this);
    ui::Application::sharedApplication().setDelegate(nullptr);
}

}  // namespace
