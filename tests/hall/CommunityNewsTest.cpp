// The community news against the store: the overview by type with unread counts, marking a
// type read, the rebuild on stored pushed messages, the detail list with its row heights,
// editing and deletion (another user's copy stays), and entering an invitation's room.
#include "HallTestSupport.h"
#include "platform/ui/lists/TableView.h"

#include "core/models/Room.h"
#include "hall/CommunityCell.h"
#include "hall/CommunityNews.h"
#include "hall/DetailedCommunityView.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableViewCell.h"
#include "shell/login/LoginViewController.h"

#include <sqlite3.h>

using namespace platform::ui;
using platform::Value;

namespace {

// Serves as the uid of stored rows and, turned into text, as the account that signs in; the two
// must agree for the messages to be found.
constexpr int64_t kUser = 10086;

// Feeds the message store directly, pushes the overview or a detail list over the hall and reads
// back the rows. Rooms entered from an invitation are observed through the user status and the
// number of anchors made.
struct CommunityNewsTest : HallTest {
    std::shared_ptr<CommunityNews> news;

    // The store outlives a single test, so rows of the three message types are removed first;
    // leftovers would change the unread counts and list sizes.
    CommunityNewsTest() {
        PDataBase store;
        store.open();
        store.deleteMessageByType(0);
        store.deleteMessageByType(2);
        store.deleteMessageByType(100);
        store.close();
    }
    // The selected room and the referrer's record live in the global user status and would
    // otherwise reach the next test.
    ~CommunityNewsTest() override {
        auto status = UserStatus::getGlobalUserStatus();
        status->setSelRoom(nullptr);
        status->setDicRefroomInfo(Value());
    }

    // Opens and closes the store for each row, so nothing stays open while the screens use it.
    // Title and time are the same for every row, so the order seen in the lists cannot come from
    // the time.
    static void store(int64_t uid, int64_t id, int type, const std::string& content, int roomId = 0) {
        PDataBase db;
        db.open();
        db.insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
            uid, id, "标题", content, "2024-06-01 10:00:00", type, roomId, "", "nick");
        db.close();
    }

    // The overview pushed over the hall.
    void openNews() {
        open();
        news = CommunityNews::make();
        hallNavigation()->pushViewControllerAnimated(news, false);
        drain();
    }

    // The delegate is set before the push, so the overview is already connected when the detail
    // screen appears.
    std::shared_ptr<DetailedCommunityView> openType(int type) {
        auto detail = DetailedCommunityView::make(type);
        detail->setDelegate(news);
        hallNavigation()->pushViewControllerAnimated(detail, false);
        drain();
        return detail;
    }

    std::vector<std::pair<std::string, std::string>> overviewRows() {
        std::vector<std::pair<std::string, std::string>> rows;
        auto table = news->showLastMessageTable();
        // The table is laid out before its cells are asked for. A row without a community cell is
        // skipped, so it shows up as a shorter list in the comparison.
        table->layoutIfNeeded();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<CommunityCell>(
                table->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(r, 0)));
            if (!cell) continue;
            rows.emplace_back(cell->titleLabel()->text(), cell->notReadBtn()->currentTitle());
        }
        return rows;
    }

    // Gives null both when the bar has no right item and when that item's view is not a button.
    std::shared_ptr<Button> editButton(const std::shared_ptr<DetailedCommunityView>& detail) {
        auto item = detail->navigationItem().rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<Button>(item->customView()) : nullptr;
    }

    // The lock is needed because the list of anchors is shared. The tests read its size as the
    // number of rooms entered so far.
    size_t anchorCount() {
        std::lock_guard lock(madeMutex);
        return anchors.size();
    }
};

TEST_F(CommunityNewsTest, TheOverviewCountsUnreadByTypeAndOpeningATypeMarksItRead) {
    signIn(std::to_string(kUser));
    for (int i = 1; i <= 3; ++i) store(kUser, i, 2, "系统通知" + std::to_string(i));
    // The uid -1 row counts for the signed-in user, whereas the row for 777 must not appear at
    // all. That leaves two types, with 3 and 1 unread.
    store(-1, 9, 100, "邀请你进入房间", 80001);
    store(777, 20, 0, "别人的活动");
    openNews();
    EXPECT_EQ(news->navigationItem().title(), "消息");
    EXPECT_EQ(overviewRows(), (std::vector<std::pair<std::string, std::string>>{{"系统消息", "3"}, {"邀请消息", "1"}}));
    EXPECT_EQ(news->showLastMessageList()[0].lastMessage.messageid(), 3);
    EXPECT_EQ(news->tableViewHeightForRowAtIndexPath(*news->showLastMessageTable(), {0, 0}), 78);

    // (The first row lies under the stand-in navigation's bar: the selection stands for the tap.)
    news->tableViewDidSelectRowAtIndexPath(*news->showLastMessageTable(), {0, 0});
    auto detail = std::dynamic_pointer_cast<DetailedCommunityView>(hallNavigation()->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->nType(), 2);
    EXPECT_EQ(detail->navigationItem().title(), "系统消息");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    // The detail screen keeps its store open only while it is on the stack. Popping it closes the
    // store and brings the overview back with this type at 0 and the invitations still at 1.
    EXPECT_TRUE(detail->storeOpen());
    hallNavigation()->popViewControllerAnimated(false);
    drain();
    EXPECT_FALSE(detail->storeOpen());
    EXPECT_EQ(overviewRows(), (std::vector<std::pair<std::string, std::string>>{{"系统消息", "0"}, {"邀请消息", "1"}}));

    // Stored pushed messages are announced: the overview is rebuilt.
    store(kUser, 30, 0, "新活动");
    platform::NotificationCenter::defaultCenter().post(CommunityNews::kMessagesStored);
    EXPECT_EQ(overviewRows(), (std::vector<std::pair<std::string, std::string>>{
                                  {"活动中心", "1"}, {"系统消息", "0"}, {"邀请消息", "1"}}));
}

// Pushed over another screen (the conversation list's "消息" does so, under its selected tab) the
// overview offers the way back; as the root of its own stack it has none.
TEST_F(CommunityNewsTest, PushedTheOverviewLeadsBack) {
    signIn(std::to_string(kUser));
    openNews();
    const auto& back = news->navigationItem().leftBarButtonItems();
    ASSERT_FALSE(back.empty());
    ASSERT_TRUE(UiTesting::tap(back.back()->customView()));
    EXPECT_TRUE(runUntil([this] { return hallNavigation()->topViewController() == hall; }));

    // A second overview becomes the bottom of its own stack, where there is nothing to go back to.
    auto root = CommunityNews::make();
    showInNavigation(root);
    EXPECT_TRUE(root->navigationItem().leftBarButtonItems().empty());
}

TEST_F(CommunityNewsTest, TheDetailListsTheFiftyNewestWithRowsSizedByTheirText) {
    signIn(std::to_string(kUser));
    for (int i = 1; i <= 60; ++i) store(kUser, i, 2, "短");
    openNews();
    auto detail = openType(2);
    ASSERT_EQ(detail->messageArray().size(), 50u);
    EXPECT_EQ(detail->messageArray().front().messageid(), 60);
    // Of 60 stored messages the 50 with the highest ids remain, so the last one is 60 - 50 + 1 =
    // 11.
    EXPECT_EQ(detail->messageArray().back().messageid(), 11);

    // One line would need only about 16 + 30 = 46 points, so 80 is the least height of a row.
    EXPECT_EQ(DetailedCommunityView::rowHeightForContent("短"), 80);
    // 100 wide characters in 210 points at 13 points: 16 a line, 7 lines of 15.6 (109.2,
    // measured sizes round up to whole points).
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "字";
    // The text height of 109.2 becomes 110, and 30 points are added around it: 140, which is above
    // the minimum.
    EXPECT_EQ(DetailedCommunityView::rowHeightForContent(wide), 110 + 30);
    EXPECT_EQ(detail->tableViewHeightForRowAtIndexPath(*detail->table(), {0, 1}), 80);
}

TEST_F(CommunityNewsTest, DeletingTheLastRowKeepsEditEnabledUntilEditingEnds) {
    signIn(std::to_string(kUser));
    store(kUser, 5, 2, "唯一的消息");
    openNews();
    auto detail = openType(2);
    ASSERT_NE(editButton(detail), nullptr);
    EXPECT_EQ(editButton(detail)->currentTitle(), "编辑");
    EXPECT_TRUE(editButton(detail)->isEnabled());
    ASSERT_TRUE(UiTesting::tap(editButton(detail)));
    EXPECT_TRUE(detail->table()->isEditing());
    EXPECT_EQ(editButton(detail)->currentTitle(), "取消");

    detail->tableViewCommitEditingStyleForRowAtIndexPath(*detail->table(), TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_TRUE(detail->messageArray().empty());
    // The same button ends the editing. If it were disabled as soon as the list became empty, the
    // table could not leave editing mode; it is disabled only after the second tap.
    EXPECT_TRUE(editButton(detail)->isEnabled());
    ASSERT_TRUE(UiTesting::tap(editButton(detail)));
    EXPECT_FALSE(detail->table()->isEditing());
    EXPECT_EQ(editButton(detail)->currentTitle(), "编辑");
    EXPECT_FALSE(editButton(detail)->isEnabled());
}

TEST_F(CommunityNewsTest, DeletingAMessageLeavesAnotherUsersRowWithTheSameId) {
    signIn(std::to_string(kUser));
    store(kUser, 5, 2, "我的消息");
    {
        // This row has the message id 5 as well but belongs to uid 777, so a deletion that matches
        // the message id alone would take it too. The block closes the store before the screens
        // open theirs.
        PDataBase db;
        db.open();
        ASSERT_EQ(
            sqlite3_exec(db.db(),
                         "insert into offmessage(id, uid, message_id, title, content, message_time, message_type, "
                         "roomid, iconurl, nickname) values(900005, 777, 5, '', '他的消息', 't', 2, 0, '', '');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        db.close();
    }
    openNews();
    auto detail = openType(2);
    ASSERT_EQ(detail->messageArray().size(), 1u);
    detail->tableViewCommitEditingStyleForRowAtIndexPath(*detail->table(), TableViewCellEditingStyle::Delete, {0, 0});
    PDataBase db;
    db.open();
    // Read through a new connection, so the check covers what was really deleted from the store
    // and not just the list on screen.
    EXPECT_TRUE(db.getMessageLimitCountByUidAndTypeSetTypeSetCount(kUser, 2, 10).empty());
    const auto others = db.getMessageLimitCountByUidAndTypeSetTypeSetCount(777, 2, 10);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].content(), "他的消息");
}

TEST_F(CommunityNewsTest, AnInvitationEntersItsCachedRoomOrTheReferrersRoom) {
    signIn(std::to_string(kUser));
    store(kUser, 1, 100, "缓存的房间", 80001);
    store(kUser, 2, 100, "邀请人的房间", 90001);
    store(kUser, 3, 2, "系统消息带房间", 80001);
    openNews();
    auto status = UserStatus::getGlobalUserStatus();

    // A system message does nothing, even with a room number.
    auto system = openType(2);
    system->tableViewDidSelectRowAtIndexPath(*system->table(), {0, 0});
    drain();
    EXPECT_EQ(anchorCount(), 0u);
    // Takes the system list off the stack before the invitations are opened over the overview.
    hallNavigation()->popViewControllerAnimated(false);

    auto detail = openType(100);
    ASSERT_EQ(detail->messageArray().size(), 2u);  // newest first: 90001, then 80001
    detail->tableViewDidSelectRowAtIndexPath(*detail->table(), {0, 1});
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 1; }));
    EXPECT_EQ(status->selRoom()->roomId(), 80001);
    // The message text is different, so this title can only come from the cached room.
    EXPECT_EQ(status->selRoom()->title(), "Music room");

    // Not cached: the referrer's room, once its record is complete.
    status->setSelRoom(nullptr);
    // Entering the room moved on from the list, so the stack is brought back to it before the next
    // selection.
    hallNavigation()->popToViewControllerAnimated(detail, false);
    Value::Dictionary referrer;
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{{"RefRoomID", "90001"},
                                                                               {"RefRoomName", "邀请人房间"},
                                                                               {"RefRoomDXIP", "127.0.3.3"},
                                                                               {"RefRoomWTIP", "127.0.4.4"},
                                                                               {"RefPort", "9100"},
                                                                               {"RefUserID", "555"}})
        referrer.set(k, Value(v));
    status->setDicRefroomInfo(Value(referrer));
    detail->tableViewDidSelectRowAtIndexPath(*detail->table(), {0, 0});
    drain();
    EXPECT_EQ(anchorCount(), 1u);  // six entries: nothing
    // The seventh entry completes the record, and the same selection now enters a room, raising
    // the count from 1 to 2.
    referrer.set("RefUserName", Value("邀请人"));
    status->setDicRefroomInfo(Value(referrer));
    detail->tableViewDidSelectRowAtIndexPath(*detail->table(), {0, 0});
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 2; }));
    auto room = status->selRoom();
    EXPECT_EQ(room->roomId(), 90001);
    // The record has no such entry, so 500 is set by the code that builds the room; port and
    // address are copied from the record.
    EXPECT_EQ(room->maxNumber(), 500);
    EXPECT_EQ(room->port(), "9100");
    EXPECT_EQ(room->dxIp(), "127.0.3.3");
}

TEST_F(CommunityNewsTest, SignedOutAnInvitationAsksToSignInAndLoginOpensTheLoginScreen) {
    // A message with uid -1 is listed even with nobody signed in, which is what makes this path
    // reachable.
    store(-1, 1, 100, "邀请", 80001);
    openNews();
    auto detail = openType(100);
    ASSERT_EQ(detail->messageArray().size(), 1u);
    detail->tableViewDidSelectRowAtIndexPath(*detail->table(), {0, 0});
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->tag(), 100);
    EXPECT_EQ(alert->message(), "需要先登录才能进入房间！");
    // The button at index 1 leads to the login screen. No room is entered along the way, so the
    // anchor count stays 0.
    ASSERT_TRUE(UiTesting::tapAlertButton(1));
    drain();
    EXPECT_NE(std::dynamic_pointer_cast<LoginViewController>(hallNavigation()->topViewController()), nullptr);
    EXPECT_EQ(anchorCount(), 0u);
}

}  // namespace
