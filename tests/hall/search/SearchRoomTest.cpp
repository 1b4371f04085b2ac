// The room search against the web peer's room directory and a store in a fresh data root:
// the rules of a search, the history of search words, the results grid and what it stores,
// error and late replies, and entering a found room through the shared room entry.
#include "platform/ui/lists/TableView.h"
#include "shell/ScreenTestSupport.h"

#include "core/models/Room.h"
#include "core/models/RoomList.h"
#include "hall/SearchRoom.h"
#include "peers/web/RoomListRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/IAnchorView.h"
#include "shell/IOnlineUsers.h"
#include "shell/room/RoomEntry.h"
#include "shell/views/HallViewItem.h"
#include "support/Toasts.h"

#include <condition_variable>
#include <mutex>

using namespace platform::ui;
using platform::Value;

namespace {

// Goes to the user status as a string and to the store as this integer, so both must stand for the
// same user.
constexpr int64_t kUser = 10086;

// Pushed when a room is entered. The tests compare it by pointer with the navigation's top
// controller, so it needs no behaviour of its own.
class AnchorStandIn : public ViewController, public IAnchorView {
public:
    void ExitHangupRoom() override {}
    std::string className() const override { return "AnchorView"; }
};

// Starts hidden, as a panel is expected to be after a room has been entered, and records what it
// is told instead of drawing anything.
class PanelStandIn : public ViewController, public IOnlineUsers {
public:
    std::shared_ptr<View> view() override {
        // Made on the first call and kept, so that tag and superview are always read from the same
        // view the screen worked on.
        if (!m_view) m_view = View::make({0, 0, 200, 300});
        return m_view;
    }
    void setVisible(bool visible) override {
        m_hidden = !visible;
        // Adds one for true and nothing for false: showing and then hiding leaves 1. A handler
        // that ran twice for one notification would therefore show up as 2.
        shows += visible;
    }
    bool isHidden() const override { return m_hidden; }
    std::string className() const override { return "OnlineUsers"; }
    int shows = 0;

private:
    bool m_hidden = true;
    std::shared_ptr<View> m_view;
};

// Builds a directory entry whose varying values follow from the id. The modulo keeps the last part
// of the address a valid byte: 801 gives 1, 123 gives 123. The other modulo, by 50, turns 801 into
// 1 and 123 into 23.
peers::RoomListRoutes::RoomEntry room(int64_t id, std::string title) {
    return {id, std::move(title), "", "127.1.1." + std::to_string(id % 200), "127.0.2.2", "8000", 500, id % 50, 3};
}

struct SearchRoomTest : ScreenTest {
    peers::ServiceWebPeer web;
    // Built on the peer, so it has to be declared after it; members are constructed in this order
    // and destroyed in reverse.
    peers::RoomListRoutes directory{web};
    std::shared_ptr<SearchRoom> search;
    std::shared_ptr<NavigationController> navigation;
    // Held while the factory appends to the anchors and while their number is read during polling.
    std::mutex madeMutex;
    std::vector<std::shared_ptr<AnchorStandIn>> anchors;
    std::vector<std::shared_ptr<PanelStandIn>> panels;

    // Points both service roots at the peer before a screen exists, registers the two screens a
    // room entry asks for by name, and empties the store, so that each test begins without rooms,
    // visits or search words.
    SearchRoomTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        // The fixture keeps its own reference to each anchor, so a test can still name it by index
        // after the navigation has popped it.
        ScreenRegistry::registerViewController("AnchorView", [this] {
            auto anchor = std::make_shared<AnchorStandIn>();
            std::lock_guard lock(madeMutex);
            anchors.push_back(anchor);
            return anchor;
        });
        ScreenRegistry::registerViewController("OnlineUsers", [this] {
            auto panel = std::make_shared<PanelStandIn>();
            panels.push_back(panel);
            return panel;
        });
        PDataBase store;
        store.open();
        store.deleteRoom();
        store.deleteRecentVisitRoom();
        // Searches made while signed out are stored under 0, which is why that id is cleared along
        // with the two users the tests name.
        for (const int64_t uid : {int64_t{0}, kUser, int64_t{777}}) store.deleteSearchKeyWordByUid(uid);
        store.close();
    }
    // The user status is global and outlives the fixture. Without this the invitation set by one
    // test would still be there in the next.
    ~SearchRoomTest() override { UserStatus::getGlobalUserStatus()->setDicRefroomInfo(Value()); }

    // The search pushed over a root screen, appeared.
    void open() {
        // Pushed without animation and drained, so that the appearance has been handled before a
        // test goes on. Taps on a room count only from then on.
        navigation = showInNavigation(std::make_shared<ViewController>());
        search = SearchRoom::make();
        navigation->pushViewControllerAnimated(search, false);
        drain();
    }

    // Empties the field key by key, then types `text`.
    void type(const std::string& text) {
        // Deletes as a user would instead of assigning the text, so the screen sees the field
        // become empty and goes back to the history. The loop also ends when a deletion is
        // refused, so it cannot spin for ever. With an empty text only the clearing takes place.
        auto field = search->searchBar()->textField();
        field->becomeFirstResponder();
        while (!field->text().empty() && field->deleteBackward()) {
        }
        UiTesting::typeText(field, text);
    }

    // Types `text`, presses Search and, when a request goes out, waits for its reply to be shown.
    void searchFor(const std::string& text) {
        // Covers refused searches too: nothing is in flight then, so the wait ends at its first
        // check. A failed assertion here leaves only this helper, and the calling test goes on.
        type(text);
        search->searchBar()->pressSearch();
        ASSERT_TRUE(runUntil([&] { return !search->isSearching(); }));
    }

    // Reads through a store object of its own, so it tells what was really saved, whatever the
    // screen currently holds in its array. Words come newest first.
    static std::vector<std::string> storedWords(int64_t uid) {
        PDataBase store;
        store.open();
        // The limit lies well above the eleven words the longest test stores, so nothing is cut
        // off here.
        auto words = store.getKeyWordListSetRowCount(uid, 100);
        store.close();
        return words;
    }

    // The words the history rows show, row by row.
    std::vector<std::string> historyShown() {
        // Flattens the rows in reading order: ten words in five rows give ten strings. Empty
        // labels are skipped, so a half without a word adds nothing.
        std::vector<std::string> shown;
        auto table = search->tableView();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            // The table has cells only for rows it has laid out. For the rest the screen is asked
            // directly as the data source.
            auto cell = table->cellForRowAtIndexPath({0, r});
            if (!cell) cell = search->tableViewCellForRowAtIndexPath(*table, {0, r});
            for (const auto& v : cell->contentView()->subviews())
                if (auto label = std::dynamic_pointer_cast<Label>(v); label && !label->text().empty())
                    shown.push_back(label->text());
        }
        return shown;
    }

    // The room tiles shown per result row.
    std::vector<std::vector<int64_t>> tilesShown() {
        // Keeps the row structure, unlike the history helper, because the grouping in threes is
        // what the tests check. Tiles of a part-filled row that carry no room are hidden and must
        // not be counted; seven rooms end in a row with one id.
        std::vector<std::vector<int64_t>> rows;
        auto table = search->tableView();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = search->tableViewCellForRowAtIndexPath(*table, {0, r});
            std::vector<int64_t> ids;
            for (const auto& v : cell->contentView()->subviews())
                if (auto item = std::dynamic_pointer_cast<HallViewItem>(v); item && !item->isHidden())
                    ids.push_back(item->pRoom()->roomId());
            rows.push_back(ids);
        }
        return rows;
    }

    size_t anchorCount() {
        std::lock_guard lock(madeMutex);
        return anchors.size();
    }

    // Tests that sign in do so before making the screen, so its history belongs to this user from
    // the start.
    static void signIn() {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(std::to_string(kUser));
    }
};

// Before any search the type is 0, the history mode, which has a header 44 high. Once results
// show, the type is 1 and both header and height are gone.
TEST_F(SearchRoomTest, TheScreenAsItLoads) {
    open();
    EXPECT_EQ(search->navigationItem().title(), "搜索房间");
    EXPECT_EQ(search->searchBar()->placeholder(), "房间号/房间名(至少3字)");
    EXPECT_EQ(search->tableView()->tableHeaderView(), search->searchBar());
    EXPECT_TRUE(search->storeOpen());
    EXPECT_EQ(search->type(), 0);
    EXPECT_EQ(search->tableViewHeightForHeaderInSection(*search->tableView(), 0), 44);
    EXPECT_EQ(search->tableViewViewForHeaderInSection(*search->tableView(), 0), search->toolView());
    EXPECT_FALSE(UiTesting::findByText(search->toolView(), "最近搜索历史").empty());
    EXPECT_EQ(search->supportedInterfaceOrientations(), InterfaceOrientationMask::Portrait);
    EXPECT_TRUE(search->canEnterRoom());

    // Gone from the navigation, the screen is released with its store.
    std::weak_ptr<SearchRoom> weak = search;
    navigation->popViewControllerAnimated(false);
    // After the pop this is the last reference the test holds. Draining lets queued work finish
    // first; a reference cycle or a forgotten observer holding the screen would leave the weak
    // pointer alive.
    search.reset();
    drain();
    EXPECT_TRUE(weak.expired());
}

TEST_F(SearchRoomTest, TheRulesOfASearch) {
    // Each accepted text matches exactly one of these: "123" the first by its number, "音乐房" the
    // second by the start of its title.
    directory.setRooms({room(123, "一二三"), room(456, "音乐房间")});
    open();
    struct Case {
        std::string text;
        std::string toast;  // empty: the search goes out
    };
    // Length counts characters, not bytes: "音乐" is six bytes in UTF-8 but two characters and is
    // refused, while "音乐房" has three and goes out. The blank texts are all exactly three
    // characters long, so they meet the length rule and are refused for having nothing but white
    // space, for which there is a different toast.
    const std::vector<Case> cases = {
        {"12", "房间号/房间名至少3个字"},
        {"音乐", "房间号/房间名至少3个字"},
        {"   ", "请输入正确的搜索字符"},
        {" \n\t", "请输入正确的搜索字符"},
        {"\u3000\u3000\u3000", "请输入正确的搜索字符"},  // full-width spaces
        {" \u00a0\u3000", "请输入正确的搜索字符"},
        {"123", ""},
        {"音乐房", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Requests and toasts add up over the cases, so each case is measured against the counts
        // just before it.
        const size_t sent = web.requestCount(peers::RoomListRoutes::kSearchPath);
        const size_t toasts = toastTexts().size();
        searchFor(c.text);
        if (c.toast.empty()) {
            EXPECT_EQ(web.requestCount(peers::RoomListRoutes::kSearchPath), sent + 1);
            EXPECT_EQ(search->type(), 1);
            EXPECT_EQ(search->filteredArray().size(), 1u);
        } else {
            EXPECT_EQ(web.requestCount(peers::RoomListRoutes::kSearchPath), sent);
            ASSERT_EQ(toastTexts().size(), toasts + 1);
            EXPECT_EQ(toastTexts().back(), c.toast);
        }
    }
    // Only the two accepted texts were saved, the later one first. A refused text must not end up
    // in the history.
    EXPECT_EQ(storedWords(0), (std::vector<std::string>{"音乐房", "123"}));

    // The key travels as GB 18030 bytes with "type" 2.
    auto request = web.waitPath(peers::RoomListRoutes::kSearchPath, std::chrono::seconds(5), 1);
    ASSERT_TRUE(request);
    // The index 1 counts from zero, so this is the second request, the one for "音乐房". Its three
    // characters take nine bytes in UTF-8 but six in the encoding expected here.
    EXPECT_EQ(request->queryValue("key"), platform::utf8ToGb18030("音乐房"));
    EXPECT_EQ(request->queryValue("type"), "2");
}

TEST_F(SearchRoomTest, WithoutANetworkTheAlertShowsAndNothingIsStoredOrSent) {
    open();
    // Set only after the screen has opened, so that nothing but the search itself meets the lost
    // network.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    // Five characters satisfy the length rule, which leaves the network check as the one reason to
    // stop.
    type("12345");
    search->searchBar()->pressSearch();
    drain();
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "对不起，网络连接失败，请检查网络");
    EXPECT_EQ(web.requestCount(peers::RoomListRoutes::kSearchPath), 0u);
    EXPECT_TRUE(storedWords(0).empty());
    // No loader was even created, so the check comes before any part of the request is set up.
    EXPECT_EQ(search->roomlist(), nullptr);
}

TEST_F(SearchRoomTest, TheHistoryKeepsEachWordOnceAndShowsTheNewestTen) {
    signIn();
    {
        PDataBase store;
        store.open();
        // A word of somebody else. It must neither show in this user's history nor vanish when
        // that history is cleared.
        store.insertKeyWordSetKeyWord(777, "别人的词");
        store.close();
    }
    open();
    for (const char* word : {"aaa", "bbb", "aaa"}) searchFor(word);
    // A repeated word keeps its old place: after aaa, bbb, aaa the list is bbb, aaa and not the
    // other way round.
    EXPECT_EQ(storedWords(kUser), (std::vector<std::string>{"bbb", "aaa"}));

    // Two words plus nine make eleven, one more than the history shows. The oldest, aaa, drops out
    // of the display but stays in the store.
    for (int i = 0; i < 9; ++i) searchFor("w" + std::to_string(100 + i));
    // Emptying the field shows the history again: the newest ten, two a row in five rows.
    type("");
    EXPECT_EQ(search->type(), 0);
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(search->tableViewHeightForRowAtIndexPath(*search->tableView(), {0, 0}), 44);
    const std::vector<std::string> newest = {"w108", "w107", "w106", "w105", "w104",
                                             "w103", "w102", "w101", "w100", "bbb"};
    EXPECT_EQ(search->havesearchedArray(), newest);
    EXPECT_EQ(historyShown(), newest);
    EXPECT_EQ(storedWords(kUser).size(), 11u);
    EXPECT_EQ(storedWords(kUser).back(), "aaa");

    // A tap on a half fills the field and gives it the keyboard; nothing is searched.
    const size_t sent = web.requestCount(peers::RoomListRoutes::kSearchPath);
    // Row 1 holds the third and fourth of the newest words, w106 and w105, so its second half
    // stands for w105.
    auto cell = search->tableViewCellForRowAtIndexPath(*search->tableView(), {0, 1});
    std::vector<std::shared_ptr<Button>> halves;
    for (const auto& v : cell->contentView()->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v)) halves.push_back(b);
    ASSERT_EQ(halves.size(), 2u);
    halves[1]->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(search->searchBar()->text(), "w105");
    EXPECT_TRUE(search->searchBar()->isFirstResponderInside());
    // Gives a search wrongly started by the tap the chance to go out before the requests are
    // counted again.
    drain();
    EXPECT_EQ(web.requestCount(peers::RoomListRoutes::kSearchPath), sent);

    // The header's delete button clears all of this user's words at once.
    std::shared_ptr<Button> remove;
    for (const auto& v : search->toolView()->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v)) remove = b;
    ASSERT_NE(remove, nullptr);
    remove->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(search->havesearchedArray().empty());
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(storedWords(kUser).empty());
    EXPECT_EQ(storedWords(777), (std::vector<std::string>{"别人的词"}));
}

TEST_F(SearchRoomTest, SevenRoomsFillRowsOfThreeAndAreStored) {
    std::vector<peers::RoomListRoutes::RoomEntry> rooms;
    for (int64_t id = 801; id <= 807; ++id) rooms.push_back(room(id, "歌房" + std::to_string(id)));
    // This title does not contain the search text. It must be missing both from the grid and from
    // the stored rooms.
    rooms.push_back(room(900, "别的"));
    directory.setRooms(rooms);
    open();
    searchFor("歌房8");
    ASSERT_EQ(search->type(), 1);
    // Three a row: 7 rooms need two full rows and a third with the one left over, where the unused
    // tiles stay hidden.
    EXPECT_EQ(tilesShown(), (std::vector<std::vector<int64_t>>{{801, 802, 803}, {804, 805, 806}, {807}}));
    EXPECT_EQ(search->tableViewHeightForRowAtIndexPath(*search->tableView(), {0, 0}), 105);
    EXPECT_EQ(search->tableViewHeightForHeaderInSection(*search->tableView(), 0), 0);
    EXPECT_EQ(search->tableViewViewForHeaderInSection(*search->tableView(), 0), nullptr);
    EXPECT_TRUE(search->havesearchedArray().empty());
    // History rows do nothing while results show.
    EXPECT_EQ(search->filteredArray()[6]->title(), "歌房807");

    PDataBase store;
    store.open();
    for (int64_t id = 801; id <= 807; ++id) {
        auto stored = store.getRoomByID(static_cast<int32_t>(id));
        // The lookup returns a list, so a size of one also proves that the room was not stored
        // twice.
        ASSERT_EQ(stored.size(), 1u) << id;
        EXPECT_EQ(stored[0]->title(), "歌房" + std::to_string(id));
        EXPECT_EQ(stored[0]->port(), "8000");
    }
    EXPECT_TRUE(store.getRoomByID(900).empty());
    store.close();

    // An empty result: an empty table without a header.
    searchFor("没有这个");
    // Finding nothing is still a result. The screen stays in result mode and does not fall back to
    // the history.
    EXPECT_EQ(search->type(), 1);
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(search->tableViewViewForHeaderInSection(*search->tableView(), 0), nullptr);
}

// A word is saved when the search starts, not when it succeeds, so a failed search is remembered
// as well. The array on screen is read at other moments, which is why it lags behind the store in
// this test.
TEST_F(SearchRoomTest, AnErrorReplyToastsItsTextAndTheHistoryShows) {
    signIn();
    {
        PDataBase store;
        store.open();
        store.insertKeyWordSetKeyWord(kUser, "old");
        store.close();
    }
    // Replaces the directory's own answer on this path with an error envelope; the later route
    // call replaces this one in turn.
    web.route(peers::RoomListRoutes::kSearchPath, [](const peers::WebRequest&) {
        const std::string body = peers::ServiceWebPeer::envelope("A40004", "没有找到房间");
        return peers::WebReply::json(peers::Bytes(body.begin(), body.end()));
    });
    open();
    searchFor("new word");
    auto toast = UiTesting::findByClass("Toast");
    ASSERT_EQ(toast.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<Toast>(toast[0])->text(), "没有找到房间");
    EXPECT_EQ(std::static_pointer_cast<Toast>(toast[0])->duration(), 1.5);
    EXPECT_EQ(search->type(), 0);
    // The history as last read: without the word just stored.
    EXPECT_EQ(search->havesearchedArray(), (std::vector<std::string>{"old"}));
    EXPECT_EQ(storedWords(kUser), (std::vector<std::string>{"new word", "old"}));

    // A reply that cannot be read toasts "加载失败" and keeps the table (here the history as
    // the emptied field read it again).
    web.route(peers::RoomListRoutes::kSearchPath, peers::WebReply::text(peers::Bytes{'<', 'h', 't', 'm', 'l', '>'}));
    // Typing first empties the field, which reads the history again, now with "new word". "third"
    // is saved only after that, so it is missing from the array expected below.
    searchFor("third");
    EXPECT_EQ(toastTexts().back(), "加载失败");
    EXPECT_EQ(search->type(), 0);
    EXPECT_EQ(search->havesearchedArray(), (std::vector<std::string>{"new word", "old"}));
}

// Two searches overlap on purpose. The peer holds back the answer to the first until the second
// has been shown, then lets it go, and the screen must keep the second's room in its list, its
// grid and the store.
TEST_F(SearchRoomTest, ALateReplyOfAnEarlierSearchChangesNothing) {
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    web.route(peers::RoomListRoutes::kSearchPath, [&](const peers::WebRequest& request) {
        // The key arrives as GB 18030 bytes and must be converted before it can be compared or
        // used as a title. A request without a key counts as an empty one.
        const auto key = platform::gb18030ToUtf8(request.queryValue("key").value_or(""));
        const bool slow = key == "slow";
        if (slow) {
            std::unique_lock lock(mutex);
            // Waiting on the flag, not just on the signal, covers a release that comes before the
            // wait begins, and spurious wake-ups.
            cv.wait(lock, [&] { return released; });
        }
        const std::string body = peers::ServiceWebPeer::success(
            peers::RoomListRoutes::listData({peers::RoomListRoutes::roomJson(room(slow ? 111 : 222, *key))}, 1));
        return peers::WebReply::json(peers::Bytes(body.begin(), body.end()));
    });
    // Declared after the mutex, the condition and the flag, so it is destroyed before them. When
    // an assertion leaves the test early, its destructor still frees a handler blocked in the
    // peer.
    struct Release {
        std::mutex& m;
        std::condition_variable& c;
        bool& r;
        ~Release() {
            {
                std::lock_guard lock(m);
                r = true;
            }
            c.notify_all();
        }
    } release{mutex, cv, released};
    open();

    type("slow");
    // Pressed directly, because the search helper would wait for the very reply that is being held
    // back.
    search->searchBar()->pressSearch();
    // Keeps the first loader alive after the screen has dropped it, so that the late reply still
    // has somewhere to arrive.
    std::shared_ptr<RoomList> first = search->roomlist();
    ASSERT_NE(first, nullptr);
    // Makes sure the slow request has reached the peer before the second search starts; otherwise
    // the order of the two would be left to chance.
    ASSERT_TRUE(web.waitPath(peers::RoomListRoutes::kSearchPath));
    searchFor("fast");
    ASSERT_EQ(search->filteredArray().size(), 1u);
    EXPECT_EQ(search->filteredArray()[0]->roomId(), 222);
    // The screen let go of the earlier loader (only this test holds it now).
    EXPECT_EQ(first.use_count(), 1);

    // The earlier reply arrives at its loader (kept alive here) and is ignored by the screen.
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    cv.notify_all();
    // Shows that the late reply really came in. Without this wait the checks below could pass
    // simply because nothing had arrived yet.
    ASSERT_TRUE(runUntil([&] { return !first->rooms().empty(); }));
    ASSERT_EQ(search->filteredArray().size(), 1u);
    EXPECT_EQ(search->filteredArray()[0]->roomId(), 222);
    EXPECT_EQ(tilesShown(), (std::vector<std::vector<int64_t>>{{222}}));
    PDataBase store;
    store.open();
    EXPECT_TRUE(store.getRoomByID(111).empty());
    store.close();
}

TEST_F(SearchRoomTest, ATapBeforeTheScreenHasAppearedDoesNothing) {
    signIn();
    navigation = showInNavigation(std::make_shared<ViewController>());
    search = SearchRoom::make();
    // Loads the view without pushing the screen, so it is ready but has never appeared.
    search->view();
    auto target = std::make_shared<Room>();
    target->setRoomId(801);
    search->pushToRoom(target);
    drain();
    // The tap is dropped before the room is even noted as selected, not merely before the anchor
    // is pushed.
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->selRoom(), nullptr);
    EXPECT_EQ(anchorCount(), 0u);
    EXPECT_FALSE(search->canEnterRoom());
}

TEST_F(SearchRoomTest, SignedOutATapAsksToSignIn) {
    directory.setRooms({room(801, "歌房间")});
    open();
    searchFor("歌房间");
    auto row = search->tableViewCellForRowAtIndexPath(*search->tableView(), {0, 0});
    std::shared_ptr<HallViewItem> tile;
    // A single result fills one tile of the row; the hidden ones carry no room and are passed
    // over.
    for (const auto& v : row->contentView()->subviews())
        if (auto item = std::dynamic_pointer_cast<HallViewItem>(v); item && !item->isHidden()) tile = item;
    ASSERT_NE(tile, nullptr);
    tile->button()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    drain();
    // Searching works while signed out; only entering needs a user. The text is compared exactly,
    // with its leading space.
    EXPECT_EQ(toastTexts().back(), " 请先登录");
    EXPECT_EQ(anchorCount(), 0u);
}

TEST_F(SearchRoomTest, AFoundRoomIsEnteredWithAFreshUntaggedPanel) {
    signIn();
    directory.setRooms({room(801, "歌房间一"), room(802, "歌房间二")});
    auto status = UserStatus::getGlobalUserStatus();
    // Another room picked earlier does not keep the tap away; the invitation stays.
    auto other = std::make_shared<Room>();
    other->setRoomId(5);
    status->setSelRoom(other);
    // The invitation names the very room that is entered first, and it must still be there
    // afterwards.
    status->setDicRefroomInfo(Value::dictionary({{"RefRoomID", Value("801")}, {"RefName", Value("邀请人")}}));
    open();
    searchFor("歌房间");
    ASSERT_EQ(search->filteredArray().size(), 2u);

    search->pushToRoom(search->filteredArray()[0]);
    // The count is tested first, so the first anchor is not touched while the list is still empty.
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 1 && navigation->topViewController() == anchors[0]; }));
    // Both are compared by pointer: the room entered is the object from the results, not a copy of
    // it.
    EXPECT_EQ(status->selRoom(), search->filteredArray()[0]);
    EXPECT_EQ(status->enterRoom(), search->filteredArray()[0]);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->view()->tag(), 0);
    EXPECT_TRUE(panels[0]->isHidden());
    EXPECT_TRUE(status->dicRefroomInfo().isDictionary());
    EXPECT_EQ(web.requestCount("/mobile_info_return.aspx"), 0u);
    {
        PDataBase store;
        store.open();
        const auto visits = store.getRecentVisitRoomLimitCountSetRowCount(kUser, 10);
        // The visit is saved under the signed-in user, once for the one entry.
        ASSERT_EQ(visits.size(), 1u);
        EXPECT_EQ(visits[0]->roomId(), 801);
        store.close();
    }

    // Back on the search, the next entry makes a new panel and drops the earlier one.
    navigation->popViewControllerAnimated(false);
    drain();
    status->setEnterRoom(nullptr);
    search->pushToRoom(search->filteredArray()[1]);
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 2; }));
    ASSERT_EQ(panels.size(), 2u);
    // The old panel's view has been taken out of the hierarchy while the new one's is in it, so
    // two panels never lie on top of each other.
    EXPECT_EQ(panels[0]->view()->superview(), nullptr);
    EXPECT_NE(panels[1]->view()->superview(), nullptr);
    EXPECT_EQ(search->roomEntry()->onUsers(), panels[1]);

    // Back on the search (it has appeared three times): "showOnline" is answered once, and
    // "hiddenOnline" hides the panel without a notification of its own.
    size_t pushes = 0;
    // The callback counts into a local variable, so it has to be removed before the test returns.
    platform::NotificationCenter::defaultCenter().addObserver("AnthorRightPush", this,
                                                              [&](const platform::Notification&) { ++pushes; });
    navigation->popViewControllerAnimated(false);
    drain();
    platform::NotificationCenter::defaultCenter().post("showOnline");
    EXPECT_FALSE(panels[1]->isHidden());
    // Had every appearance added another observer, one post would have shown the panel three
    // times.
    EXPECT_EQ(panels[1]->shows, 1);
    platform::NotificationCenter::defaultCenter().post("hiddenOnline");
    EXPECT_TRUE(panels[1]->isHidden());
    EXPECT_EQ(pushes, 0u);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);

    // The back button: taps stop counting.
    search->backAction();
    EXPECT_FALSE(search->canEnterRoom());
}

}  // namespace
