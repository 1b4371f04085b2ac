// The favourites and recent-visit lists inside the main tab bar controller, against the
// loopback web peer (favourites, statistics reports) and the local store, with stand-ins
// for the room screen and its online-users panel.
#include "platform/ui/lists/TableView.h"
#include "shell/ScreenTestSupport.h"

#include "core/models/Room.h"
#include "peers/web/RoomListRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "personal/favorites/MyFavoriteView.h"
#include "personal/favorites/RecentVisitView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IAnchorView.h"
#include "shell/IOnlineUsers.h"
#include "shell/RoomScreenStandIns.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"
#include "shell/room/RoomEntry.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "shell/views/HallViewItem.h"
#include "support/Toasts.h"

#include <atomic>
#include <mutex>

using namespace platform::ui;
using peers::RoomListRoutes;

namespace {

using roomtest::AnchorStandIn;
using roomtest::PanelStandIn;

// signIn() stores this number as text and storeVisit() files visits under it. The two must agree,
// or the recent list would not find the stored visits.
constexpr int64_t kUser = 10086;

// The title is built from the id, so a test can tell from the text which room it sees: 90002 gives
// "房间90002".
RoomListRoutes::RoomEntry roomEntry(int64_t id) {
    return {id, "房间" + std::to_string(id), "", "127.0.0.1", "127.0.0.2", "9000", 500, id % 50, 3};
}

struct RoomTileListsTest : ScreenTest, roomtest::RoomScreenStandIns {
    peers::ServiceWebPeer web;
    // Built from web, so it has to be declared after it.
    peers::UserRoutes users{web};
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<RootViewController> root;
    // The rooms the favourites page answers.
    std::vector<RoomListRoutes::RoomEntry> favorites;
    // Instead of the list: this reply body.
    std::optional<std::string> favoritesReply;

    RoomTileListsTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        Application::sharedApplication().setDelegate(app);
        // The handler reads favorites and favoritesReply at each request, not when it is
        // registered, so a test can change them until the list asks.
        web.route(RoomListRoutes::kFavoriteListPath, [this](const peers::WebRequest&) {
            if (favoritesReply) return peers::WebReply::json(*favoritesReply);
            std::vector<std::string> items;
            for (const auto& r : favorites) items.push_back(RoomListRoutes::roomJson(r));
            return peers::WebReply::json(
                peers::ServiceWebPeer::success(RoomListRoutes::listData(items, static_cast<int64_t>(items.size()))));
        });
        root = RootViewController::make();
        app->setTabBarController(root);
        show(root);
        app->setWindow(window);
        navigation = std::dynamic_pointer_cast<NavigationController>(root->viewControllers().front());
        signIn();
        // Emptied before each test, because rows left in the store would show up as extra visits
        // and break the checks for an empty list or a single visit.
        PDataBase store;
        store.open();
        store.deleteRoom();
        store.deleteRecentVisitRoom();
        store.close();
    }

    static void signIn() {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(std::to_string(kUser));
    }

    // Pushes a new list without animation but does not load it; the caller calls updateView() when
    // network, sign-in and store are as the test wants them.
    template <class List>
    std::shared_ptr<List> open() {
        auto list = List::make();
        navigation->pushViewControllerAnimated(list, false);
        drain();
        return list;
    }

    // Loads the favourites and waits for the reply.
    std::shared_ptr<MyFavoriteView> loadedFavorites(int count) {
        favorites.clear();
        for (int i = 0; i < count; ++i) favorites.push_back(roomEntry(90001 + i));
        auto list = open<MyFavoriteView>();
        // Taken before the load so that requests from earlier rounds do not end the wait below.
        const size_t before = web.requestCount(RoomListRoutes::kFavoriteListPath);
        list->updateView();
        // The request count alone rises before the reply has been handled, so the wait also needs
        // the progress view to be gone.
        EXPECT_TRUE(runUntil([&] {
            return web.requestCount(RoomListRoutes::kFavoriteListPath) > before &&
                   !list->view()->viewWithTag(custom::kProgressViewTag);
        }));
        return list;
    }

    // Finds the tile in column k, from 0 to 2, by its tag. Null means that the row has no cell or
    // that this column of a short last row is empty; tests use this to count tiles.
    static std::shared_ptr<HallViewItem> tile(RoomTileList& list, int row, int k) {
        auto cell = list.tableView()->cellForRowAtIndexPath({0, row});
        if (!cell) return nullptr;
        return std::dynamic_pointer_cast<HallViewItem>(
            cell->contentView()->viewWithTag(RoomTileList::kTileTags[static_cast<size_t>(k)]));
    }

    // Fires the button's action directly, without a simulated touch. A missing tile records a
    // failure and leaves only this helper; the test itself goes on.
    static void tap(RoomTileList& list, int row, int k) {
        auto t = tile(list, row, k);
        ASSERT_TRUE(t);
        t->button()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    }

    // A visit row carries only the user, the room id and the time, so the room itself is stored
    // too, with its title and addresses. A larger time means a newer visit.
    static void storeVisit(int64_t roomId, int32_t time) {
        PDataBase store;
        store.open();
        store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
            roomId, "房间", "http://img.corvina.cn/r.jpg", 3, 500, 1, "127.0.0.1", "127.0.0.2", "9000");
        store.insertRecentVisitRoomSetRoomIdSetVisitTime(kUser, roomId, time);
        store.close();
    }

    // Back from the room screen as after a hang-up: the session keeps the screen.
    void hangUp() {
        // Held before the pop, so that the screen stays alive until the user status takes it.
        auto anchor = anchors.back();
        navigation->popViewControllerAnimated(false);
        auto status = UserStatus::getGlobalUserStatus();
        status->setHangupAnchorView(anchor);
        status->setSelRoom(nullptr);
        // Forty seconds back, which the report sent on quitting the room later gives as time "40".
        status->setEnterRoomDate(platform::Clock::current().wall() - std::chrono::seconds(40));
        drain();
    }

    // Several reports can arrive on one path in no order the test relies on, so up to four are
    // looked through for the wanted type. The result is empty when a wait runs out or none of the
    // four matches.
    std::optional<peers::WebRequest> report(const char* path, const std::string& type) {
        for (size_t nth = 0; nth < 4; ++nth) {
            auto request = web.waitPath(path, peers::kDefaultWait, nth);
            if (!request) return std::nullopt;
            if (request->queryValue("type") == type) return request;
        }
        return std::nullopt;
    }
};

}  // namespace

TEST_F(RoomTileListsTest, FavouritesFillRowsOfThreeAndTheRoomTable) {
    struct Case {
        int rooms, rows, lastRowTiles;
    };
    // Rows are the room count divided by three, rounded up: 7 rooms give rows of 3, 3 and 1, 6
    // fill two rows exactly, and 0 give no row.
    for (const Case c : {Case{7, 3, 1}, Case{6, 2, 3}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.rooms);
        auto list = loadedFavorites(c.rooms);
        EXPECT_EQ(list->title(), "我的收藏");
        auto& table = *list->tableView();
        ASSERT_EQ(table.numberOfRowsInSection(0), c.rows);
        EXPECT_FALSE(table.allowsSelection());
        EXPECT_EQ(table.separatorStyle(), TableViewCellSeparatorStyle::None);
        if (c.rows > 0) {
            EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).size.height, 105);
            EXPECT_TRUE(table.cellForRowAtIndexPath({0, 0})->contentView()->viewWithTag(RoomTileList::kDividerTag));
            // In the last row only the first lastRowTiles columns may hold a tile. With 7 rooms
            // column 0 is filled and columns 1 and 2 are empty, and the row begins with room
            // 90007.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(tile(*list, c.rows - 1, k) != nullptr, k < c.lastRowTiles) << k;
            // Tile k of row r shows room 3r + k.
            EXPECT_EQ(tile(*list, c.rows - 1, 0)->pRoom()->roomId(), 90001 + 3 * (c.rows - 1));
        }
        EXPECT_EQ(toastTexts(),
                  c.rooms == 0 ? std::vector<std::string>{MyFavoriteView::kNoFavorites} : std::vector<std::string>{});
        auto request = web.waitPath(RoomListRoutes::kFavoriteListPath);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->queryValue("uid"), "10086");
        EXPECT_EQ(request->queryValue("type"), "2");
        PDataBase store;
        store.open();
        // Loading the favourites also writes each room to the local store, once per id.
        for (int i = 0; i < c.rooms; ++i) {
            const auto rows = store.getRoomByID(90001 + i);
            ASSERT_EQ(rows.size(), 1u) << i;
            EXPECT_EQ(rows[0]->title(), "房间" + std::to_string(90001 + i));
            EXPECT_EQ(rows[0]->port(), "9000");
        }
        store.close();
        // Toasts outlive the list, so they are dismissed to keep the next round's toastTexts() to
        // its own.
        for (const auto& t : UiTesting::findByClass("Toast")) std::static_pointer_cast<Toast>(t)->dismiss();
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(RoomTileListsTest, RecentVisitsShowTheNewestTen) {
    // Rooms 91001 to 91012 are visited one second apart. The ten newest run from 91012 down to
    // 91003, so the two oldest drop out, and ten tiles need four rows.
    for (int i = 0; i < 12; ++i) storeVisit(91001 + i, 1'700'000'000 + i);
    auto list = open<RecentVisitView>();
    // The visits come from the local store within this call, so the checks follow without a wait.
    list->updateView();
    EXPECT_EQ(list->title(), "最近访问");
    ASSERT_EQ(list->visitArray().size(), 10u);
    EXPECT_EQ(list->visitArray().front()->roomId(), 91012);
    EXPECT_EQ(list->visitArray().back()->roomId(), 91003);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_TRUE(toastTexts().empty());
}

TEST_F(RoomTileListsTest, EmptySignedOutAndOfflineLists) {
    auto recent = open<RecentVisitView>();
    recent->updateView();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{RecentVisitView::kNoVisits});

    // Without network: the alert, no indicator, no request.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    // This local list hides the fixture's favorites vector for the rest of the test.
    auto favorites = open<MyFavoriteView>();
    favorites->updateView();
    EXPECT_TRUE(UiTesting::topAlert());
    EXPECT_FALSE(favorites->view()->viewWithTag(custom::kProgressViewTag));
    drain();
    EXPECT_EQ(web.requestCount(RoomListRoutes::kFavoriteListPath), 0u);
    // Closed here so that the next alert can only come from the recent list.
    UiTesting::tapAlertButton(0);
    // With a visit in the store, an empty visitArray shows that the offline check stops before
    // reading, not that there was nothing to read.
    storeVisit(91001, 1'700'000'000);
    recent->updateView();
    EXPECT_TRUE(UiTesting::topAlert());
    EXPECT_TRUE(recent->visitArray().empty());
    UiTesting::tapAlertButton(0);

    // Signed out: the toast, nothing loaded.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);
    // The network is back, so being signed out is now the only reason to refuse. The earlier
    // toasts go too, leaving exactly one from each list to count.
    for (const auto& t : UiTesting::findByClass("Toast")) std::static_pointer_cast<Toast>(t)->dismiss();
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    favorites->updateView();
    recent->updateView();
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{texts::kNotSignedIn, texts::kNotSignedIn}));
    EXPECT_TRUE(recent->visitArray().empty());
    drain();
    EXPECT_EQ(web.requestCount(RoomListRoutes::kFavoriteListPath), 0u);
}

TEST_F(RoomTileListsTest, AFavouriteEnteredAppearsInTheRecentList) {
    auto list = loadedFavorites(3);
    // The flag has to travel with the tap: the room screen made for it is checked for fromMenu
    // below.
    list->setIsFromMenuView(true);
    tap(*list, 0, 1);
    // Looked for before anything is drained, while the room is still being entered.
    auto indicator = navigation->view()->viewWithTag(custom::kProgressViewTag);
    ASSERT_TRUE(indicator);
    EXPECT_FALSE(UiTesting::findByText(indicator, RoomEntry::kLoading).empty());
    // A second tap while the first room is being entered does nothing.
    tap(*list, 0, 2);
    // The drain after the push gives a wrongly accepted second tap time to make its own screen, so
    // the count of one means something.
    ASSERT_TRUE(pushed(1));
    drain();
    EXPECT_EQ(anchorCount(), 1u);
    // The room screen is made off the main thread.
    EXPECT_FALSE(anchors[0]->madeOnMain);
    EXPECT_TRUE(anchors[0]->hidesBottomBarWhenPushed());
    EXPECT_TRUE(anchors[0]->fromMenu);
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->roomId(), 90002);
    // The panel: once, untagged, at the window's right edge 20 down, hidden, behind all.
    ASSERT_EQ(panels.size(), 1u);
    auto panel = panels[0]->view();
    EXPECT_EQ(panel->tag(), 0);
    // The right edge is 120 + 200 = 320, the width of the window.
    EXPECT_EQ(panel->frame(), Rect(120, 20, 200, 300));
    EXPECT_TRUE(panel->isHidden());
    // The first subview is drawn first, so the panel lies behind all the others.
    EXPECT_EQ(window->subviews().front(), panel);
    // The room screen's "showOnline" shows it beside the shadow on the navigation view.
    platform::NotificationCenter::defaultCenter().post(notification::kShowOnline);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_DOUBLE_EQ(navigation->view()->shadowOpacity(), 0.4);

    // Two pops, one for the room screen and one for the favourites, before the recent list is
    // opened.
    navigation->popViewControllerAnimated(false);
    navigation->popViewControllerAnimated(false);
    auto recent = open<RecentVisitView>();
    recent->updateView();
    // The constructor emptied the store, so this one visit was written by entering the room.
    ASSERT_EQ(recent->visitArray().size(), 1u);
    EXPECT_EQ(recent->visitArray()[0]->roomId(), 90002);
    EXPECT_EQ(recent->visitArray()[0]->title(), "房间90002");
}

TEST_F(RoomTileListsTest, SignedOutTapSelectsNothingSoAnotherRoomEntersAfterTheSignIn) {
    auto list = loadedFavorites(2);
    // Signed out only after the list has loaded, since a signed-out list shows no tiles to tap.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    tap(*list, 0, 0);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{texts::kNotSignedIn});
    // A selection left behind would make the next tap look like a second tap during an entry, and
    // it would be ignored.
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->selRoom());
    drain();
    EXPECT_EQ(anchorCount(), 0u);
    signIn();
    tap(*list, 0, 1);
    ASSERT_TRUE(pushed(1));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->roomId(), 90002);
}

TEST_F(RoomTileListsTest, AHungUpScreenWithoutAnEnteredRoomIsLeftAndForgotten) {
    auto list = loadedFavorites(2);
    auto kept = std::make_shared<AnchorStandIn>();
    // A kept screen with no entered room is a half-finished state: there is no room to compare the
    // tapped one with, so the tap only exits the screen and clears the status. It enters nothing
    // itself.
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(kept);
    tap(*list, 0, 0);
    EXPECT_EQ(kept->exits, 1);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->hangupAnchorView());
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->selRoom());
    drain();
    EXPECT_EQ(anchorCount(), 0u);
    // The selection was let go: another room enters.
    tap(*list, 0, 1);
    ASSERT_TRUE(pushed(1));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->roomId(), 90002);
}

TEST_F(RoomTileListsTest, TheHungUpRoomComesBackAndAnotherLeavesItFirst) {
    auto list = loadedFavorites(2);
    tap(*list, 0, 0);
    ASSERT_TRUE(pushed(1));
    hangUp();
    auto kept = anchors[0];
    // Held by the test so that its superview can still be checked after the panel has been
    // dropped.
    auto oldPanel = panels[0]->view();

    // The same room: its kept screen again, nothing new made.
    tap(*list, 0, 0);
    // Checked right after the tap: returning to the kept screen needs no loading. The drain that
    // follows would reveal a second screen or panel made by mistake.
    EXPECT_EQ(navigation->topViewController(), kept);
    drain();
    EXPECT_EQ(anchorCount(), 1u);
    EXPECT_EQ(panels.size(), 1u);
    navigation->popViewControllerAnimated(false);
    // This pop does not go through hangUp(), so the selection is cleared by hand; otherwise the
    // next tap would be ignored.
    UserStatus::getGlobalUserStatus()->setSelRoom(nullptr);

    // Another room: the hung-up one is quit (reported, left, its panel dropped) first.
    tap(*list, 0, 1);
    // The old room is left within the tap itself, before the new screen is pushed.
    EXPECT_EQ(kept->exits, 1);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->hangupAnchorView());
    EXPECT_FALSE(oldPanel->superview());
    ASSERT_TRUE(pushed(2));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->roomId(), 90002);
    EXPECT_EQ(panels.size(), 2u);
    auto online = report(peers::UserRoutes::kMobileInfoPath, "8");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->queryValue("time"), "40");
    auto talk = web.waitPath(peers::UserRoutes::kTalkInfoPath);
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->queryValue("type"), "1");
}

TEST_F(RoomTileListsTest, FavouritesFailureAndRefusal) {
    struct Case {
        const char* reply;
        const char* toast;
    };
    // A readable refusal shows the service's own message, while a body that is not JSON falls back
    // to the list's fixed text.
    for (const Case c : {Case{R"({"code":"A40001","msg":"参数错误"})", "参数错误"},
                         Case{"<html>busy</html>", MyFavoriteView::kLoadFailed}}) {
        SCOPED_TRACE(c.toast);
        favoritesReply = c.reply;
        auto list = loadedFavorites(0);
        // Exactly one toast: a failed load must not also claim that there are no favourites.
        EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
        for (const auto& t : UiTesting::findByClass("Toast")) std::static_pointer_cast<Toast>(t)->dismiss();
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(RoomTileListsTest, BackToTheHallFromTheSideMenu) {
    auto menu = MeunViewController::make();
    auto container = SideMenuController::initWithRootViewController(
        NavigationController::initWithRootViewController(RecentVisitView::make()));
    container->setLeftViewController(menu);
    app->setLeftController(menu);
    app->setMenuController(container);
    // Replaces the tab bar controller as the window's root. The delegate still holds that
    // controller from the constructor, and the button's action brings it back as the container's
    // root.
    window->setRootViewController(container);
    drain();
    auto recent = std::dynamic_pointer_cast<RecentVisitView>(
        std::dynamic_pointer_cast<NavigationController>(container->rootViewController())->viewControllers().front());
    ASSERT_TRUE(recent);
    recent->rightBtnAction();
    drain();
    EXPECT_EQ(container->rootViewController(), root);
}
