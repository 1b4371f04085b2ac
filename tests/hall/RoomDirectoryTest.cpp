// The hall's room directory against the web peer's room lists and the store: categories
// stored in order, the strip, the room grid with its reused cells, the built-in lists, the
// failure paths, the pull to refresh, the pictures and entering a room from a tile.
#include "HallTestSupport.h"
#include "platform/ui/lists/TableView.h"

#include "core/models/Room.h"
#include "core/models/RoomClass.h"
#include "core/models/RoomList.h"
#include "hall/NewsColumn.h"
#include "peers/web/RoomListRoutes.h"
#include "platform/http/Reachability.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "shell/views/BriskoSwitchView.h"
#include "shell/views/HallViewItem.h"

#include <set>

using namespace platform::ui;
using peers::RoomListRoutes;

namespace {

// Ids and member counts rise together from firstId and 10, so a tile can be checked by arithmetic:
// the fifth room of roomsOf(1, 9) is 20005 with 14 members. An empty pictureRoot leaves the rooms
// without a picture address.
std::vector<RoomListRoutes::RoomEntry> roomsOf(int64_t classId, int count, int64_t firstId = 20001,
                                               const std::string& pictureRoot = "") {
    std::vector<RoomListRoutes::RoomEntry> rooms;
    for (int i = 0; i < count; ++i) {
        const int64_t id = firstId + i;
        rooms.push_back({id, "房间" + std::to_string(id),
                         pictureRoot.empty() ? "" : pictureRoot + "pic/" + std::to_string(id) + ".png", "127.0.1.1",
                         "127.0.2.2", "9000", 300, 10 + i, classId});
    }
    return rooms;
}

// Adds the room list routes to the hall's fixture. Tests use the inherited open when they need the
// web configuration and the login server, and openHall or openOffline when the directory alone is
// enough.
struct RoomDirectoryTest : HallTest {
    RoomListRoutes directory{web};

    // The base constructor has already set the web and site roots; pictures have a root of their
    // own.
    RoomDirectoryTest() { ServiceRoots::setRoomPictureRoot(web.baseUrl()); }
    // Runs before the base destructor. The roots and the review flag belong to the process, so a
    // test that changed them must not pass them on.
    ~RoomDirectoryTest() override {
        ServiceRoots::reset();
        UserStatus::getGlobalUserStatus()->setIsCheck(false);
    }

    // Also removes room 80001, which the base constructor stored, so that a test starts with no
    // rooms and no categories.
    static void clearStore() {
        PDataBase store;
        store.open();
        store.deleteRoom();
        store.deleteRoomClass();
        store.close();
    }

    // The main window with the hall, once its directory's switch view is there.
    void openHall() {
        tabs = RootViewController::make();
        container = SideMenuController::initWithRootViewController(tabs);
        app->setTabBarController(tabs);
        app->setMenuController(container);
        show(container);
        app->setWindow(window);
        // Unlike open, this waits for no web request, so it also works without a network. The hall
        // itself is tested for null first, as its factory may not have run yet.
        ASSERT_TRUE(runUntil([&] { return hall && hall->directory().switchView() != nullptr; }));
    }

    // The hall shown without a network: the configuration comes from the bundle and the
    // directory from the store.
    void openOffline() {
        // Has to come before the hall is made, because loading it decides between the web and the
        // store.
        platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
        openHall();
    }

    // Reads the list the hall holds in memory; storedCategoryTitles reads the database through a
    // connection of its own, so comparing both shows that the two agree.
    std::vector<std::string> categoryTitles() const {
        std::vector<std::string> titles;
        for (const auto& c : hall->directory().arr()) titles.push_back(c->title);
        return titles;
    }

    static std::vector<std::string> storedCategoryTitles() {
        PDataBase store;
        store.open();
        std::vector<std::string> titles;
        for (const auto& c : store.getRoomClassLimitCount(50)) titles.push_back(c.title);
        store.close();
        return titles;
    }

    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : web.requests()) n += r.path == path;
        return n;
    }

    std::shared_ptr<TableViewCell> cell(int row) {
        // A reload leaves the cells to the next layout. Without this call the table could still
        // return a cell from before the reload, or none.
        hall->directory().table()->layoutIfNeeded();
        return hall->directory().table()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(row, 0));
    }

    // Collects the tags of a row's direct subviews, so an assertion can name exactly which tiles
    // are present and which are gone.
    static std::set<int> tileTags(const std::shared_ptr<TableViewCell>& cell) {
        std::set<int> tags;
        for (const auto& v : cell->contentView()->subviews()) tags.insert(v->tag());
        return tags;
    }

    // Pulls the grid down past the trigger and lets go; the reload starts 0.5 s later.
    void pull() {
        // The assertion proves that the drag went far enough to trigger a refresh; moving the
        // clock by 0.5 s then runs the delayed reload.
        UiTesting::drag(hall->directory().table(), {160, 100}, {160, 300});
        ASSERT_EQ(hall->directory().refreshHeaderView()->state(), RefreshTableHeaderView::State::Loading);
        advance(0.5);
    }

    // The navigation's loading indicator is up (hiding makes it transparent at once and
    // removes it when its fade has ended).
    bool indicatorUp() const {
        auto navigation = hall->navigationController();
        if (!navigation) return false;
        // Walks over all subviews instead of asking for the tag once: a lookup by tag could return
        // an old indicator that is fading out while a new one is up.
        for (const auto& v : navigation->view()->subviews())
            if (v->tag() == custom::kProgressViewTag && v->alpha() > 0) return true;
        return false;
    }

    // Normal is also the state before any pull, so this says something only after pull has seen
    // the header in Loading.
    bool pullClosed() const {
        return hall->directory().refreshHeaderView()->state() == RefreshTableHeaderView::State::Normal;
    }
};

TEST_F(RoomDirectoryTest, OnlineCategoriesAreStoredInOrderAndComeBackOfflineNextTime) {
    clearStore();
    // The ids 9, 2, 7, 4 are deliberately out of order: a list sorted by id would begin with 新秀
    // and fail the comparison below.
    directory.setRoomClasses({{9, "热门", "", 5}, {2, "新秀", "", 4}, {7, "音乐", "", 3}, {4, "交友", "", 2}});
    directory.setRooms(roomsOf(9, 2));
    open();
    ASSERT_TRUE(runUntil([&] { return hall->directory().roomArray().size() == 2; }));
    const std::vector<std::string> order = {"热门", "新秀", "音乐", "交友"};
    EXPECT_EQ(categoryTitles(), order);
    EXPECT_EQ(storedCategoryTitles(), order);
    ASSERT_NE(hall->directory().switchView(), nullptr);
    EXPECT_EQ(hall->directory().switchView()->frame(), (Rect{0, 0, 320, 32}));
    EXPECT_EQ(hall->directory().switchView()->width(), 50);
    EXPECT_EQ(hall->directory().switchView()->buttons()[1]->currentTitle(), "新秀");
    ASSERT_NE(hall->directory().m_subColumnArray(), nullptr);
    ASSERT_EQ(hall->directory().m_subColumnArray()->size(), 4u);
    EXPECT_EQ(hall->directory().m_subColumnArray()->at(2)->name(), "音乐");
    EXPECT_EQ(hall->directory().m_subColumnArray()->at(2)->categoryId(), "8725");
    // The first category is selected on its own, and the request checked below asks for that same
    // id. With nobody signed in, the uid goes out as 0.
    EXPECT_EQ(hall->directory().currentRoomClassId(), 9);

    auto request = web.waitPath(RoomListRoutes::kRoomListPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->queryValue("uid"), "0");
    EXPECT_EQ(request->queryValue("cid"), "9");
    EXPECT_EQ(request->queryValue("type"), "2");

    // The next start, without a network.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    auto next = HallViewControl::make();
    showInNavigation(next);
    ASSERT_TRUE(runUntil([&] { return next->directory().switchView() != nullptr; }));
    // This hall was made directly and not through the registry, so the factory did not store it;
    // the helpers read the hall member and need it set by hand.
    hall = next;
    EXPECT_EQ(categoryTitles(), order);
    // The two rooms can only come from the store here, which shows that the online list was saved
    // along with the categories.
    EXPECT_EQ(hall->directory().roomArray().size(), 2u);
}

TEST_F(RoomDirectoryTest, SevenRoomsGiveThreeRowsAndTheReusedLastRowDropsItsOuterTiles) {
    directory.setRoomClasses({{1, "热门", "", 9}});
    directory.setRooms(roomsOf(1, 9));
    open();
    ASSERT_TRUE(runUntil([&] { return hall->directory().roomArray().size() == 9; }));
    // Three tiles to a row: nine rooms fill three rows, which gives the later reload full cells to
    // reuse.
    EXPECT_EQ(hall->directory().table()->numberOfRowsInSection(0), 3);
    // Kept as bare addresses for comparing identity later; they are not dereferenced.
    std::set<TableViewCell*> before;
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(cell(row), nullptr);
        EXPECT_EQ(tileTags(cell(row)), (std::set<int>{1000, 1001, 1002, 1004}));
        EXPECT_EQ(cell(row)->reuseIdentifier(), "AlbumListItemCell");
        before.insert(cell(row).get());
    }
    EXPECT_EQ(cell(0)->frame().size.height, 105);
    // Tags 1001 and 1002 are the first two columns. Row 1, second column is index 1 * 3 + 1 = 4,
    // hence room 20001 + 4 = 20005 with 10 + 4 = 14 members.
    auto tile = std::static_pointer_cast<HallViewItem>(cell(1)->contentView()->viewWithTag(1002));
    EXPECT_EQ(tile->frame(), (Rect{115, 0, 90, 105}));
    EXPECT_EQ(tile->pRoom()->roomId(), 20005);
    EXPECT_EQ(tile->roomIdLabel()->text(), "20005");
    EXPECT_EQ(tile->peopleNumberLabel()->text(), "14");
    EXPECT_EQ(tile->roomTitleLabel()->text(), "房间20005");

    // Seven rooms still need three rows, but the last one holds just index 6, room 20007. The row
    // count stays the same while two tiles of that row must go.
    directory.setRooms(roomsOf(1, 7));
    hall->directory().pulltoRefresh();
    ASSERT_TRUE(runUntil([&] { return hall->directory().roomArray().size() == 7; }));
    EXPECT_EQ(hall->directory().table()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(tileTags(cell(1)), (std::set<int>{1000, 1001, 1002, 1004}));
    // A freshly made cell would have no tiles to drop, so the next check means something only if
    // this cell was full before.
    ASSERT_TRUE(before.count(cell(2).get())) << "the last row should reuse a full cell";
    EXPECT_EQ(tileTags(cell(2)), (std::set<int>{1000, 1001}));
    EXPECT_EQ(std::static_pointer_cast<HallViewItem>(cell(2)->contentView()->viewWithTag(1001))->pRoom()->roomId(),
              20007);
}

TEST_F(RoomDirectoryTest, WithoutNetworkAnEmptyStoreShowsTheBuiltInListsOutsideReviewMode) {
    for (const bool review : {false, true}) {
        SCOPED_TRACE(review ? "review" : "normal");
        clearStore();
        UserStatus::getGlobalUserStatus()->setIsCheck(review);
        // Lets go of the previous round's hall, whose switch view already exists and would satisfy
        // the wait in openHall at once.
        hall.reset();
        openOffline();
        EXPECT_EQ(categoryTitles(), (std::vector<std::string>{"推荐", "演艺", "同城"}));
        EXPECT_EQ(hall->directory().switchView()->buttons()[2]->currentTitle(), "同城");
        EXPECT_FALSE(indicatorUp());
        // Review mode keeps the built-in categories but gets no built-in rooms, so the checks on
        // rooms are left out for it.
        if (review) {
            EXPECT_TRUE(hall->directory().roomArray().empty());
            EXPECT_EQ(hall->directory().table()->numberOfRowsInSection(0), 0);
            continue;
        }
        // Fifteen rooms at three to a row make the five rows checked next.
        ASSERT_EQ(hall->directory().roomArray().size(), 15u);
        EXPECT_EQ(hall->directory().table()->numberOfRowsInSection(0), 5);
        std::shared_ptr<Room> star;
        for (const auto& room : hall->directory().roomArray()) {
            EXPECT_EQ(room->roomClassId(), -1);
            EXPECT_EQ(room->maxNumber(), 300);
            // Picked by id, because the order of the built-in rooms is not part of this test.
            if (room->roomId() == 10666) star = room;
        }
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->title(), "@星城 一族@");
        EXPECT_EQ(star->iconUrl(), web.baseUrl() + "uploads/10666_523518.jpg");
        EXPECT_EQ(star->port(), "30109");
        EXPECT_EQ(star->memberCount(), 28);
        EXPECT_EQ(star->dxIp(), HallViewControl::kBuiltInDxIp);
        EXPECT_EQ(star->wtIp(), HallViewControl::kBuiltInWtIp);
    }
}

TEST_F(RoomDirectoryTest, APullWithoutNetworkRereadsTheStoreAndClosesAtOnce) {
    clearStore();
    openOffline();
    ASSERT_EQ(hall->directory().roomArray().size(), 15u);
    {
        PDataBase store;
        store.open();
        // Category -1 is the one the built-in rooms carry, so the reread finds 15 + 1 = 16 rooms,
        // and 16 at three to a row need 6 rows.
        store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
            30001, "新房间", "", 1, 100, -1, "127.0.1.1", "127.0.2.2", "9000");
        store.close();
    }
    pull();
    // Checked without waiting: with no request to wait for, the header must be closed as soon as
    // the delayed reload has run.
    EXPECT_TRUE(pullClosed());
    EXPECT_EQ(hall->directory().roomArray().size(), 16u);
    EXPECT_EQ(hall->directory().table()->numberOfRowsInSection(0), 6);
    EXPECT_EQ(requestsTo(RoomListRoutes::kRoomListPath), 0u);
}

// The category replies that fall back to the store.
TEST_F(RoomDirectoryTest, CategoryFailuresDropTheIndicatorAndShowTheStoredCategories) {
    struct Case {
        std::string name;
        std::function<void(RoomDirectoryTest&)> arrange;
    };
    // One case each for a failure of the HTTP request, a valid reply with an empty list, and a
    // valid reply that carries an error code. The hall must treat the three alike.
    const std::vector<Case> cases = {
        {"failed request",
         [](RoomDirectoryTest& t) {
             t.web.route(RoomListRoutes::kRoomClassesPath, peers::WebReply::text("busy", "text/plain", 500));
         }},
        {"no category", [](RoomDirectoryTest& t) { t.directory.setRoomClasses({}); }},
        {"error text",
         [](RoomDirectoryTest& t) {
             t.web.route(RoomListRoutes::kRoomClassesPath,
                         peers::WebReply::json(peers::ServiceWebPeer::envelope("A00001", "服务器忙")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PDataBase store;
        store.open();
        store.deleteRoomClass();
        // The last argument is the sort field, which puts 甲 before 乙.
        store.insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(1, "甲", "", 1, 1);
        store.insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(5, "乙", "", 1, 2);
        store.close();
        // A good reply with a title the store doesn't have is set before the case spoils it. If
        // the hall ever took the web's list, 网上 would appear in place of 甲 and 乙.
        directory.setRoomClasses({{8, "网上", "", 1}});
        c.arrange(*this);
        hall.reset();
        // Together with dropping the hall this makes each round behave like a new start of the
        // program.
        HallViewControl::resetProcessFlags();
        // A failed ASSERT inside a helper leaves only the helper; this macro makes the test stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(openHall());
        EXPECT_FALSE(indicatorUp());
        EXPECT_EQ(categoryTitles(), (std::vector<std::string>{"甲", "乙"}));
        EXPECT_EQ(hall->directory().switchView()->buttons().size(), 2u);
    }
}

TEST_F(RoomDirectoryTest, RoomRepliesAlwaysCloseThePullAndOnlyTheFirstListLogsIn) {
    directory.setRoomClasses({{1, "热门", "", 1}});
    // The four rooms are in category 1, the same as the stored room 80001, which matters for the
    // count after the failed request.
    directory.setRooms(roomsOf(1, 4));
    // The account the automatic login asks for is refused: a toast, nothing over the grid.
    accounts.setRawReply(R"({"flag": 0, "msg": "没有帐号"})");
    open();
    ASSERT_TRUE(runUntil([&] { return hall->directory().roomArray().size() == 4; }));
    // The first successful list of the process logs in (nobody saved: an account is fetched).
    ASSERT_TRUE(runUntil([&] { return accountRequests() == 1; }));
    EXPECT_TRUE(HallViewControl::firstListFlag());
    // The toast is compared as a whole, including the leading space.
    const std::vector<std::string> refused = {" 没有帐号"};
    ASSERT_TRUE(runUntil([&] {
        const auto texts = toastTexts();
        return std::find(texts.begin(), texts.end(), refused[0]) != texts.end();
    }));

    // A failed request shows the category's stored rooms (the four just stored and 80001).
    web.route(RoomListRoutes::kRoomListPath, peers::WebReply::text("busy", "text/plain", 500));
    pull();
    ASSERT_TRUE(runUntil([&] { return pullClosed(); }));
    // Four rooms saved from the first list plus 80001 make five.
    EXPECT_EQ(hall->directory().roomArray().size(), 5u);

    // An error text empties the grid.
    web.route(RoomListRoutes::kRoomListPath,
              peers::WebReply::json(peers::ServiceWebPeer::envelope("A00001", "列表出错")));
    pull();
    ASSERT_TRUE(runUntil([&] { return pullClosed(); }));
    // An error text is handled differently from a failed request here: the stored rooms are not
    // shown. For categories both fall back to the store.
    EXPECT_TRUE(hall->directory().roomArray().empty());
    EXPECT_EQ(hall->directory().table()->numberOfRowsInSection(0), 0);

    // A second successful list closes the pull but logs nobody in again.
    RoomListRoutes again{web};
    // The new routes take over from the failing replies set above. Two rooms, a number not seen
    // before in this test, show that the grid was filled from this reply.
    again.setRooms(roomsOf(1, 2));
    pull();
    ASSERT_TRUE(runUntil([&] { return pullClosed() && hall->directory().roomArray().size() == 2; }));
    // Gives a second login the chance to start before the requests are counted; otherwise the
    // count could be right merely because it was read too early.
    drain();
    EXPECT_EQ(accountRequests(), 1u);
}

TEST_F(RoomDirectoryTest, ScrollingDownAndBackFetchesEachPictureOnce) {
    const std::string root = web.baseUrl();
    const auto rooms = roomsOf(1, 30, 40001, root);
    const auto png = Image::imageWithColor(Color::redColor(), {4, 4})->pngData();
    for (const auto& room : rooms)
        web.route("/pic/" + std::to_string(room.roomid) + ".png", peers::WebReply::text(png, "image/png"));
    directory.setRoomClasses({{1, "热门", "", 30}});
    directory.setRooms(rooms);
    open();
    ASSERT_TRUE(runUntil([&] { return hall->directory().roomArray().size() == 30; }));
    auto table = hall->directory().table();
    // Lays the table out so that the tiles in sight ask for their pictures, then waits until none
    // of them is loading. The content view holds other views too, hence the cast that skips them.
    auto settle = [&] {
        table->layoutIfNeeded();
        return runUntil([&] {
            for (const auto& c : table->visibleCells())
                for (const auto& v : c->contentView()->subviews())
                    if (auto tile = std::dynamic_pointer_cast<HallViewItem>(v); tile && tile->iConImage()->isLoading())
                        return false;
            return true;
        });
    };
    ASSERT_TRUE(settle());
    // Moves by 105, the height of one row, so that no row is jumped over.
    for (double y = 0; y <= table->maximumContentOffset().y; y += 105) {
        table->setContentOffset({0, y});
        ASSERT_TRUE(settle());
    }
    // The loop stops short when the maximum is not a multiple of 105: with a maximum of 640 its
    // last step would be 630. This goes to the very end.
    table->setContentOffset(table->maximumContentOffset());
    ASSERT_TRUE(settle());
    for (double y = table->maximumContentOffset().y; y >= 0; y -= 105) {
        table->setContentOffset({0, y});
        ASSERT_TRUE(settle());
    }
    // Likewise on the way back, where steps of 105 from the end may not land on 0.
    table->setContentOffset({0, 0});
    ASSERT_TRUE(settle());
    // A count of 2 would mean that a reused cell fetched its picture again, and 0 that a tile
    // never asked for it.
    for (const auto& room : rooms)
        EXPECT_EQ(requestsTo("/pic/" + std::to_string(room.roomid) + ".png"), 1u) << room.roomid;
}

TEST_F(RoomDirectoryTest, ATapOnATileEntersItsRoom) {
    directory.setRoomClasses({{1, "热门", "", 2}});
    directory.setRooms(roomsOf(1, 2));
    // Signed in: the first list logs nobody in, so nothing covers the grid.
    signIn("10086");
    open();
    ASSERT_TRUE(runUntil([&] { return hall->directory().roomArray().size() == 2; }));
    // Tag 1002 is the second tile of the first row, room 20002.
    auto tile = std::static_pointer_cast<HallViewItem>(cell(0)->contentView()->viewWithTag(1002));
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(UiTesting::tap(tile->button()));
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(madeMutex);
        return !anchors.empty();
    }));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->selRoom()->roomId(), 20002);
}

// An entry that stops lets its selection go: after a tap refused for want of a sign-in, and
// after a hung-up screen without an entered room was forgotten, another tile enters its room.
TEST_F(RoomDirectoryTest, AStoppedEntryLeavesNoSelectionBehind) {
    directory.setRoomClasses({{1, "热门", "", 2}});
    directory.setRooms(roomsOf(1, 2));
    signIn("10086");
    open();
    ASSERT_TRUE(runUntil([&] { return hall->directory().roomArray().size() == 2; }));
    // Looks the button up on each use, because the table may have put other cells in place since
    // the last tap.
    auto tile = [&](int tag) {
        return std::static_pointer_cast<HallViewItem>(cell(0)->contentView()->viewWithTag(tag))->button();
    };
    auto anchorCount = [&] {
        std::lock_guard lock(madeMutex);
        return anchors.size();
    };
    auto status = UserStatus::getGlobalUserStatus();

    // The user id stays as signIn set it; the flag alone must be enough to refuse the entry.
    status->setIsLogin(false);
    ASSERT_TRUE(tile(1001)->window());
    ASSERT_TRUE(UiTesting::tap(tile(1001)));
    drain();
    EXPECT_FALSE(status->selRoom());
    status->setIsLogin(true);
    // If the refused tap had left room 20001 selected, this tap could not enter 20002.
    ASSERT_TRUE(UiTesting::tap(tile(1002)));
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 1; }));
    EXPECT_EQ(status->selRoom()->roomId(), 20002);

    // The room screen hung up without an entered room, as after a failed entry.
    // (The room screen lets the selection go when it is left; the stand-in does not.)
    ASSERT_TRUE(runUntil([&] { return hallNavigation()->viewControllers().size() == 2; }));
    status->setSelRoom(nullptr);
    status->setEnterRoom(nullptr);
    hallNavigation()->popViewControllerAnimated(false);
    drain();
    // Made directly and not through the registry, so it isn't added to anchors and the count stays
    // at 1.
    status->setHangupAnchorView(std::make_shared<hallsupport::AnchorStandIn>());
    ASSERT_TRUE(tile(1001)->window());  // the hall is shown again
    ASSERT_TRUE(UiTesting::tap(tile(1001)));
    drain();
    // This tap is used up by forgetting the hung-up screen: no room screen is made, and the
    // selection is cleared with it.
    EXPECT_FALSE(status->hangupAnchorView());
    EXPECT_FALSE(status->selRoom());
    EXPECT_EQ(anchorCount(), 1u);
    ASSERT_TRUE(UiTesting::tap(tile(1002)));
    // The second screen made by the registry shows that the hall accepts a tap again after the
    // stopped entry.
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 2; }));
    EXPECT_EQ(status->selRoom()->roomId(), 20002);
}

}  // namespace
