// The conversation list against the real store and a loopback offline peer.

#include "offmsg/list/OffMsgViewController.h"

#include "core/login/OffChatSocketManager.h"
#include "core/models/BriskoChatMessage.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/chat/OffChatViewController.h"
#include "offmsg/list/RegToolBarVC.h"
#include "offmsg/views/OffChatFaicalView.h"
#include "peers/base/DroppingServer.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenTestSupport.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/login/LoginViewController.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "shell/views/TopCustomView.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform::ui;
using platform::Value;

namespace {

constexpr int64_t kUser = 10086;

struct OffMsgListTest : ScreenTest {
    OffChatSocketManager& manager = OffChatSocketManager::shareManager();
    peers::TcpPeer offline;
    std::vector<std::string> unread;  // "offchat.new.message" counts, in order
    std::vector<std::shared_ptr<OffMsgViewController>> screens;

    void SetUp() override {
        // The program's cases share one data root: each starts without conversations.
        PDataBase store;
        store.open();
        store.deleteAllOffListByUid(kUser);
        store.deleteAllMessageByUID(kUser);
        store.close();
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);
        manager.setCurrentUID(-1);
        platform::NotificationCenter::defaultCenter().addObserver(
            "offchat.new.message", this,
            [this](const platform::Notification& n) { unread.push_back(n.userInfo["UnReadcount"].stringValue()); });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        window.reset();
        screens.clear();
        manager.waitUntilStepsDone();
        manager.disConnect();
        manager.waitUntilEventsHandled();
        drain();
        manager.stopTimers();
        platform::Reachability::shared().clearStatus();
    }

    void signIn(bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid(std::to_string(kUser));
        status->setUsername("me");
    }
    static void setRegistration(int value, int setting = 0) {
        PDataBase store;
        store.open();
        store.insertOffMsgRegisterIsRegisterIsSetting(kUser, value, setting);
    }
    static void addRow(int64_t partner, int unreadCount, const std::string& time, int room = 0) {
        PDataBase store;
        store.open();
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                kUser, partner, 1, unreadCount, "hi " + std::to_string(partner), time, room, "",
                "p" + std::to_string(partner));
    }
    std::shared_ptr<OffMsgViewController> open() {
        auto screen = OffMsgViewController::make();
        screens.push_back(screen);
        showInNavigation(screen);
        return screen;
    }
    // Waits for the background connect of the working state and the main-queue step after it.
    void waitChannel() {
        ASSERT_TRUE(offline.waitCommand(peers::offchat::kLogin));
        ASSERT_TRUE(runUntil([&] { return manager.sockState() == std::optional<std::string>("connected"); }));
        manager.waitUntilEventsHandled();
        drain();
    }
    static std::vector<int64_t> partners(const OffMsgViewController& screen) {
        std::vector<int64_t> ids;
        for (const auto& row : screen.listArray()) ids.push_back(row->fromUid);
        return ids;
    }
    static std::string payloadText(const peers::Frame& frame) {
        return std::string(frame.payload.begin(), frame.payload.end());
    }
};

std::vector<std::shared_ptr<OffMsgListItem>> rowsOf(std::initializer_list<std::pair<int64_t, int>> keys) {
    std::vector<std::shared_ptr<OffMsgListItem>> rows;
    for (auto [partner, room] : keys) {
        auto row = std::make_shared<OffMsgListItem>();
        row->fromUid = partner;
        row->roomid = room;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(OffMsgStatusQuery, JoinsEntriesAndCutsAtEntryBoundaries) {
    EXPECT_EQ(OffMsgViewController::statusQueries(rowsOf({{12345, 678}, {9, 0}})),
              std::vector<std::string>{"1_12345_678 1_9_0 "});
    std::vector<std::shared_ptr<OffMsgListItem>> many;
    std::string whole;
    for (int i = 0; i < 120; ++i) {
        auto row = rowsOf({{1000000 + i, 80000 + i}}).front();
        whole += OffMsgViewController::buddyKey(*row) + " ";
        many.push_back(row);
    }
    const auto queries = OffMsgViewController::statusQueries(many);
    ASSERT_GT(queries.size(), 1u);
    std::string joined;
    for (const auto& query : queries) {
        EXPECT_LE(query.size(), OffMsgViewController::kStatusQueryLimit);
        EXPECT_EQ(query.back(), ' ');  // whole entries only
        joined += query;
    }
    EXPECT_EQ(joined, whole);
}

TEST_F(OffMsgListTest, SwitchedOffShowsTheSwitchOnButtonAtEveryAppearance) {
    signIn();
    setRegistration(0);
    auto screen = open();
    ASSERT_TRUE(screen->openOffmsgBtn());
    EXPECT_FALSE(screen->openOffmsgBtn()->isHidden());
    EXPECT_TRUE(screen->offMsgTableView()->isHidden());
    EXPECT_TRUE(screen->loginToolView()->isHidden());
    EXPECT_FALSE(screen->notiImageView()->isHidden());
    EXPECT_FALSE(manager.isConnected());

    // Switched on, then undone: the button comes back at the next appearance.
    screen->openOffmsgBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(screen->openOffmsgBtn()->isHidden());
    EXPECT_TRUE(screen->bOpenRevOffMsg());
    waitChannel();
    setRegistration(0);
    screen->viewWillAppear(false);
    EXPECT_FALSE(screen->openOffmsgBtn()->isHidden());
    manager.waitUntilStepsDone();
    EXPECT_FALSE(manager.isConnected());
}

// Switched off while the channel's connect still waits for the server: the screen hands its
// disconnect to the manager's queue and goes on. The connect ends (refused) only after the
// screen is shown, and the channel is down after it.
TEST_F(OffMsgListTest, SwitchedOffWhileConnectingDoesNotWaitForTheConnect) {
    peers::DroppingServer dropping;
    ASSERT_NE(dropping.port(), 0);
    OffChatSocketManager::setServerAddress(dropping.host(), dropping.port());
    signIn();
    setRegistration(1);
    platform::LogCapture log;
    auto screen = open();
    ASSERT_TRUE(log.waitFor("g_pOffChatSocket != NULL", testsupport::kWaitBound));  // connecting
    setRegistration(0);
    screen->viewWillAppear(false);
    EXPECT_FALSE(screen->openOffmsgBtn()->isHidden());
    EXPECT_EQ(log.count("OffChatSocketManager connectToServer failed"), 0u);
    dropping.close();
    manager.waitUntilStepsDone();
    EXPECT_EQ(log.count("OffChatSocketManager connectToServer failed"), 1u);
    EXPECT_FALSE(manager.isConnected());
    EXPECT_EQ(manager.sockState(), std::optional<std::string>("connectedlost"));
}

TEST_F(OffMsgListTest, GuestSeesTheLoginBarAndLoginSwitchesOn) {
    signIn(true);
    setRegistration(1);
    auto screen = open();
    EXPECT_FALSE(screen->loginToolView()->isHidden());
    EXPECT_TRUE(screen->offMsgTableView()->isHidden());
    EXPECT_FALSE(screen->bOpenRevOffMsg());
    EXPECT_EQ(screen->statusTimer(), nullptr);

    screen->showRegLoginView();
    auto login = std::dynamic_pointer_cast<LoginViewController>(screen->navigationController()->topViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isFromAccountView());

    setRegistration(0);
    signIn(false);
    screen->loginSuccess();
    PDataBase store;
    store.open();
    EXPECT_EQ(store.getIsRegisterByUid(kUser), 1);
    waitChannel();
    EXPECT_GE(offline.commandCount(peers::offchat::kRegister), 1u);
}

TEST_F(OffMsgListTest, WorkingStateLoadsRowsNewestFirstAndPollsStatus) {
    signIn();
    setRegistration(1);
    addRow(11, 1, "2026-01-01 10:00:00");
    addRow(22, 0, "2026-01-01 12:00:00");
    addRow(33, 2, "2026-01-01 11:00:00");
    auto screen = open();
    EXPECT_EQ(partners(*screen), (std::vector<int64_t>{22, 33, 11}));
    EXPECT_EQ(screen->allVoiceBtnArray().size(), 3u);
    ASSERT_FALSE(unread.empty());
    EXPECT_EQ(unread.front(), "3");
    waitChannel();
    EXPECT_GE(offline.commandCount(peers::offchat::kRegister), 1u);
    auto query = offline.waitCommand(peers::offchat::kStatus);
    ASSERT_TRUE(query);
    EXPECT_NE(payloadText(*query).find("1_22_0 1_33_0 1_11_0 "), std::string::npos);
    const size_t before = offline.commandCount(peers::offchat::kStatus);
    advance(60.0);
    EXPECT_TRUE(offline.waitCommand(peers::offchat::kStatus, peers::kDefaultWait, before));
}

TEST_F(OffMsgListTest, ArrivalsMoveOrAddTheTopRow) {
    signIn();
    setRegistration(1, 1);
    addRow(11, 0, "2026-01-01 12:00:00");
    addRow(22, 0, "2026-01-01 11:00:00");
    addRow(33, 2, "2026-01-01 10:00:00");
    auto screen = open();
    waitChannel();

    auto post = [](const char* name, BriskoChatMessage message) {
        std::thread poster([&] {
            platform::NotificationCenter::defaultCenter().post(
                name, std::any(),
                Value::dictionary({{"object", Value::object(std::make_shared<BriskoChatMessage>(message))}}));
        });
        poster.join();
    };
    BriskoChatMessage fromThird;
    fromThird.fromId = 33;
    fromThird.msgType = 2;
    fromThird.messageContent = "new";
    fromThird.date = "2026-01-01 13:00:00";
    post("DISPLAY_OFFCHAT_MESSAGE", fromThird);
    ASSERT_TRUE(runUntil([&] { return screen->listArray().front()->fromUid == 33; }));
    EXPECT_EQ(partners(*screen), (std::vector<int64_t>{33, 11, 22}));
    EXPECT_EQ(screen->listArray().front()->unReadCount, 3);
    EXPECT_EQ(screen->listArray().front()->content, "new");

    struct Case {
        const char* name;
        int64_t partner;
        int state;
    };
    for (const Case& c : {Case{"DISPLAY_NEWCHAT_MESSAGE", 44, 1}, Case{"DISPLAY_OFFCHAT_MESSAGE", 55, 0}}) {
        BriskoChatMessage fresh;
        fresh.fromId = static_cast<int32_t>(c.partner);
        fresh.msgType = 2;
        fresh.messageContent = "hello";
        post(c.name, fresh);
        ASSERT_TRUE(runUntil([&] { return screen->listArray().front()->fromUid == c.partner; })) << c.name;
        EXPECT_EQ(screen->listArray().front()->unReadCount, 1) << c.name;
        EXPECT_EQ(screen->listArray().front()->state, c.state) << c.name;
    }
    EXPECT_EQ(screen->listArray().size(), screen->allVoiceBtnArray().size());
}

TEST_F(OffMsgListTest, SystemNoticeIsStoredOnce) {
    signIn();
    setRegistration(1, 1);
    auto screen = open();
    waitChannel();
    BriskoChatMessage notice;
    notice.fromId = 0;
    notice.msgType = 2;
    notice.roomName = "系统消息";
    notice.messageContent = "notice";
    notice.date = "2026-01-01 13:00:00";
    screen->reloadUIWithMessageStatus(notice, false);
    PDataBase store;
    store.open();
    EXPECT_EQ(store.getChatMessageListByUidFromUid(kUser, 0).size(), 1u);
}

TEST_F(OffMsgListTest, StatusReplyWithoutAKeyMarksTheRowOffline) {
    signIn();
    setRegistration(1, 1);
    addRow(12345, 0, "2026-01-01 12:00:00", 678);
    addRow(9, 0, "2026-01-01 11:00:00", 0);
    auto screen = open();
    waitChannel();
    Value reply;
    reply.set("1_12345_678", Value("1"));
    reply.set("1_9_0", Value("1"));
    screen->reloadUIWithUserStatus(reply);
    EXPECT_EQ(screen->listArray()[1]->state, 1);
    Value partial;
    partial.set("1_12345_678", Value("1"));
    std::thread poster(
        [&] { platform::NotificationCenter::defaultCenter().post("UPDETA_OFFLISTUSERS_STATUS", partial); });
    poster.join();
    ASSERT_TRUE(runUntil([&] { return screen->listArray()[1]->state == 0; }));
    EXPECT_EQ(screen->listArray()[0]->state, 1);
}

TEST_F(OffMsgListTest, OpeningARowPostsTheRestOfTheUnread) {
    signIn();
    setRegistration(1, 1);
    addRow(11, 4, "2026-01-01 12:00:00");
    addRow(22, 6, "2026-01-01 11:00:00");
    addRow(0, 0, "2026-01-01 10:00:00");
    auto screen = open();
    waitChannel();
    unread.clear();
    screen->tableViewDidSelectRowAtIndexPath(*screen->offMsgTableView(), IndexPath::indexPathForRowInSection(0, 0));
    EXPECT_EQ(screen->currentUID(), 11);
    ASSERT_FALSE(unread.empty());
    EXPECT_EQ(unread.back(), "6");
    auto nav = screen->navigationController();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto chat = std::dynamic_pointer_cast<OffChatViewController>(nav->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->buddy(), screen->listArray().front());
    EXPECT_EQ(chat->buddy()->fromUid, 11);
    ASSERT_TRUE(runUntil([&] { return chat->historyLoaded(); }));  // its worker read is over
    // A row past the end is ignored.
    screen->tableViewDidSelectRowAtIndexPath(*screen->offMsgTableView(), IndexPath::indexPathForRowInSection(9, 0));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // The system conversation opens the notice form of the chat screen.
    nav->popViewControllerAnimated(false);
    screen->tableViewDidSelectRowAtIndexPath(*screen->offMsgTableView(), IndexPath::indexPathForRowInSection(2, 0));
    auto notices = std::dynamic_pointer_cast<OffChatViewController>(nav->topViewController());
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->buddy()->fromUid, 0);
    ASSERT_TRUE(runUntil([&] { return notices->historyLoaded(); }));
    EXPECT_EQ(screen->currentUID(), 0);
}

TEST_F(OffMsgListTest, DeletingTheLastRowShowsTheEmptyPicture) {
    signIn();
    setRegistration(1, 1);
    addRow(0, 1, "2026-01-01 12:00:00");
    {
        PDataBase store;
        store.open();
        store.insertScratchFlagSetScratchState(5, 1);
    }
    auto screen = open();
    waitChannel();
    EXPECT_TRUE(screen->notiImageView()->isHidden());
    screen->deleteRowAt(0);
    EXPECT_TRUE(screen->listArray().empty());
    EXPECT_FALSE(screen->notiImageView()->isHidden());
    PDataBase store;
    store.open();
    EXPECT_TRUE(store.getoffMsgListByUid(kUser).empty());
    EXPECT_NE(store.getScratchType(5), 1);  // the system conversation takes its scratch marks along
}

TEST_F(OffMsgListTest, ForegroundReconnectsOffTheMainThread) {
    signIn();
    setRegistration(1, 1);
    addRow(11, 0, "2026-01-01 12:00:00");
    auto screen = open();
    waitChannel();
    manager.disConnect();
    manager.waitUntilEventsHandled();
    drain();
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> connectingOnMain{0}, connectingElsewhere{0};
    const auto token = manager.addSockStateObserver([&](const auto&, const auto& now) {
        if (now != std::optional<std::string>("connecting")) return;
        (std::this_thread::get_id() == mainThread ? connectingOnMain : connectingElsewhere)++;
    });
    const size_t logins = offline.commandCount(peers::offchat::kLogin);
    const size_t queries = offline.commandCount(peers::offchat::kStatus);
    platform::NotificationCenter::defaultCenter().post("enterForeground");
    drain();
    ASSERT_TRUE(offline.waitCommand(peers::offchat::kLogin, peers::kDefaultWait, logins));
    EXPECT_TRUE(runUntil([&] { return screen->view()->viewWithTag(111110) == nullptr; }));
    advance(1.0);
    EXPECT_TRUE(offline.waitCommand(peers::offchat::kStatus, peers::kDefaultWait, queries));
    manager.removeSockStateObserver(token);
    EXPECT_EQ(connectingOnMain.load(), 0);
    EXPECT_EQ(connectingElsewhere.load(), 1);
}

TEST_F(OffMsgListTest, CloseButtonFollowsTheUnreadSum) {
    struct Case {
        int first;
        int second;
        bool shown;
    };
    for (const Case& c : {Case{2, 1, true}, Case{1, 1, false}}) {
        SCOPED_TRACE(c.first + c.second);
        signIn();
        setRegistration(1, 0);
        {
            PDataBase store;
            store.open();
            for (auto& row : store.getoffMsgListByUid(kUser))
                store.deleteOffListUserByUidFromUidRoomId(kUser, row.fromUid, row.roomid);
        }
        addRow(11, c.first, "2026-01-01 12:00:00");
        addRow(22, c.second, "2026-01-01 11:00:00");
        auto screen = open();
        waitChannel();
        if (!c.shown) {
            EXPECT_TRUE(!screen->closeOffMsgBtn() || screen->closeOffMsgBtn()->isHidden());
            continue;
        }
        ASSERT_TRUE(screen->closeOffMsgBtn());
        EXPECT_FALSE(screen->closeOffMsgBtn()->isHidden());
        // Its picture fills the bar, as the switch-on button's does, and says what it is for: a
        // bare cross in the middle of the bar said nothing of the settings it leads to.
        const auto picture = screen->closeOffMsgBtn()->imageForState(ControlStates::Normal);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size().width, screen->closeOffMsgBtn()->frame().width());
        EXPECT_EQ(picture->size().height, screen->closeOffMsgBtn()->frame().height());
        advance(300.0);
        drain();
        advance(0.5);
        EXPECT_TRUE(screen->closeOffMsgBtn()->isHidden());
        // Shown again, then a deletion down to 2 hides it.
        screen->showCloseOffMsgButton();
        screen->deleteRowAt(1);
        advance(0.5);
        EXPECT_TRUE(screen->closeOffMsgBtn()->isHidden());
        // "UnReadcount" 0 hides it as well.
        screen->showCloseOffMsgButton();
        platform::NotificationCenter::defaultCenter().post(
            "offchat.new.message", std::any(),
            Value::dictionary({{"UnReadcount", Value("0")}, {"readedCount", Value("0")}}));
        drain();
        advance(0.5);
        EXPECT_TRUE(screen->closeOffMsgBtn()->isHidden());
        manager.disConnect();
        manager.waitUntilEventsHandled();
        drain();
    }
}

TEST_F(OffMsgListTest, HangUpBannerPrefersTheUserDefaults) {
    signIn();
    setRegistration(0);
    {
        PDataBase store;
        store.open();
        store.insertHangeRoomSetHangeStateSetRoomID(static_cast<int32_t>(kUser), 1, 10);
    }
    auto screen = open();
    EXPECT_EQ(screen->hangeContent(), "无挂机房间");
    ASSERT_TRUE(screen->topView());
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(Value("80001"), "hangeRoom");
    defaults.setObjectForKey(Value("1"), "hangeState");
    platform::NotificationCenter::defaultCenter().post("DISPLAY_HANGEROOM_MESSAGE");
    drain();
    EXPECT_EQ(screen->hangeContent(), "您挂机于:80001房间");
    ASSERT_TRUE(screen->topView());
    advance(0.3);
    advance(2.5);
    drain();
    EXPECT_EQ(screen->topView(), nullptr);
}

TEST_F(OffMsgListTest, ReviewModeHasNoSearchButtonButTheNews) {
    struct Case {
        bool review;
        bool button;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        UserStatus::getGlobalUserStatus()->setIsCheck(c.review);
        setRegistration(0);
        auto screen = open();
        // The community news' button stays in review mode.
        const auto& items = screen->navigationItem().rightBarButtonItems();
        EXPECT_EQ(items.size(), c.button ? 2u : 1u);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(std::dynamic_pointer_cast<Button>(items.back()->customView())->titleForState(ControlStates::Normal),
                  OffMsgViewController::kNewsTitle);
    }
    UserStatus::getGlobalUserStatus()->setIsCheck(false);
}

TEST_F(OffMsgListTest, ConnectionMarkFollowsTheChannelOnTheMainThread) {
    signIn();
    setRegistration(1, 1);
    auto screen = open();
    waitChannel();
    ASSERT_TRUE(runUntil([&] { return screen->stateImageView()->image() != nullptr; }));
    EXPECT_EQ(screen->stateImageView()->image()->name(), "Status_Online");
    manager.disConnect();
    ASSERT_TRUE(runUntil([&] { return screen->stateImageView()->image()->name() == "Status_Offline"; }));
}

// The pushes of the search button and the close button: the made screen, its table style and
// the bars around it.
TEST_F(OffMsgListTest, SearchAndCloseButtonsPushTheirScreens) {
    struct Made {
        std::string name;
        std::optional<TableViewStyle> style;  // none: made without a style
    };
    std::vector<Made> made;
    ScreenRegistry::registerViewController("SearchRoom", [&made] {
        made.push_back({"SearchRoom", std::nullopt});
        return std::make_shared<ViewController>();
    });
    ScreenRegistry::registerViewController("SetView", [&made](TableViewStyle style) {
        made.push_back({"SetView", style});
        return std::make_shared<ViewController>();
    });
    // The tab bar controller behind the list, with the information and hang-up bars.
    auto app = AppDelegate::make();
    platform::ui::Application::sharedApplication().setDelegate(app);
    ScreenRegistry::registerViewController("HallViewControl", [] { return std::make_shared<ViewController>(); });
    ScreenRegistry::registerViewController("OffMsgViewController", [] { return std::make_shared<ViewController>(); });
    auto tabs = RootViewController::make();
    app->setTabBarController(tabs);
    tabs->view();
    auto& bars = JBInfoBarManager::sharedManager();
    bars.initInfoBarWithFrame({0, 450, 320, 50});
    bars.hangupBar()->setHidden(false);
    bars.infoBar()->setHidden(false);

    signIn();
    setRegistration(1, 0);
    addRow(11, 2, "2026-01-01 12:00:00");
    addRow(22, 1, "2026-01-01 11:00:00");
    auto screen = open();
    waitChannel();
    auto nav = screen->navigationController();

    auto search = std::dynamic_pointer_cast<Button>(screen->navigationItem().rightBarButtonItem()->customView());
    ASSERT_TRUE(search);
    search->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBarView()->isHidden());
    EXPECT_TRUE(bars.hangupBar()->isHidden());
    EXPECT_TRUE(bars.infoBar()->isHidden());
    nav->popViewControllerAnimated(false);

    ASSERT_TRUE(screen->closeOffMsgBtn());
    screen->closeOffMsgBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "SearchRoom");
    EXPECT_EQ(made[1].name, "SetView");
    EXPECT_EQ(made[1].style, TableViewStyle::Grouped);
    bars.reset();
}

TEST(RegToolBarVCTest, TapAsksTheDelegateForTheLogin) {
    struct Delegate : RegToolBarVCDelegate {
        int shown = 0;
        void showRegLoginView() override { ++shown; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto bar = RegToolBarVC::make();
    bar->setDelegate(delegate);
    bar->view();
    ASSERT_TRUE(bar->regLoginButn());
    EXPECT_EQ(bar->txtLable()->text(), "注册账号免费使用离线消息功能");
    bar->regLoginButn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(delegate->shown, 1);
}

// A gift from the partner of the open chat: the chat's row, the stored message and the list's
// row all read the gift text, also after the chat is left.
TEST_F(OffMsgListTest, AGiftIntoTheOpenChatKeepsItsGiftTextEverywhere) {
    constexpr int64_t kPartner = 20005;
    signIn();
    setRegistration(1, 1);
    addRow(kPartner, 0, "2026-01-01 12:00:00", 7001);
    auto screen = open();
    waitChannel();
    screen->tableViewDidSelectRowAtIndexPath(*screen->offMsgTableView(), IndexPath::indexPathForRowInSection(0, 0));
    auto chat = std::dynamic_pointer_cast<OffChatViewController>(screen->navigationController()->topViewController());
    ASSERT_TRUE(chat);
    ASSERT_TRUE(runUntil([&] { return chat->historyLoaded(); }));

    peers::offchat::Tail tail;
    tail.fromId = static_cast<int32_t>(kPartner);
    tail.fromName = peers::offchat::gbkBase64("小红");
    tail.toId = static_cast<int32_t>(kUser);
    tail.roomIdx = 7001;
    tail.time = "2026-01-01 13:00:00";
    tail.unit = "个";
    tail.giftName = "玫瑰";
    offline.send(peers::offchat::giftNotice(peers::offchat::kLuxuryGift, 10, tail));
    ASSERT_TRUE(
        runUntil([&] { return chat->wholeChatArray().size() == 1 && screen->listArray().front()->unReadCount == 1; }));
    const std::string gift = "赠送给你10个玫瑰";
    EXPECT_EQ(chat->wholeChatArray()[0]->messageContent, gift);
    EXPECT_EQ(chat->wholeChatArray()[0]->fromsex, 3);
    EXPECT_EQ(screen->listArray().front()->content, gift);
    PDataBase store;
    store.open();
    const auto messages = store.getChatMessageListByUidFromUid(kUser, kPartner);
    ASSERT_EQ(messages.size(), 1u);  // stored once, by the chat
    EXPECT_EQ(messages[0].messageContent, gift);

    screen->navigationController()->popViewControllerAnimated(false);
    drain();
    const auto rows = store.getoffMsgListByUid(kUser);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].content, gift);
    EXPECT_EQ(rows[0].unReadCount, 0);
}

// The offline tab in the main tab bar controller: its screen and its list end above the bar, so a guest's
// login bar and the switch-on button take their taps (login screen; registration and login
// sent), and the navigation bar's "消息" pushes the community news with the bar still shown.
struct OffMsgTabTest : OffMsgListTest {
    std::shared_ptr<RootViewController> tabs;
    std::shared_ptr<OffMsgViewController> list;

    void openTab() {
        auto app = AppDelegate::make();
        platform::ui::Application::sharedApplication().setDelegate(app);
        ScreenRegistry::registerViewController("OffMsgViewController", [this] {
            list = OffMsgViewController::make();
            screens.push_back(list);
            return list;
        });
        ScreenRegistry::registerViewController("CommunityNews", [] {
            struct News : ViewController {
                std::string className() const override { return "CommunityNews"; }
            };
            return std::make_shared<News>();
        });
        tabs = RootViewController::make();
        app->setTabBarController(tabs);
        show(tabs);
        ASSERT_TRUE(UiTesting::tap(tabs->tabBarView()->itemAtIndex(RootViewController::kOffMsgTab)));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->isAppeared());
        const double barTop = tabs->tabBarView()->frame().y();
        EXPECT_LE(list->view()->convertRectToView(list->view()->bounds(), nullptr).maxY(), barTop);
        // and so does its list: its last rows are never under the bar
        const auto table = list->offMsgTableView();
        EXPECT_LE(table->superview()->convertRectToView(table->frame(), nullptr).maxY(), barTop);
    }
    void TearDown() override {
        platform::ui::Application::sharedApplication().setDelegate(nullptr);
        tabs.reset();
        list.reset();
        OffMsgListTest::TearDown();
    }
};

TEST_F(OffMsgTabTest, AGuestsLoginBarTakesItsTap) {
    signIn(true);
    setRegistration(1);
    openTab();
    ASSERT_FALSE(list->loginToolView()->isHidden());
    std::shared_ptr<Button> login;
    for (const auto& v : list->loginToolView()->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v)) login = b;
    ASSERT_TRUE(login);
    ASSERT_TRUE(UiTesting::isHittable(login));
    ASSERT_TRUE(UiTesting::tap(login));
    drain();
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(list->navigationController()->topViewController()));
}

TEST_F(OffMsgTabTest, TheSwitchOnButtonTakesItsTap) {
    signIn();
    setRegistration(0);
    openTab();
    ASSERT_TRUE(list->openOffmsgBtn());
    ASSERT_TRUE(UiTesting::isHittable(list->openOffmsgBtn()));
    ASSERT_TRUE(UiTesting::tap(list->openOffmsgBtn()));
    EXPECT_TRUE(list->bOpenRevOffMsg());
    waitChannel();
    EXPECT_GE(offline.commandCount(peers::offchat::kRegister), 1u);
    EXPECT_GE(offline.commandCount(peers::offchat::kLogin), 1u);
}

TEST_F(OffMsgTabTest, TheNewsButtonPushesTheCommunityNewsWithTheTabBar) {
    signIn();
    setRegistration(0);
    openTab();
    const auto& items = list->navigationItem().rightBarButtonItems();
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(UiTesting::tap(items.back()->customView()));
    drain();
    auto top = list->navigationController()->topViewController();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->className(), "CommunityNews");
    EXPECT_FALSE(tabs->tabBarView()->isHidden());
}
