// Debate topic items and ads from topic objects, and the two topic loaders against the web
// peer's debate routes: queries, review mode, reply cases, superseded and released loaders.
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "debate/models/BKRoomList.h"
#include "debate/models/BKRoomListPage.h"
#include "debate/models/Brisko.h"
#include "debate/models/BriskoAd.h"
#include "peers/web/DebateRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/RunLoop.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

using namespace std::chrono_literals;
using peers::DebateRoutes;
using peers::ServiceWebPeer;
using peers::WebReply;
using peers::WebRequest;
using platform::Value;

namespace {

using testsupport::runUntil;

// Checks how debate topics become items and ads, then drives the page loader and the search loader
// against a local web peer. The fixture points the global web root at the peer and registers three
// topics, which the routes turn into JSON replies. Loads are asynchronous: a test starts one,
// pumps the run loop with runUntil until the recording delegate has counted a final report, and
// then reads the query the peer saw and the rooms the loader kept. HeldReplies delays answers, so
// late replies can be tested in a known order. The helper on this line turns unparseable text into
// a default Value instead of failing.
Value json(std::string_view text) {
    auto value = Value::fromJson(text);
    return value ? std::move(*value) : Value();
}

// The text is copied byte for byte, so a body that is not JSON at all can be served through the
// same reply helper.
WebReply reply(const std::string& body) { return WebReply::json(peers::Bytes(body.begin(), body.end())); }

// What a delegate heard, in order: "json", "finish:<error or ->", "fail:<error or ->".
template <typename Loader, typename Base>
struct Heard : Base {
    std::vector<std::string> events;
    static std::string show(const std::optional<std::string>& e) { return e ? *e : "-"; }
    void loadBKRoomListDidReceiveJsonData(Loader&, const std::string&) override { events.push_back("json"); }
    void loadBKRoomListDidFinishLoadingWithResult(Loader&, const std::optional<std::string>& e) override {
        events.push_back("finish:" + show(e));
    }
    void loadBKRoomListDidFailWithError(Loader&, const std::optional<std::string>& e) override {
        // The wording of an error is dropped here, so a test depends on whether a reason was given
        // and not on the parser's or network's text. The finish report above keeps its message.
        events.push_back(e ? "fail:error" : "fail:-");
    }
    // "json" marks arrived data, not an outcome, so a load is over when this count grows. A
    // network failure adds a report without any "json" before it.
    size_t reports() const {
        return std::count_if(events.begin(), events.end(), [](auto& e) { return e != "json"; });
    }
};
using PageHeard = Heard<BKRoomListPage, BKRoomListPageDelegate>;
using SearchHeard = Heard<BKRoomList, BKRoomListDelegate>;

// Several fields are derived from the id, so a value read back tells where it came from: 10026
// gives topic id t10026 and main user 10027. The room's own title differs from gttitle, which lets
// a test see that the item's title comes from the latter.
DebateRoutes::TopicEntry topic(int64_t roomid, std::string title, int32_t state) {
    DebateRoutes::TopicEntry t;
    t.room.roomid = roomid;
    t.room.title = "房间" + std::to_string(roomid);
    t.gttitle = std::move(title);
    t.id = "t" + std::to_string(roomid);
    t.masterid = 7;
    t.mainuidx = roomid + 1;
    t.state = state;
    t.playNum = 1200;
    t.videoUrl = "http://v/" + std::to_string(roomid);
    t.voiceUrl = "http://a/" + std::to_string(roomid);
    t.coverState = "1";
    return t;
}

// Takes the loaders' common base, so it serves both, and keeps the list order, so a comparison
// checks the order too.
std::vector<int64_t> ids(const BKTopicListLoader& loader) {
    std::vector<int64_t> out;
    for (const auto& r : loader.rooms()) out.push_back(r->roomId());
    return out;
}

struct TopicLoaders : ::testing::Test {
    ServiceWebPeer peer;
    // Declared after the peer it registers on, so it is built second and destroyed first.
    DebateRoutes debates{peer};
    void SetUp() override {
        ServiceRoots::setWebRoot(peer.baseUrl());
        UserStatus::getGlobalUserStatus()->setIsCheck(false);
        // The middle topic tells the lists apart: a normal page holds the three, review mode keeps
        // just 100105, and a search for 辩论 finds the other two.
        debates.setTopics({topic(10026, "辩论一", 2), topic(100105, "审核", -1), topic(10030, "辩论二", 5)});
    }
    void TearDown() override {
        UserStatus::getGlobalUserStatus()->setIsCheck(false);
        ServiceRoots::reset();
    }
};

TEST(TopicItems, FromRoomsAndAds) {
    const Value object = json(DebateRoutes::topicJson(topic(10026, "题", 0)));
    // The entry goes through JSON text and a Room before it becomes an item. Ids end up as strings
    // on the item, while playNum stays a number.
    auto past = Brisko::itemWithRoom(Room::initBKRoomWithJsonData(object));
    EXPECT_FALSE(past->isLive);
    EXPECT_EQ(past->roomId, "10026");
    EXPECT_EQ(past->title, "题");
    EXPECT_EQ(past->topicId, "t10026");
    EXPECT_EQ(past->mainUserId, "10027");
    EXPECT_EQ(past->masterId, "7");
    EXPECT_EQ(past->playNum, 1200);
    EXPECT_EQ(past->audioUrl, "http://a/10026");
    EXPECT_TRUE(past->date.empty());

    auto host0 = topic(5, "x", 1);
    host0.mainuidx = 0;
    auto live = Brisko::itemWithRoom(Room::initBKRoomWithJsonData(json(DebateRoutes::topicJson(host0))));
    // State 1 gives a live item where state 0 above did not. A host id of 0 becomes the text "0"
    // and is not treated as missing.
    EXPECT_TRUE(live->isLive);
    EXPECT_EQ(live->mainUserId, "0");

    // The source room comes from an entry with a play count of 1200, a video address and a cover
    // state, so the zero and the empty strings below mean that the short form leaves these fields
    // out.
    auto shortItem = Brisko::shortItemWithRoom(live->room);
    EXPECT_EQ(shortItem->roomId, "5");
    EXPECT_EQ(shortItem->playNum, 0);
    EXPECT_TRUE(shortItem->videoUrl.empty());
    EXPECT_TRUE(shortItem->coverState.empty());

    // An ad without "Pos" still builds its topic item.
    Value ad = json(DebateRoutes::topicJson(topic(42, "广告题", 2)));
    // The ad is a topic object with extra keys, so one object feeds both the ad's own fields and
    // its Room.
    ad.set("message", "看辩论");
    ad.set("imgurl", "http://pic/ad.png");
    auto item = BriskoAd::initWithJsonData(ad);
    EXPECT_EQ(item->pos, 0);
    EXPECT_EQ(item->message, "看辩论");
    EXPECT_EQ(item->imageUrlStr, "http://pic/ad.png");
    ASSERT_TRUE(item->bkItem);
    EXPECT_EQ(item->bkItem->roomId, "42");
    // This compares pointers: the ad and its item share one Room, so a change made through one is
    // seen through the other.
    EXPECT_EQ(item->bkItem->room, item->room);
}

TEST_F(TopicLoaders, PageQueriesAndReviewMode) {
    auto page = std::make_shared<BKRoomListPage>();
    auto heard = std::make_shared<PageHeard>();
    page->setDelegate(heard);

    page->loadBKRoomListRadioType(1, "3");
    // reports() runs on over the whole test, hence the waits for 1, 2 and 3. The last argument of
    // waitPath likewise picks a request by arrival, counted from 0.
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    auto request = peer.waitPath(DebateRoutes::kTopicListPath, 10s, 0);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->rawQuery, "type=2&page=1&radioID=0&radioTypeID=3");
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{10026, 100105, 10030}));
    EXPECT_EQ(page->totalNumber(), 3);
    EXPECT_EQ(page->totalPage(), 1);
    EXPECT_EQ(page->radiosTypeID().stringValue(), "3");

    page->loadTotalBKRoomListRadioType(3, "3");
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 2; }));
    // The "total" variant sends its number as tpage where the plain load sends page.
    EXPECT_EQ(peer.waitPath(DebateRoutes::kTopicListPath, 10s, 1)->rawQuery, "type=2&tpage=3&radioID=0&radioTypeID=3");

    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    // The same call as before, now in review mode: tpage disappears from the query and the list
    // shrinks to one room. totalNumber stays at 3, so it must not be taken for the size of
    // rooms().
    page->loadTotalBKRoomListRadioType(3, "3");
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 3; }));
    EXPECT_EQ(peer.waitPath(DebateRoutes::kTopicListPath, 10s, 2)->rawQuery, "type=2&radioID=0&radioTypeID=3");
    EXPECT_EQ(ids(*page), std::vector<int64_t>{100105});
    EXPECT_EQ(page->totalNumber(), 3);
    EXPECT_EQ(heard->events.back(), "finish:-");
}

TEST_F(TopicLoaders, SearchSendsGb18030Keywords) {
    auto search = std::make_shared<BKRoomList>();
    auto heard = std::make_shared<SearchHeard>();
    search->setDelegate(heard);
    search->loadDataFromNetBySearchBriskoTitle("辩论");
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    EXPECT_EQ(ids(*search), (std::vector<int64_t>{10026, 10030}));
    auto request = peer.waitPath(DebateRoutes::kSearchPath);
    ASSERT_TRUE(request);
    // 辩论 in GB 18030 is B1 E7 C2 DB.
    EXPECT_EQ(request->rawQuery, "type=2&keywords=%B1%E7%C2%DB");
}

TEST_F(TopicLoaders, ReplyCases) {
    struct Case {
        std::string body;
        std::vector<std::string> events;
        size_t pageRooms;    // what the page loader keeps (its load cleared the list)
        size_t searchRooms;  // what the search loader keeps from the earlier reply
    };
    // Text that is not JSON fails with a reason and an array fails without one. An object gets as
    // far as finish, with its own msg, or with a constant text when code A00006 comes without
    // data. An empty result list is a success, and the one row that empties the search list.
    const std::vector<Case> cases = {
        {"not json", {"json", "fail:error"}, 0, 2},
        {"[1,2]", {"json", "fail:-"}, 0, 2},
        {R"({"code":"A00006","msg":"ok"})", {"json", "finish:服务器返回数据错误"}, 0, 2},
        {R"({"code":"A40001","msg":"参数错误"})", {"json", "finish:参数错误"}, 0, 2},
        {ServiceWebPeer::success(R"({"totalNumber":0,"results":[]})"), {"json", "finish:-"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto page = std::make_shared<BKRoomListPage>();
        auto pageHeard = std::make_shared<PageHeard>();
        page->setDelegate(pageHeard);
        auto search = std::make_shared<BKRoomList>();
        auto searchHeard = std::make_shared<SearchHeard>();
        search->setDelegate(searchHeard);

        peer.clearInjections();
        page->loadBKRoomListRadioType(1, "1");
        search->loadDataFromNetBySearchBriskoTitle("辩");
        ASSERT_TRUE(runUntil([&] { return pageHeard->reports() == 1 && searchHeard->reports() == 1; }));
        // The single character 辩 matches two titles, which gives the search loader the two rooms
        // that the table expects it to keep after a bad reply.
        ASSERT_EQ(search->rooms().size(), 2u);

        // The routes are replaced only after a good load, so both loaders hold a list when the odd
        // reply arrives.
        peer.route(DebateRoutes::kTopicListPath, reply(c.body));
        peer.route(DebateRoutes::kSearchPath, reply(c.body));
        page->loadBKRoomListRadioType(2, "1");
        search->loadDataFromNetBySearchBriskoTitle("辩");
        ASSERT_TRUE(runUntil([&] { return pageHeard->reports() == 2 && searchHeard->reports() == 2; }));
        // Skipping two entries drops the "json" and the final report of the good first load.
        EXPECT_EQ(std::vector<std::string>(pageHeard->events.begin() + 2, pageHeard->events.end()), c.events);
        EXPECT_EQ(std::vector<std::string>(searchHeard->events.begin() + 2, searchHeard->events.end()), c.events);
        EXPECT_EQ(page->rooms().size(), c.pageRooms);
        EXPECT_EQ(search->rooms().size(), c.searchRooms);
        // Registering the topic routes again puts them back over the two replaced ones, so the
        // next row can start with a good reply.
        DebateRoutes restore(peer);
        restore.setTopics({topic(10026, "辩论一", 2), topic(100105, "审核", -1), topic(10030, "辩论二", 5)});
    }
}

TEST(TopicLoaderFailures, NetworkFailureReachesTheFailureReport) {
    // No peer is set up; the root points at a loopback port where no service is expected. The root
    // is global and this test has no fixture, so it is reset by hand at the end.
    ServiceRoots::setWebRoot("http://127.0.0.1:1/");
    auto page = std::make_shared<BKRoomListPage>();
    auto heard = std::make_shared<PageHeard>();
    page->setDelegate(heard);
    page->loadBKRoomListRadioType(1, "1");
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    EXPECT_EQ(heard->events, std::vector<std::string>{"fail:error"});
    ServiceRoots::reset();
}

// The peer holds each reply until the test releases it by its "page" or "keywords" value.
struct HeldReplies {
    // Guards released and answered, which the peer's handlers and the test both touch.
    std::mutex mutex;
    std::condition_variable cv;
    std::set<std::string> released;
    int answered = 0;

    // The handler keeps this and the bare key pointer, so the object must outlive the requests it
    // serves and key must be a string that lasts, such as the literals passed here. The body is
    // copied.
    peers::WebPeer::Handler handler(const char* key, const std::string& body) {
        return [this, key, body](const WebRequest& request) {
            const std::string value = request.queryValue(key).value_or("");
            std::unique_lock<std::mutex> lock(mutex);
            // The condition looks at the set and not at the wake-up itself, so a release that
            // comes before its request is not lost.
            testsupport::waitFor(cv, lock, [&] { return released.count(value) > 0; });
            ++answered;
            // Waiting handlers and waitAnswered share one condition variable; notify_one could
            // wake a waiter whose condition is still false.
            cv.notify_all();
            return reply(body);
        };
    }
    void release(const std::string& value) {
        std::lock_guard<std::mutex> lock(mutex);
        released.insert(value);
        cv.notify_all();
    }
    bool waitAnswered(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        // The count must equal n, so ask before releasing a further reply that could push it past
        // n.
        return testsupport::waitFor(cv, lock, [&] { return answered == n; });
    }
};

TEST_F(TopicLoaders, OnlyTheLatestLoadReports) {
    const std::string body =
        ServiceWebPeer::success(R"({"totalNumber":1,"results":[)" + DebateRoutes::topicJson(topic(1, "a", 2)) + "]}");
    HeldReplies held;
    peer.route(DebateRoutes::kTopicListPath, held.handler("page", body));
    peer.route(DebateRoutes::kSearchPath, held.handler("keywords", body));

    auto page = std::make_shared<BKRoomListPage>();
    auto pageHeard = std::make_shared<PageHeard>();
    page->setDelegate(pageHeard);
    auto search = std::make_shared<BKRoomList>();
    auto searchHeard = std::make_shared<SearchHeard>();
    search->setDelegate(searchHeard);

    page->loadBKRoomListRadioType(1, "1");
    search->loadDataFromNetBySearchBriskoTitle("a");
    // The first requests must be at the peer before the second loads begin, or there might be no
    // superseded reply to ignore.
    ASSERT_TRUE(peer.waitPath(DebateRoutes::kTopicListPath, 10s, 0));
    ASSERT_TRUE(peer.waitPath(DebateRoutes::kSearchPath, 10s, 0));
    page->loadBKRoomListRadioType(2, "1");
    search->loadDataFromNetBySearchBriskoTitle("b");
    ASSERT_TRUE(peer.waitPath(DebateRoutes::kTopicListPath, 10s, 1));
    ASSERT_TRUE(peer.waitPath(DebateRoutes::kSearchPath, 10s, 1));

    // The superseded replies are answered first; neither reaches its delegate.
    held.release("1");
    held.release("a");
    // Waiting here settles the order: both old replies are answered before the new ones are let
    // go.
    ASSERT_TRUE(held.waitAnswered(2));
    held.release("2");
    held.release("b");
    ASSERT_TRUE(held.waitAnswered(4));
    // The wait accepts more than one report, and one more loop pass follows, so a stale report
    // shows up in the exact comparison below and not as a timeout.
    ASSERT_TRUE(runUntil([&] { return pageHeard->reports() >= 1 && searchHeard->reports() >= 1; }));
    platform::RunLoop::main().runOnce();
    EXPECT_EQ(pageHeard->events, (std::vector<std::string>{"json", "finish:-"}));
    EXPECT_EQ(searchHeard->events, (std::vector<std::string>{"json", "finish:-"}));
}

TEST_F(TopicLoaders, ReleasedLoaderReportsNothing) {
    HeldReplies held;
    peer.route(DebateRoutes::kTopicListPath, held.handler("page", ServiceWebPeer::success(R"({"totalNumber":0})")));
    // The delegate outlives the loader, so a stray report would still have a place to land.
    auto heard = std::make_shared<PageHeard>();
    {
        auto page = std::make_shared<BKRoomListPage>();
        page->setDelegate(heard);
        page->loadBKRoomListRadioType(1, "1");
        // The loader is dropped only once its request is at the peer, so the reply comes back with
        // no loader left to take it.
        ASSERT_TRUE(peer.waitPath(DebateRoutes::kTopicListPath));
    }
    held.release("1");
    ASSERT_TRUE(held.waitAnswered(1));
    platform::RunLoop::main().runOnce();
    EXPECT_TRUE(heard->events.empty());
}

}  // namespace
