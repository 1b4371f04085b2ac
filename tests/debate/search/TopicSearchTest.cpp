// The topic search against the web peer's debate routes: the rules of a search and what it
// sends, the history table, the results grouped by topic state (nothing stored), the
// "nothing found" refusal, late replies, and opening a found topic: the past-debate screen
// for one that is over, the room for a live one.
#include "DebateSearchSupport.h"
#include "platform/ui/lists/TableView.h"

#include "core/models/Room.h"
#include "debate/models/BKRoomList.h"
#include "debate/models/Brisko.h"
#include "debate/search/SearchTitleViewController.h"
#include "debate/views/BriskoCellView.h"
#include "platform/foundation/Charset.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "shell/room/RoomEntry.h"

#include <condition_variable>

using namespace platform::ui;

namespace {

struct TopicSearchTest : DebateSearchTest {
    std::shared_ptr<SearchTitleViewController> search;

    // Pushing the screen makes it appear, which pushToRoom() requires before it opens anything.
    // OpeningTopics does without this helper in order to test the state before that.
    void open() {
        navigation = showInNavigation(std::make_shared<ViewController>());
        search = SearchTitleViewController::make();
        navigation->pushViewControllerAnimated(search, false);
        drain();
    }

    // Old text is deleted step by step through the field, as a user would do it, until the field
    // is empty or refuses. Typing an empty text therefore just clears the field.
    void type(const std::string& text) {
        auto field = search->searchBar()->textField();
        field->becomeFirstResponder();
        while (!field->text().empty() && field->deleteBackward()) {
        }
        UiTesting::typeText(field, text);
    }

    // A refused text starts no search, so the wait ends at once. If the wait fails, the assertion
    // leaves only this helper and the calling test goes on.
    void searchFor(const std::string& text) {
        type(text);
        search->searchBar()->pressSearch();
        ASSERT_TRUE(runUntil([&] { return !search->isSearching(); }));
    }

    // Reads through a store of its own, not the screen's. The words come newest first, and 100 is
    // far above what a test stores.
    static std::vector<std::string> storedWords(int64_t uid) {
        PDataBase store;
        store.open();
        auto words = store.getBriskoTitleKeyWordListSetRowCount(uid, 100);
        store.close();
        return words;
    }

    // The tiles of each result row, as room numbers.
    std::vector<std::vector<int64_t>> tilesShown() {
        std::vector<std::vector<int64_t>> rows;
        auto table = search->tableView();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            // Cells are requested from the screen directly, so rows count whether or not they are
            // scrolled into view. A row with one topic may still hold a second, hidden tile, which
            // is skipped below.
            auto cell = search->tableViewCellForRowAtIndexPath(*table, {0, r});
            std::vector<int64_t> ids;
            for (const auto& v : cell->contentView()->subviews())
                if (auto tile = std::dynamic_pointer_cast<BriskoCellView>(v); tile && !tile->isHidden())
                    ids.push_back(tile->brisko()->room->roomId());
            rows.push_back(ids);
        }
        return rows;
    }

    // A row holds two topics, so index 3 is the second tile of row 1. Hidden tiles are counted
    // too, which keeps the position within the row right; at() throws if the tile is missing.
    std::shared_ptr<Brisko> topicShown(size_t index) {
        auto cell = search->tableViewCellForRowAtIndexPath(*search->tableView(), {0, static_cast<int>(index / 2)});
        std::vector<std::shared_ptr<BriskoCellView>> tiles;
        for (const auto& v : cell->contentView()->subviews())
            if (auto tile = std::dynamic_pointer_cast<BriskoCellView>(v)) tiles.push_back(tile);
        return tiles.at(index % 2)->brisko();
    }
};

TEST_F(TopicSearchTest, TheRulesOfATitleSearch) {
    // One topic answers both searches that go out: 辩论 is part of its title and 10026 is its room
    // number.
    debates.setTopics({topic(10026, "辩论一下", 2)});
    open();
    EXPECT_EQ(search->navigationItem().title(), "搜索房间");
    EXPECT_EQ(search->searchBar()->placeholder(), "输入您感兴趣的杠题名称");
    EXPECT_TRUE(search->storeOpen());
    struct Case {
        std::string text;
        std::string toast;  // empty: the search goes out
    };
    // The length is checked before the content: one character is too short, while two blanks are
    // long enough and fail as blank, the ideographic space included. Length means characters, not
    // bytes, since 辩 alone takes three bytes in UTF-8.
    const std::vector<Case> cases = {
        {"", "杠题至少2个字"},
        {"辩", "杠题至少2个字"},
        {"  ", "请输入正确的搜索字符"},
        {"\u3000\u3000", "请输入正确的搜索字符"},
        {"辩论", ""},
        {"10026", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Counts are taken before each case, because requests and toasts add up over the whole
        // table.
        const size_t sent = web.requestCount(peers::DebateRoutes::kSearchPath);
        const size_t toasts = toastTexts().size();
        searchFor(c.text);
        if (c.toast.empty()) {
            EXPECT_EQ(web.requestCount(peers::DebateRoutes::kSearchPath), sent + 1);
            EXPECT_EQ(search->type(), 1);
            EXPECT_EQ(search->filteredArray().size(), 1u);
        } else {
            EXPECT_EQ(web.requestCount(peers::DebateRoutes::kSearchPath), sent);
            ASSERT_EQ(toastTexts().size(), toasts + 1);
            EXPECT_EQ(toastTexts().back(), c.toast);
        }
    }
    // The newest word comes first, and the four refused texts were not stored.
    EXPECT_EQ(storedWords(0), (std::vector<std::string>{"10026", "辩论"}));
    // This yields the earlier of the two requests, the one for 辩论. Its keyword travels as GB18030
    // bytes, not as UTF-8.
    auto request = web.waitPath(peers::DebateRoutes::kSearchPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->queryValue("keywords"), platform::utf8ToGb18030("辩论"));
    EXPECT_EQ(request->queryValue("type"), "2");

    // Without a network: the alert, nothing stored or sent.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    type("没有网络");
    search->searchBar()->pressSearch();
    EXPECT_NE(std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()), nullptr);
    // Still the two requests from the table above, so the third search never left.
    EXPECT_EQ(web.requestCount(peers::DebateRoutes::kSearchPath), 2u);
    EXPECT_EQ(storedWords(0).size(), 2u);
}

TEST_F(TopicSearchTest, TopicsAreGroupedLiveNotBegunOverAndNothingIsStored) {
    debates.setTopics({topic(1, "辩题甲", -1), topic(2, "辩题乙", 2), topic(3, "辩题丙", 5), topic(4, "辩题丁", 0),
                       topic(5, "辩题戊", 2)});
    open();
    searchFor("辩题");
    ASSERT_EQ(search->type(), 1);
    // State 2 comes first in the order of the reply (rooms 2 and 5), then state 5 (room 3), then
    // -1 (room 1). Room 4 with state 0 belongs to none of these groups and is not shown.
    EXPECT_EQ(tilesShown(), (std::vector<std::vector<int64_t>>{{2, 5}, {3, 1}}));
    EXPECT_EQ(search->tableViewHeightForRowAtIndexPath(*search->tableView(), {0, 0}), 127);
    // Results have no header; the history shows the tool view there instead.
    EXPECT_EQ(search->tableViewViewForHeaderInSection(*search->tableView(), 0), nullptr);

    // The tiles' places, the divider, and the topic items built from the found rooms.
    auto cell = search->tableViewCellForRowAtIndexPath(*search->tableView(), {0, 0});
    std::vector<Rect> frames;
    std::shared_ptr<ImageView> divider;
    for (const auto& v : cell->contentView()->subviews()) {
        if (std::dynamic_pointer_cast<BriskoCellView>(v))
            frames.push_back(v->frame());
        else if (auto image = std::dynamic_pointer_cast<ImageView>(v))
            divider = image;
    }
    // The first tile ends at 7.5 + 147 = 154.5 and the second starts at 164.5, which leaves a gap
    // of 10.
    EXPECT_EQ(frames, (std::vector<Rect>{{7.5, 0, 147, 127}, {164.5, 0, 147, 127}}));
    ASSERT_NE(divider, nullptr);
    // The divider lies over the tiles' bottom edge: 125 + 2 = 127, the height of the row.
    EXPECT_EQ(divider->frame().origin.y, 125);
    EXPECT_EQ(divider->frame().size.height, 2);
    auto live = topicShown(0);
    EXPECT_TRUE(live->isLive);
    EXPECT_EQ(live->title, "辩题乙");
    EXPECT_EQ(live->topicId, "20");
    EXPECT_EQ(live->masterId, "902");
    EXPECT_EQ(live->status, 2);
    // Index 3 is the last tile shown, room 1, whose state -1 means the debate is over.
    auto over = topicShown(3);
    EXPECT_FALSE(over->isLive);
    EXPECT_EQ(over->status, -1);

    PDataBase store;
    store.open();
    // The fixture emptied the room table, so a row for room 2 could only have come from this
    // search.
    EXPECT_TRUE(store.getRoomByID(2).empty());
    store.close();

    // Three topics fill two rows: two tiles and one.
    debates.setTopics({topic(7, "三个", 2), topic(8, "三个", 5), topic(9, "三个", -1)});
    searchFor("三个");
    // The three topics belong to three different groups, yet 7 and 8 share a row: groups follow
    // one another without starting a new row.
    EXPECT_EQ(tilesShown(), (std::vector<std::vector<int64_t>>{{7, 8}, {9}}));
}

TEST_F(TopicSearchTest, NothingFoundShowsNoResultsAndTheHistory) {
    signIn();
    debates.setTopics({topic(1, "辩题", 2)});
    open();
    searchFor("没有的题");
    const auto toasts = UiTesting::findByClass("Toast");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<Toast>(toasts[0])->text(), "没有搜索结果");
    EXPECT_EQ(std::static_pointer_cast<Toast>(toasts[0])->duration(), 1.5);
    // Type 0 is the history and 1 the results; a search without a hit falls back to the history.
    EXPECT_EQ(search->type(), 0);
    EXPECT_EQ(search->tableViewViewForHeaderInSection(*search->tableView(), 0), search->toolView());
    // The word is stored under the signed-in user's id even though nothing was found.
    EXPECT_EQ(storedWords(kUser), (std::vector<std::string>{"没有的题"}));

    // Another refusal is shown as it is.
    web.route(peers::DebateRoutes::kSearchPath, [](const peers::WebRequest&) {
        const std::string body = peers::ServiceWebPeer::envelope("A40001", "搜索关键字错误");
        return peers::WebReply::json(peers::Bytes(body.begin(), body.end()));
    });
    searchFor("辩题");
    EXPECT_EQ(toastTexts().back(), "搜索关键字错误");

    // Emptying the field reads the history; a tap on a half fills the field.
    type("");
    // The refused search for 辩题 was stored as well and, being newer, stands first.
    EXPECT_EQ(search->havesearchedArray(), (std::vector<std::string>{"辩题", "没有的题"}));
    auto cell = search->tableViewCellForRowAtIndexPath(*search->tableView(), {0, 0});
    std::vector<std::shared_ptr<Button>> halves;
    for (const auto& v : cell->contentView()->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v)) halves.push_back(b);
    ASSERT_EQ(halves.size(), 2u);
    const size_t sent = web.requestCount(peers::DebateRoutes::kSearchPath);
    // The second half holds the older word. A tap only copies it into the field; the request count
    // below must not move until the user presses search.
    halves[1]->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(search->searchBar()->text(), "没有的题");
    drain();
    EXPECT_EQ(web.requestCount(peers::DebateRoutes::kSearchPath), sent);
}

// The first search is held back in the peer while a second one overtakes it. When the first reply
// finally arrives, it may fill its own list but must not change what the table shows.
TEST_F(TopicSearchTest, ALateReplyOfAnEarlierSearchChangesNothing) {
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    web.route(peers::DebateRoutes::kSearchPath, [&](const peers::WebRequest& request) {
        const auto key = platform::gb18030ToUtf8(request.queryValue("keywords").value_or(""));
        const bool slow = key == "慢的";
        if (slow) {
            std::unique_lock lock(mutex);
            // The flag is tested as well as the signal, so a release that comes before the wait
            // begins is not lost.
            cv.wait(lock, [&] { return released; });
        }
        const std::string body = peers::ServiceWebPeer::success(
            peers::RoomListRoutes::listData({peers::DebateRoutes::topicJson(topic(slow ? 111 : 222, *key, 2))}, 1));
        return peers::WebReply::json(peers::Bytes(body.begin(), body.end()));
    });
    auto release = [&] {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        cv.notify_all();
    };
    // A failed assertion leaves the test early, and the peer's handler would then wait forever.
    // The guard releases it on the way out and, being declared last, runs while the mutex and the
    // condition still exist. Releasing twice does no harm.
    struct Guard {
        std::function<void()> f;
        ~Guard() { f(); }
    } guard{release};
    open();

    type("慢的");
    // searchFor() cannot be used here: it would wait for the very reply that is being held back.
    search->searchBar()->pressSearch();
    // This reference keeps the first list alive after the screen has dropped it, so the late reply
    // still has somewhere to arrive.
    std::shared_ptr<BKRoomList> first = search->roomlist();
    ASSERT_NE(first, nullptr);
    // The slow request must have reached the peer before the next search starts, or the two could
    // arrive in the other order.
    ASSERT_TRUE(web.waitPath(peers::DebateRoutes::kSearchPath));
    searchFor("快的");
    EXPECT_EQ(tilesShown(), (std::vector<std::vector<int64_t>>{{222}}));
    // Only the test still holds the first list, so the screen let go of it when the second search
    // began.
    EXPECT_EQ(first.use_count(), 1);

    release();
    // Waits until the late reply has been read into the first list; checking the table sooner
    // would prove nothing.
    ASSERT_TRUE(runUntil([&] { return !first->rooms().empty(); }));
    EXPECT_EQ(tilesShown(), (std::vector<std::vector<int64_t>>{{222}}));
}

TEST_F(TopicSearchTest, OpeningTopics) {
    debates.setTopics({topic(21, "辩题开", 2), topic(22, "辩题完", -1)});
    navigation = showInNavigation(std::make_shared<ViewController>());
    search = SearchTitleViewController::make();
    // Loads the view without pushing the screen: searching already works, but the screen has not
    // appeared.
    search->view();
    searchFor("辩题");
    ASSERT_EQ(search->filteredArray().size(), 2u);
    auto live = topicShown(0);
    auto over = topicShown(1);

    // Before the screen has appeared a tap does nothing.
    search->pushToRoom(over);
    search->pushToRoom(live);
    drain();
    EXPECT_TRUE(histories.empty());
    EXPECT_TRUE(toastTexts().empty());

    navigation->pushViewControllerAnimated(search, false);
    drain();
    ASSERT_TRUE(search->canEnterRoom());

    // Over: the past-debate screen with the topic, even signed out.
    search->pushToRoom(over);
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_EQ(navigation->topViewController(), histories[0]);
    // The past-debate screen gets the very topic object shown in the tile, not another one with
    // equal values.
    EXPECT_EQ(histories[0]->topic, over);
    EXPECT_TRUE(histories[0]->hidesBottomBarWhenPushed());
    // Opening a finished debate selects no room, since none is entered.
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->selRoom(), nullptr);
    // Returns to the search screen, so that the live topic is opened from there as well.
    navigation->popViewControllerAnimated(false);
    drain();

    // Live, signed out: the sign-in toast.
    search->pushToRoom(live);
    drain();
    EXPECT_EQ(toastTexts().back(), " 请先登录");
    EXPECT_EQ(anchorCount(), 0u);

    // Live, signed in: the topic's room is entered.
    signIn();
    search->pushToRoom(live);
    // Entering a room takes several steps, so the wait covers both the making of the room screen
    // and its arrival on top.
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 1 && navigation->topViewController() == anchors[0]; }));
    auto status = UserStatus::getGlobalUserStatus();
    // The room entered and the room selected are both the one built from the search result.
    EXPECT_EQ(status->enterRoom(), live->room);
    EXPECT_EQ(status->selRoom(), live->room);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->view()->tag(), 0);
    PDataBase store;
    store.open();
    const auto visits = store.getRecentVisitRoomLimitCountSetRowCount(kUser, 10);
    store.close();
    // (The recent visit lists only rooms cached in the room table, which a topic search never fills.)
    EXPECT_TRUE(visits.empty());
}

}  // namespace
