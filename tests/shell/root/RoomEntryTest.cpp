// The shared room-entry procedure, driven from a list screen inside the main tab bar
// controller, with stand-ins for the room screen and its online-users panel and the web peer
// for the reports.
#include "shell/ScreenTestSupport.h"

#include "core/models/Room.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IAnchorView.h"
#include "shell/IOnlineUsers.h"
#include "shell/RoomScreenStandIns.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/room/RoomEntry.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "support/Toasts.h"

#include <atomic>
#include <thread>

using namespace platform::ui;
using platform::Value;

namespace {

using roomtest::AnchorStandIn;
using roomtest::PanelStandIn;

// Builds the main window around a plain list screen and gives it a RoomEntry with the hall's
// options. An entry starts in the list, makes its room screen in the background and pushes it on
// `navigation`, so the tests wait with pushed() for the result, or use drain() and then check that
// nothing came.
struct RoomEntryTest : ScreenTest, roomtest::RoomScreenStandIns {
    // Declared before `users`, which is built from it; members are initialised in the order of
    // their declaration.
    peers::ServiceWebPeer web;
    peers::UserRoutes users{web};
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<ViewController> list = std::make_shared<ViewController>();
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<RoomEntry> entry;

    RoomEntryTest() {
        ServiceRoots::setSiteRoot(web.baseUrl());
        platform::ui::Application::sharedApplication().setDelegate(app);
        // Has to be registered before the tab controller is made, so that the controller picks up
        // this list for its tab.
        ScreenRegistry::registerViewController("HallViewControl", [this] { return list; });
        root = RootViewController::make();
        app->setTabBarController(root);
        show(root);
        app->setWindow(window);
        // The first tab's navigation controller, on which the entries push their screens.
        navigation = std::dynamic_pointer_cast<NavigationController>(root->viewControllers().front());
        auto& bars = JBInfoBarManager::sharedManager();
        bars.initInfoBarWithFrame({0, 568 - SSCustomTabBarView::kHeight, 320, 50});
        // Both bars go in below the tab bar, which then covers them where they overlap.
        root->view()->insertSubviewBelowSubview(bars.infoBar(), root->tabBarView());
        root->view()->insertSubviewBelowSubview(bars.hangupBar(), root->tabBarView());
        entry = RoomEntry::make(list, RoomEntry::hallOptions());
        signIn();
        // The rooms the tests enter are in the local room table (the recent visits join it).
        PDataBase store;
        store.open();
        // Both tables are emptied first, so that rows from an earlier test cannot be counted as
        // visits of this one.
        store.deleteRoom();
        store.deleteRecentVisitRoom();
        // The arguments follow the order in the method's long name: for 80001 a title, no icon, 0
        // members of at most 100, class 1, the two addresses and the port.
        for (int64_t id = 80001; id <= 80005; ++id)
            store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
                id, "Music room", "", 0, 100, 1, "1.1.1.1", "2.2.2.2", "9000");
        store.close();
    }
    // The bar manager is shared by the whole process. Without the reset the next test would meet
    // bars that belong to this test's window.
    ~RoomEntryTest() override { JBInfoBarManager::sharedManager().reset(); }

    // Also used inside tests to sign in again. The id must stay the one recentVisits() asks for.
    static void signIn() {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid("10086");
    }

    // The icon address is derived from the id, which the announcement test relies on. Capacity,
    // addresses and port are not set.
    static std::shared_ptr<Room> room(int64_t id, const std::string& title = "Music room") {
        auto r = std::make_shared<Room>();
        r->setRoomId(id);
        r->setTitle(title);
        r->setIconUrl("http://img.corvina.cn/r/" + std::to_string(id) + ".jpg");
        return r;
    }

    // Reads at most ten visits of the user that signIn() sets, opening the store anew so that rows
    // written by the entry are seen.
    std::vector<std::shared_ptr<Room>> recentVisits() {
        PDataBase store;
        store.open();
        auto rows = store.getRecentVisitRoomLimitCountSetRowCount(10086, 10);
        store.close();
        return rows;
    }

    // The report of `path` with this "type" (reports may arrive in any order).
    std::optional<peers::WebRequest> report(const char* path, const std::string& type) {
        for (size_t nth = 0; nth < 4; ++nth) {
            auto request = web.waitPath(path, peers::kDefaultWait, nth);
            if (!request) return std::nullopt;
            if (request->queryValue("type") == type) return request;
        }
        return std::nullopt;
    }

    // Enters `r` to the end and comes back to the list (as after a hang-up: the screen stays
    // kept by the session).
    void enterAndHangUp(const std::shared_ptr<Room>& r) {
        // Counted before the entry, so that the wait is for this screen and not an earlier one.
        const size_t n = anchorCount() + 1;
        entry->pushToRoom(r);
        ASSERT_TRUE(pushed(n));
        auto anchor = anchors.back();
        navigation->popViewControllerAnimated(false);
        auto status = UserStatus::getGlobalUserStatus();
        // Rebuilds the state after a hang-up by hand: the session keeps the screen, while the
        // entered room stays set and tells which room the screen belongs to. The selection is
        // cleared, as it would block the next entry.
        status->setHangupAnchorView(anchor);
        status->setSelRoom(nullptr);
        // Dates the entry 95 seconds back on the manual clock, so that a later leave report has a
        // known duration.
        status->setEnterRoomDate(platform::Clock::current().wall() - std::chrono::seconds(95));
        drain();
    }
};

// The invitation as the session stores it, with the room id as text. Passing 0 gives an invitation
// without a usable room.
Value referrer(int room) {
    return Value::dictionary({{"RefName", Value("小王")},
                              {"RefHeadURL", Value("http://img.corvina.cn/u/7.jpg")},
                              {"RefRoomID", Value(std::to_string(room))},
                              {"RefRoomName", Value("音乐")},
                              {"RefRoomDXIP", Value("127.0.0.1")},
                              {"RefRoomWTIP", Value("127.0.0.2")},
                              {"RefPort", Value("9100")}});
}

}  // namespace

TEST_F(RoomEntryTest, AnEntryMakesThePanelTheRecordsAndTheScreen) {
    auto r = room(80001);
    entry->pushToRoom(r);
    // The indicator is there as soon as pushToRoom() returns, before the room screen is pushed,
    // and must be gone once it has been.
    auto indicator = navigation->view()->viewWithTag(custom::kProgressViewTag);
    ASSERT_TRUE(indicator);
    EXPECT_FALSE(UiTesting::findByText(indicator, RoomEntry::kLoading).empty());
    ASSERT_TRUE(pushed(1));
    // The room screen is created off the main thread, and only the push brings it into the window.
    EXPECT_FALSE(anchors[0]->madeOnMain);
    EXPECT_TRUE(anchors[0]->hidesBottomBarWhenPushed());
    EXPECT_TRUE(root->tabBarView()->isHidden());
    EXPECT_FALSE(navigation->view()->viewWithTag(custom::kProgressViewTag));
    auto status = UserStatus::getGlobalUserStatus();
    // The very object passed in is kept as the selected and the entered room, not a copy made for
    // the session.
    EXPECT_EQ(status->selRoom(), r);
    EXPECT_EQ(status->enterRoom(), r);
    const auto visits = recentVisits();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0]->roomId(), 80001);
    // Visits are stored in whole seconds. The clock is the manual one, so the time can be compared
    // exactly.
    EXPECT_EQ(
        visits[0]->visitTime(),
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch()).count());
    ASSERT_TRUE(report(peers::UserRoutes::kMobileInfoPath, "7"));
    // The panel: tagged, at the right edge 20 points down, invisible, behind the window's views.
    ASSERT_EQ(panels.size(), 1u);
    // On the 320-point window a panel 200 wide starts at x = 320 - 200 = 120.
    auto v = panels[0]->view();
    EXPECT_EQ(v->tag(), RoomEntry::kPanelTag);
    EXPECT_EQ(v->frame(), Rect(120, 20, 200, 300));
    EXPECT_TRUE(v->isHidden());
    // The first subview lies at the back, so the hidden panel cannot cover the other views.
    EXPECT_EQ(window->subviews().front(), v);
}

TEST_F(RoomEntryTest, TheUsedInvitationIsForgotten) {
    // The first invitation is for the room being entered and is used up. The second names another
    // room, so it has to survive the entry.
    for (int refRoom : {80001, 80002}) {
        SCOPED_TRACE(refRoom);
        // The entry of the round before leaves its room selected, which would block this one.
        UserStatus::getGlobalUserStatus()->setSelRoom(nullptr);
        UserStatus::getGlobalUserStatus()->setDicRefroomInfo(referrer(refRoom));
        const size_t before = anchorCount();
        entry->pushToRoom(room(80001));
        ASSERT_TRUE(pushed(before + 1));
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->dicRefroomInfo().isNull(), refRoom == 80001);
        // A used invitation is not announced again.
        platform::LogCapture log;
        entry->showInviteRoomMsgBar();
        // The "no referrer" line serves as the sign that the session holds no invitation any more.
        EXPECT_EQ(log.contains(RoomEntry::kNoReferrer), refRoom == 80001);
        navigation->popViewControllerAnimated(false);
    }
}

// A signed-out tap stops the entry and lets its selection go, so the next tap, once signed in,
// is not blocked by it.
TEST_F(RoomEntryTest, SignedOutLetsTheSelectionGo) {
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    auto r = room(80001);
    entry->pushToRoom(r);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"需要先登录才能进入房间"});
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->selRoom());
    // Lets queued work run first, so that a zero count means no entry was on its way.
    drain();
    EXPECT_EQ(anchorCount(), 0u);
}

TEST_F(RoomEntryTest, ASelectedRoomBlocksOthersOutsideReviewMode) {
    auto status = UserStatus::getGlobalUserStatus();
    auto first = room(80001);
    auto second = room(80002);
    status->setSelRoom(first);
    // The session is left as it was: the first room stays selected and no screen is made for the
    // second.
    entry->pushToRoom(second);
    drain();
    EXPECT_EQ(status->selRoom(), first);
    EXPECT_EQ(anchorCount(), 0u);
    // In review mode the second tap replaces the first (once the rules were agreed to).
    status->setIsCheck(true);
    // Without this stored consent, review mode would put up the rules and not enter the room.
    platform::UserDefaults::standard().setObjectForKey(Value("YES"), settings::kHaveRead);
    entry->pushToRoom(second);
    EXPECT_EQ(status->selRoom(), second);
    ASSERT_TRUE(pushed(1));
}

TEST_F(RoomEntryTest, ReviewModeAsksForTheRulesFirst) {
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    entry->pushToRoom(room(80001));
    ASSERT_TRUE(runUntil([] { return UiTesting::topAlert() != nullptr; }));
    // The entry stops at the alert without making a screen. Agreeing stores the text "YES", and
    // the next tap finds it and goes through.
    EXPECT_EQ(UiTesting::topAlert()->tag(), custom::kAgreementAlertTag);
    EXPECT_EQ(anchorCount(), 0u);
    ASSERT_TRUE(UiTesting::tapAlertButton(0));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(settings::kHaveRead), "YES");
    entry->pushToRoom(room(80001));
    ASSERT_TRUE(pushed(1));
}

TEST_F(RoomEntryTest, APanelWithoutAViewStopsAndFreesTheSelection) {
    panelsHaveViews = false;
    platform::LogCapture log;
    entry->pushToRoom(room(80001));
    // Checked without waiting: the panel is made within pushToRoom() itself, before any background
    // work starts.
    EXPECT_TRUE(log.contains("onUsers.view = nil"));
    // Both rooms must be cleared, otherwise the failed attempt would block the next tap or pass
    // for an entered room.
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->selRoom());
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->enterRoom());
    drain();
    EXPECT_EQ(anchorCount(), 0u);
}

TEST_F(RoomEntryTest, TheHungUpRoomComesBackAsItWas) {
    auto r = room(80001);
    enterAndHangUp(r);
    // The report of the first entry may arrive late. It has to be in before the count is taken, or
    // it would look like one sent by the return.
    ASSERT_TRUE(web.waitPath(peers::UserRoutes::kMobileInfoPath));
    const size_t reports = web.requestCount(peers::UserRoutes::kMobileInfoPath);
    JBInfoBarManager::sharedManager().showHangupInfoBarRoomNameRoomID(std::nullopt, "Music room", 80001);
    entry->pushToRoom(r);
    // The kept screen is pushed at once, with no background step to wait for.
    EXPECT_EQ(navigation->topViewController(), anchors[0]);
    EXPECT_TRUE(JBInfoBarManager::sharedManager().hangupBar()->isHidden());
    drain();
    // The return repeats nothing: still one screen, one panel, one visit and the same number of
    // reports.
    EXPECT_EQ(anchorCount(), 1u);
    EXPECT_EQ(panels.size(), 1u);
    EXPECT_EQ(recentVisits().size(), 1u);
    EXPECT_EQ(web.requestCount(peers::UserRoutes::kMobileInfoPath), reports);
}

TEST_F(RoomEntryTest, AnotherRoomLeavesTheHungUpOneFirst) {
    enterAndHangUp(room(80001));
    auto kept = anchors[0];
    auto oldPanel = panels[0]->view();
    auto other = room(80002);
    entry->pushToRoom(other);
    // The old room is left within the call, before the new screen is ready, and its panel is taken
    // out of the window too.
    EXPECT_EQ(kept->exits, 1);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->hangupAnchorView());
    EXPECT_FALSE(oldPanel->superview());
    ASSERT_TRUE(pushed(2));
    EXPECT_EQ(panels.size(), 2u);
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom(), other);
    auto online = report(peers::UserRoutes::kMobileInfoPath, "8");
    ASSERT_TRUE(online);
    // The 95 seconds are the entry date set back by enterAndHangUp(), measured against the same
    // manual clock.
    EXPECT_EQ(online->queryValue("time"), "95");
    auto talk = web.waitPath(peers::UserRoutes::kTalkInfoPath);
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->queryValue("type"), "1");
}

// A kept screen with no entered room cannot be matched with the tapped one. This tap only clears
// it away: no panel and no room screen are made.
TEST_F(RoomEntryTest, AHungUpScreenWithoutAnEnteredRoomIsLeftAndForgotten) {
    auto kept = std::make_shared<AnchorStandIn>();
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(kept);
    entry->pushToRoom(room(80001));
    EXPECT_EQ(kept->exits, 1);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->hangupAnchorView());
    drain();
    EXPECT_EQ(anchorCount(), 0u);
    EXPECT_TRUE(panels.empty());
}

TEST_F(RoomEntryTest, OtherCallersDifferOnlyByTheirOptions) {
    auto status = UserStatus::getGlobalUserStatus();
    {
        SCOPED_TRACE("room search");
        auto search = RoomEntry::make(list, RoomEntry::roomSearchOptions());
        // With entering switched off, the tap is dropped before it selects anything.
        search->setCanEnterRoom(false);
        search->pushToRoom(room(80001));
        EXPECT_FALSE(status->selRoom());
        search->setCanEnterRoom(true);
        // The other selected room does not block a room search. The signed-out tap gets as far as
        // the sign-in check and then clears the selection.
        status->setSelRoom(room(1));
        auto r = room(80001);
        status->setIsLogin(false);
        search->pushToRoom(r);
        EXPECT_FALSE(status->selRoom());  // the stopped entry lets it go
        EXPECT_EQ(toastTexts().back(), " 请先登录");
        signIn();
        search->pushToRoom(r);
        ASSERT_TRUE(pushed(1));
        // The same room again, with the first room still selected: this caller makes a new screen
        // and a new panel each time and removes the panel before it.
        search->pushToRoom(r);
        ASSERT_TRUE(pushed(2));
        EXPECT_EQ(panels.size(), 2u);  // a new panel for every entry
        EXPECT_NE(panels[1]->view()->tag(), RoomEntry::kPanelTag);
        EXPECT_FALSE(panels[0]->view()->superview());
        // Two entries were made and neither sent a report; the hall's options do send one.
        EXPECT_EQ(web.requestCount(peers::UserRoutes::kMobileInfoPath), 0u);
        navigation->popToRootViewControllerAnimated(false);
    }
    {
        SCOPED_TRACE("community news");
        auto community = RoomEntry::make(list, RoomEntry::communityOptions());
        // Set to show that review mode does not loosen the block for this caller, unlike for the
        // hall.
        status->setIsCheck(true);
        status->setSelRoom(room(1));
        community->pushToRoom(room(80003));
        EXPECT_EQ(status->selRoom()->roomId(), 1);  // blocks in review mode too
        status->setSelRoom(nullptr);
        status->setIsLogin(false);
        community->pushToRoom(room(80003));
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->tag(), RoomEntry::kLoginAlertTag);
        // This caller asks with an alert where others show a toast. The second button pushes the
        // sign-in screen on the same navigation controller.
        ASSERT_TRUE(UiTesting::tapAlertButton(1));
        EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController()));
        navigation->popToRootViewControllerAnimated(false);
        status->setIsCheck(false);
        signIn();
        // The same hung-up room: pushed again; the entry leaves the hang-up bar as it is, but no bar
        // stands over a screen pushed over a tab (the room's own bottom bar lay under it).
        auto r = room(80004);
        status->setSelRoom(nullptr);
        const size_t n = anchorCount() + 1;
        // The first entry goes through the hall's options. Only the return to the kept screen uses
        // the community's.
        entry->pushToRoom(r);
        ASSERT_TRUE(pushed(n));
        navigation->popToRootViewControllerAnimated(false);
        status->setHangupAnchorView(anchors.back());
        status->setSelRoom(nullptr);
        JBInfoBarManager::sharedManager().showHangupInfoBarRoomNameRoomID(std::nullopt, "x", 80004);
        community->pushToRoom(r);
        EXPECT_EQ(navigation->topViewController(), anchors.back());
        EXPECT_TRUE(JBInfoBarManager::sharedManager().hangupBar()->isHidden());
        navigation->popToRootViewControllerAnimated(false);
        // The following block shares this session and must not find a kept room.
        status->setHangupAnchorView(nullptr);
    }
    {
        SCOPED_TRACE("debate hall");
        auto debate = RoomEntry::make(list, RoomEntry::debateHallOptions());
        status->setSelRoom(nullptr);
        status->setEnterRoom(nullptr);
        status->setIsLogin(false);
        debate->pushToRoom(room(80005));
        // Here the sign-in check comes before the selection is made, so there is nothing to let
        // go.
        EXPECT_FALSE(status->selRoom());  // nothing selected
        signIn();
        status->setIsCheck(true);
        platform::UserDefaults::standard().setObjectForKey(Value("YES"), settings::kHaveRead);
        // Earlier blocks have already made panels and screens, so the checks below compare with
        // counts taken here.
        const size_t madePanels = panels.size();
        const size_t n = anchorCount() + 1;
        debate->pushToRoom(room(80005));
        ASSERT_TRUE(pushed(n));
        EXPECT_FALSE(anchors.back()->hidesBottomBarWhenPushed());  // review mode on 7.0
        EXPECT_EQ(panels.size(), madePanels + 1);
        EXPECT_EQ(panels.back()->view()->tag(), RoomEntry::kPanelTag);
    }
}

TEST_F(RoomEntryTest, InvitationHandlers) {
    platform::LogCapture log;
    // None of these texts is a positive number. The next id is well formed, but no stored room and
    // no invitation stands behind it, so it enters nothing either.
    for (const char* text : {"0", "abc", "-5"}) entry->EnterInviteRoom(text);
    entry->EnterInviteRoom("80011");
    EXPECT_TRUE(log.contains(RoomEntry::kNoReferrer));
    drain();
    EXPECT_EQ(anchorCount(), 0u);

    // Only a referrer: its room, capacity 500, the "RefPort" port.
    UserStatus::getGlobalUserStatus()->setDicRefroomInfo(referrer(80012));
    // The given id is not stored, so the room is built from the invitation and 80012 is entered,
    // not 80011.
    entry->EnterInviteRoom("80011");
    ASSERT_TRUE(pushed(1));
    auto entered = UserStatus::getGlobalUserStatus()->enterRoom();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->roomId(), 80012);
    EXPECT_EQ(entered->maxNumber(), 500);
    EXPECT_EQ(entered->port(), "9100");
    EXPECT_EQ(entered->dxIp(), "127.0.0.1");
    navigation->popToRootViewControllerAnimated(false);

    // A stored room.
    PDataBase store;
    store.open();
    store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
        80007, "Stored", "http://img/3.jpg", 12, 300, 2, "1.1.1.1", "2.2.2.2", "9300");
    store.close();
    // The room entered before is still selected and would block this invitation.
    UserStatus::getGlobalUserStatus()->setSelRoom(nullptr);
    entry->EnterInviteRoom("80007");
    ASSERT_TRUE(pushed(2));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->title(), "Stored");
    // For a stored room the title and the capacity come from its row: 300, and not the 500 given
    // to a room built from an invitation.
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->maxNumber(), 300);
}

TEST_F(RoomEntryTest, HangUpHandlers) {
    auto status = UserStatus::getGlobalUserStatus();
    enterAndHangUp(room(80001));
    auto kept = anchors[0];
    // The id must match the entered room, or the kept screen stays where it is.
    entry->EnterHangupRoom("80002");  // not the entered room
    EXPECT_NE(navigation->topViewController(), kept);
    entry->EnterHangupRoom("80001");
    EXPECT_EQ(navigation->topViewController(), kept);
    EXPECT_TRUE(root->tabBarView()->isHidden());
    navigation->popToRootViewControllerAnimated(false);

    // Quitting clears the whole hang-up: the screen is told to exit, the session forgets it, its
    // panel leaves the window and the leave report is sent.
    entry->QuitHangupRoom("80001");
    EXPECT_EQ(toastTexts().back(), "正在退出挂机房间...");
    EXPECT_EQ(kept->exits, 1);
    EXPECT_FALSE(status->hangupAnchorView());
    EXPECT_FALSE(panels[0]->view()->superview());
    ASSERT_TRUE(report(peers::UserRoutes::kMobileInfoPath, "8"));

    // No kept screen: a toast and the entered room forgotten.
    status->setEnterRoom(room(80009));
    entry->EnterHangupRoom("80009");
    EXPECT_EQ(toastTexts().back(), "未找到挂机房间:80009.");
    EXPECT_FALSE(status->enterRoom());
}

TEST_F(RoomEntryTest, ThePanelShowsAndHides) {
    entry->pushToRoom(room(80001));
    ASSERT_TRUE(pushed(1));
    // The notification belongs to the change from shown to hidden. Hiding a panel that is hidden
    // already must not send it again.
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(notification::kAnthorRightPush, this,
                                                              [&](const platform::Notification&) { ++posts; });
    entry->makeRightViewVisible();
    EXPECT_FALSE(panels[0]->isHidden());
    EXPECT_EQ(root->view()->shadowOpacity(), 0.4);
    EXPECT_EQ(root->view()->shadowOffset(), Size(12, 1));
    entry->makeRightViewUnVisible();
    EXPECT_TRUE(panels[0]->isHidden());
    EXPECT_EQ(posts, 1);
    entry->makeRightViewUnVisible();  // already hidden
    EXPECT_EQ(posts, 1);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

TEST_F(RoomEntryTest, Announcements) {
    std::vector<Value> invites;
    std::vector<Value> hangups;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kNewInviteCommunityMsg, this, [&](const platform::Notification& n) {
        if (auto v = n.objectAs<Value>()) invites.push_back(*v);
    });
    center.addObserver(notification::kHangupRoomMsg, this, [&](const platform::Notification& n) {
        if (auto v = n.objectAs<Value>()) hangups.push_back(*v);
    });
    auto status = UserStatus::getGlobalUserStatus();
    entry->showInviteRoomMsgBar();  // no referrer
    // Three invitations that must stay silent: none at all, one whose sender has an empty name,
    // and one for room 0.
    Value empty = referrer(80001);
    empty.mutableDictionary()->set("RefName", Value(""));
    status->setDicRefroomInfo(empty);
    entry->showInviteRoomMsgBar();
    status->setDicRefroomInfo(referrer(0));
    entry->showInviteRoomMsgBar();
    EXPECT_TRUE(invites.empty());

    status->setDicRefroomInfo(referrer(80001));
    entry->showInviteRoomMsgBar();
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites[0]["MSG_TEXT"].stringValue(), "亲,我是小王,来 音乐(80001)房间,我等你吆");
    EXPECT_EQ(invites[0]["ROOM_ID"].intValue(), 80001);
    // An announced invitation is held back for a day: at 86399 s it is still silent, and at 86399
    // + 1 = 86400 s it is posted again. The attempt held back in between does not restart the day.
    advance(86399);
    entry->showInviteRoomMsgBar();
    EXPECT_EQ(invites.size(), 1u);
    advance(1);
    entry->showInviteRoomMsgBar();
    EXPECT_EQ(invites.size(), 2u);

    entry->showHangupRoomMsgBar();  // nothing entered
    EXPECT_TRUE(hangups.empty());
    // The hang-up announcement is built from the entered room, and the icon address is the one
    // room() derives from the id.
    status->setEnterRoom(room(80001));
    entry->showHangupRoomMsgBar();
    ASSERT_EQ(hangups.size(), 1u);
    EXPECT_EQ(hangups[0]["ROOM_NAME"].stringValue(), "Music room");
    EXPECT_EQ(hangups[0]["ROOM_ICONURL"].stringValue(), "http://img.corvina.cn/r/80001.jpg");
    EXPECT_EQ(hangups[0]["ROOM_ID"].intValue(), 80001);
    // The observers write into local vectors, so they must be gone before the test returns.
    center.removeObserversOf(this);
}
