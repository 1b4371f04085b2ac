// Room and category records from JSON, and their loaders against the loopback web server.
#include "core/models/Room.h"
#include "core/models/RoomClass.h"
#include "core/models/RoomClassList.h"
#include "core/models/RoomList.h"
#include "core/session/ServiceRoots.h"
#include "core/web/PRequest.h"

#include "peers/web/RoomListRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/RunLoop.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

using namespace platform;
using namespace std::chrono_literals;
using peers::RoomListRoutes;
using peers::ServiceWebPeer;
using peers::WebReply;
using peers::WebRequest;

namespace {

using testsupport::runUntil;

// Text that does not parse becomes a default Value, the same input the tests use for a record
// without data. A typing error in a test's JSON therefore shows up as zero and empty fields.
Value json(std::string_view text) {
    auto value = Value::fromJson(text);
    return value ? std::move(*value) : Value();
}

peers::Bytes bytes(std::string_view s) { return peers::Bytes(s.begin(), s.end()); }

// What a delegate heard, in order: "fail:<error or ->", "json", "finish:<error or ->".
template <typename Base>
struct Heard : Base {
    std::vector<std::string> events;
    // A missing error is shown as "-", so it differs from an error that is present but empty,
    // which would give "fail:" with nothing after it.
    static std::string show(const std::optional<std::string>& e) { return e ? *e : "-"; }
    // Counts the events that end a load and leaves out "json". A load that records "json" and
    // "finish:-" has two events but one report, so waiting for reports() == n means waiting until
    // n loads have ended.
    size_t reports() const {
        return std::count_if(events.begin(), events.end(),
                             [](const std::string& e) { return e.rfind("json", 0) != 0; });
    }
};

// Turns each callback into one line of text, so a test can compare the kind, the order and the
// error of the callbacks in a single step.
struct ListHeard : Heard<RoomListDelegate> {
    void loadRoomListDidFailWithError(RoomList&, const std::optional<std::string>& e) override {
        events.push_back("fail:" + show(e));
    }
    void loadRoomListDidReceiveJsonData(RoomList&, const std::string&) override { events.push_back("json"); }
    void loadRoomListDidFinishLoadingWithResult(RoomList&, const std::optional<std::string>& e) override {
        events.push_back("finish:" + show(e));
    }
};

struct ClassesHeard : Heard<RoomClassListDelegate> {
    void loadRoomClassListDidFailWithError(RoomClassList&, const std::optional<std::string>& e) override {
        events.push_back("fail:" + show(e));
    }
    void loadRoomClassListDidReceiveJsonData(RoomClassList&, const std::string&) override { events.push_back("json"); }
    void loadRoomClassListDidFinishLoadingWithResult(RoomClassList&, const std::optional<std::string>& e) override {
        events.push_back("finish:" + show(e));
    }
};

struct FavoriteHeard : Heard<RoomDelegate> {
    void createFavoriteRoomDidFailWithError(Room&, const std::optional<std::string>& e) override {
        events.push_back("fail:" + show(e));
    }
    void createFavoriteRoomDidReceiveJsonData(Room&, const std::string&) override { events.push_back("json"); }
    void createFavoriteRoomDidFinishLoadingWithResult(Room&, const std::optional<std::string>& e) override {
        events.push_back("finish:" + show(e));
    }
};

// The last column is the category: 101 and 103 are in category 1, 102 is in category 2. The
// expected id lists follow from this column and from the two titles that start with 欢乐. Tests also
// pick rooms by index, so the order matters too.
const std::vector<RoomListRoutes::RoomEntry> kRooms = {
    {101, "欢乐谷", "http://pic/101.png", "127.0.1.1", "127.0.2.2", "8001", 500, 12, 1},
    {102, "music", "http://pic/102.png", "1.1.1.2", "2.2.2.3", "8002", 300, 5, 2},
    {103, "欢乐颂", "http://pic/103.png", "1.1.1.3", "", "8003", 100, 0, 1},
};

// Serves the room directory from a loopback peer. A test starts a load on a model, runs the loop
// until its delegate has a report, then checks both the model and the request the peer recorded.
// The peer is declared before the directory because the directory is built from a reference to it.
struct Models : ::testing::Test {
    ServiceWebPeer peer;
    RoomListRoutes directory{peer};
    void SetUp() override {
        ServiceRoots::setWebRoot(peer.baseUrl());
        directory.setRooms(kRooms);
        directory.setRoomClasses({{1, "热门", "http://pic/c1.png", 2}, {2, "音乐", "", 1}});
    }
    // The web root is shared by the process; left in place it would point at a peer that has gone.
    void TearDown() override { ServiceRoots::reset(); }
};

std::vector<int64_t> ids(const RoomList& list) {
    std::vector<int64_t> out;
    for (const auto& r : list.rooms()) out.push_back(r->roomId());
    return out;
}

}  // namespace

TEST(RoomRecords, FromJson) {
    const std::string name = base64Encode("欢乐谷");
    // The room id is larger than 32 bits can hold, so reading it through a narrower type would
    // change it. maxNumber arrives as a string and number as a number, and both are read as
    // integers.
    auto room = Room::initWithJsonData(json(R"({"roomid":5000000001,"title":")" + name +
                                            R"(","icon":"i","dxip":"d","wtip":"w","port":"80",)"
                                            R"("maxNumber":"300","number":7,"classid":3})"));
    EXPECT_EQ(room->roomId(), 5000000001);
    EXPECT_EQ(room->title(), "欢乐谷");
    EXPECT_EQ(room->port(), "80");
    EXPECT_EQ(room->maxNumber(), 300);
    EXPECT_EQ(room->memberCount(), 7);
    EXPECT_EQ(room->roomClassId(), 3);

    // No title, a title that is not Base64, one that is not UTF-8 once decoded: all empty.
    for (const char* item : {R"({"roomid":1})", R"({"title":"%%%"})", R"({"title":"/w=="})", R"({"title":7})"}) {
        // "/w==" decodes to the single byte FF, which cannot occur in UTF-8. The last item has a
        // number where the title should be, and that gives an empty title too.
        EXPECT_EQ(Room::initWithJsonData(json(item))->title(), "") << item;
    }
    // A record without data still gives a room, with id 0, so callers get an object they can use.
    EXPECT_EQ(Room::initWithJsonData(Value())->roomId(), 0);

    // The count comes as the string "9" here and is converted as it is for rooms.
    const RoomClass c(json(R"({"cid":4,"title":"热门","icon":"x","number":"9"})"));
    EXPECT_EQ(c.roomClassId, 4);
    EXPECT_EQ(c.title, "热门");  // categories are not Base64
    EXPECT_EQ(c.classNumber, 9);

    struct Topic {
        int state;
        bool history;
    };
    // States 0 and -1 count as history, 1 and 2 do not. The negative value shows that the check is
    // more than a comparison with 0.
    for (const Topic t : {Topic{0, true}, Topic{1, false}, Topic{-1, true}, Topic{2, false}}) {
        // Some keys stand both in the nested Room and beside it, with different values, so the
        // checks below show which level each field is read from.
        auto topic = Room::initBKRoomWithJsonData(json(
            R"({"Room":{"roomid":9,"title":")" + name + R"(","masterid":77,"mainuidx":1},"gttitle":"辩题","id":"55",)" +
            R"("icon":"ti","mainuidx":88,"state":)" + std::to_string(t.state) +
            R"(,"play_num":12,"video_url":"v","voice_url":"a","CoverState":"1","masterid":1})"));
        EXPECT_EQ(topic->isHistory(), t.history) << t.state;
        EXPECT_EQ(topic->bkStatus(), t.state);
        EXPECT_EQ(topic->roomId(), 9);
        EXPECT_EQ(topic->title(), "欢乐谷");
        // The master is taken from the nested Room (77, not the outer 1), the main user from the
        // outer record (88, not the nested 1).
        EXPECT_EQ(topic->bkMasterId(), 77);
        EXPECT_EQ(topic->bkMainUserId(), 88);
        EXPECT_EQ(topic->bkTopicId(), "55");
        EXPECT_EQ(topic->bkIconUrl(), "ti");
        // The outer icon belongs to the topic. The nested Room has none, so the room's own icon
        // stays empty instead of taking "ti".
        EXPECT_EQ(topic->iconUrl(), "");
        EXPECT_EQ(topic->playNum(), 12);
        EXPECT_EQ(topic->audioUrl(), "a");
        EXPECT_EQ(topic->coverState(), "1");
    }
}

// A list keeps its own copy of each room: the listing fields, nothing of a topic.
TEST(RoomRecords, ACopyKeepsTheListingFieldsOnly) {
    Room room;
    room.setRoomId(42);
    room.setTitle("欢乐谷");
    room.setIconUrl("i");
    room.setDxIp("d");
    room.setWtIp("w");
    room.setPort("80");
    room.setMaxNumber(300);
    room.setMemberCount(7);
    room.setRoomClassId(3);
    room.setVisitTime(1700);
    // These two topic fields are given values other than their defaults; otherwise the checks on
    // the copy could not tell a field left out from one copied.
    room.setBkTitle("辩题");
    room.setBkStatus(2);
    const auto copy = room.copyOfListing();
    // A separate object is needed, since the same room handed back would pass the listing checks
    // that follow.
    ASSERT_NE(copy.get(), &room);
    EXPECT_EQ(copy->roomId(), 42);
    EXPECT_EQ(copy->title(), "欢乐谷");
    EXPECT_EQ(copy->iconUrl(), "i");
    EXPECT_EQ(copy->dxIp(), "d");
    EXPECT_EQ(copy->wtIp(), "w");
    EXPECT_EQ(copy->port(), "80");
    EXPECT_EQ(copy->maxNumber(), 300);
    EXPECT_EQ(copy->memberCount(), 7);
    EXPECT_EQ(copy->roomClassId(), 3);
    EXPECT_EQ(copy->visitTime(), 1700);
    EXPECT_EQ(copy->bkTitle(), "");
    EXPECT_EQ(copy->bkStatus(), 0);
}

// One list object makes three loads in turn. The delegate's reports add up to 1, 2 and 3, while
// the peer numbers the matching requests 0, 1 and 2.
TEST_F(Models, CategoriesLoadInReplyOrder) {
    auto classes = std::make_shared<RoomClassList>();
    auto heard = std::make_shared<ClassesHeard>();
    classes->setDelegate(heard);
    classes->loadDataFromNetKType(42, 0);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    // The raw reply is announced before the result, and a load that went well carries no error.
    EXPECT_EQ(heard->events, (std::vector<std::string>{"json", "finish:-"}));
    ASSERT_EQ(classes->roomClasses().size(), 2u);
    EXPECT_EQ(classes->roomClasses()[0].title, "热门");
    EXPECT_EQ(classes->roomClasses()[1].roomClassId, 2);
    EXPECT_EQ(classes->totalNumber(), 2);
    auto first = peer.waitPath(RoomListRoutes::kRoomClassesPath);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->queryValue("uid"), "42");
    EXPECT_FALSE(first->queryValue("type"));  // type 0 is not sent

    classes->loadDataFromNetKType(42, 1);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 2; }));
    EXPECT_EQ(peer.waitPath(RoomListRoutes::kRoomClassesPath, 10s, 1)->queryValue("type"), "1");

    // The paged form goes to the same address and adds page and count to the query.
    classes->loadDataFromNetSetPageSetCount(42, 2, 20);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 3; }));
    auto paged = peer.waitPath(RoomListRoutes::kRoomClassesPath, 10s, 2);
    EXPECT_EQ(paged->queryValue("page"), "2");
    EXPECT_EQ(paged->queryValue("count"), "20");
}

// Each loader calls its address with its parameters and lists the rooms of the reply.
TEST_F(Models, RoomLoadersTable) {
    struct Case {
        const char* name;
        std::function<void(RoomList&)> load;
        const char* path;
        const char* method;
        peers::Fields fields;  // query for GET, form for POST
        std::vector<int64_t> rooms;
    };
    // Each row expects type=2, which the loaders add themselves. Category 1 holds 101 and 103, so
    // page 2 with one room a page is 103. The favourites are empty because no room has been added
    // for user 8. Recent visits come back in the order of the ids sent, 103 before 101.
    const std::vector<Case> cases = {
        {"category",
         [](RoomList& l) { l.loadDataFromNetSetRoomClassId(7, 1); },
         RoomListRoutes::kRoomListPath,
         "GET",
         {{"uid", "7"}, {"cid", "1"}, {"type", "2"}},
         {101, 103}},
        {"category page",
         [](RoomList& l) { l.loadDataFromNetSetRoomClassIdSetPageSetCount(7, 1, 2, 1); },
         RoomListRoutes::kRoomListPath,
         "GET",
         {{"uid", "7"}, {"cid", "1"}, {"page", "2"}, {"count", "1"}, {"type", "2"}},
         {103}},
        {"search by number",
         [](RoomList& l) { l.loadDataFromNetBySearch("102"); },
         RoomListRoutes::kSearchPath,
         "GET",
         {{"key", "102"}, {"type", "2"}},
         {102}},
        {"favourites",
         [](RoomList& l) { l.loadFavoriteRooms(8); },
         RoomListRoutes::kFavoriteListPath,
         "GET",
         {{"uid", "8"}, {"type", "2"}},
         {}},
        {"favourites page",
         [](RoomList& l) { l.loadFavoriteRoomsSetPageSetCount(8, 1, 10); },
         RoomListRoutes::kFavoriteListPath,
         "GET",
         {{"uid", "8"}, {"page", "1"}, {"count", "10"}, {"type", "2"}},
         {}},
        {"recent visits",
         [](RoomList& l) { l.loadRecentVisitRoomsSetIDS(7, "103,101"); },
         RoomListRoutes::kRecentVisitPath,
         "POST",
         {{"uid", "7"}, {"ids", "103,101"}, {"type", "2"}},
         {103, 101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows share a path. The count before the load is the index of the request it will
        // make: 0 for "category", 1 for "category page".
        const size_t before = peer.requestCount(c.path);
        // A fresh list for each row, so rooms from the row before cannot make an empty or failed
        // load look right.
        auto list = std::make_shared<RoomList>();
        auto heard = std::make_shared<ListHeard>();
        list->setDelegate(heard);
        c.load(*list);
        ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
        EXPECT_EQ(heard->events, (std::vector<std::string>{"json", "finish:-"}));
        EXPECT_EQ(ids(*list), c.rooms);
        auto request = peer.waitPath(c.path, 10s, before);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, c.method);
        // The peer keeps the query and the form apart. Building a std::string makes this compare
        // the text of the method and not two pointers.
        EXPECT_EQ(c.method == std::string("GET") ? request->query : request->form, c.fields);
    }
}

TEST_F(Models, CategoryLoadRemembersCategoryAndDecodesTitles) {
    auto list = std::make_shared<RoomList>();
    auto heard = std::make_shared<ListHeard>();
    list->setDelegate(heard);
    // The first argument is the user and the second the category; they differ here so that a swap
    // would be noticed.
    list->loadDataFromNetSetRoomClassId(1, 2);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    EXPECT_EQ(list->roomClassId(), 2);
    ASSERT_EQ(list->rooms().size(), 1u);
    // The title travels as Base64 and is readable again once it is in the model.
    EXPECT_EQ(list->rooms()[0]->title(), "music");
    EXPECT_EQ(list->totalNumber(), 1);

    // Loading another category on the same list replaces its rooms: 欢乐谷 is now first, where
    // "music" was.
    list->loadDataFromNetSetRoomClassId(1, 1);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 2; }));
    EXPECT_EQ(list->rooms()[0]->title(), "欢乐谷");
    // Room 103 has no second address in the directory, and it stays an empty string.
    EXPECT_EQ(list->rooms()[1]->wtIp(), "");
}

TEST_F(Models, SearchSendsTheKeyInGb18030) {
    auto list = std::make_shared<RoomList>();
    auto heard = std::make_shared<ListHeard>();
    list->setDelegate(heard);
    list->loadDataFromNetBySearch("欢乐");
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    // The peer finds both rooms whose titles contain the key, so it has read the encoded bytes
    // back as the same two characters.
    EXPECT_EQ(ids(*list), (std::vector<int64_t>{101, 103}));
    auto request = peer.waitPath(RoomListRoutes::kSearchPath);
    ASSERT_TRUE(request);
    // 欢乐 in GB 18030 is BB B6 C0 D6.
    EXPECT_NE(request->rawQuery.find("key=%BB%B6%C0%D6"), std::string::npos) << request->rawQuery;
}

// A second load before the first reply: the first request is stopped and its reply, sent
// before the second one's, never reaches the delegate.
TEST_F(Models, LateReplyOfAnOlderLoadIsIgnored) {
    std::mutex mutex;
    std::condition_variable cv;
    std::set<std::string> released;
    int answered = 0;
    // The handler holds each reply until the test releases its category, which lets the test
    // decide the order of the replies. It runs while the test goes on, so the shared state is
    // guarded by the mutex.
    peer.route(RoomListRoutes::kRoomListPath, [&](const WebRequest& request) {
        const std::string cid = request.queryValue("cid").value_or("");
        {
            std::unique_lock<std::mutex> lock(mutex);
            testsupport::waitFor(cv, lock, [&] { return released.count(cid) > 0; });
        }
        // Category 1 answers with room 101 and the other with 102, so the room in the list tells
        // whose reply was used.
        std::vector<std::string> items = {RoomListRoutes::roomJson(kRooms[cid == "1" ? 0 : 1])};
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Counted before the reply is returned: it shows that the handler is past its wait,
            // not that the client has read the reply.
            ++answered;
        }
        // One condition variable serves both the handlers, which wait for a release, and the test,
        // which waits for a count. Waking a single waiter could pick one whose condition does not
        // hold yet.
        cv.notify_all();
        return WebReply::json(bytes(ServiceWebPeer::success(RoomListRoutes::listData(items, 1))));
    });
    auto release = [&](const std::string& cid) {
        std::lock_guard<std::mutex> lock(mutex);
        released.insert(cid);
        cv.notify_all();
    };

    auto list = std::make_shared<RoomList>();
    auto heard = std::make_shared<ListHeard>();
    list->setDelegate(heard);
    list->loadDataFromNetSetRoomClassId(1, 1);
    // A weak pointer, so that the test does not itself keep the request alive and can see the list
    // let go of it.
    std::weak_ptr<PRequest> older = list->request();
    // The first request has to reach the peer before the second load starts. Otherwise it might be
    // stopped before it was sent, and there would be no late reply to ignore.
    ASSERT_TRUE(peer.waitPath(RoomListRoutes::kRoomListPath, 10s, 0));
    list->loadDataFromNetSetRoomClassId(1, 2);
    ASSERT_TRUE(peer.waitPath(RoomListRoutes::kRoomListPath, 10s, 1));
    EXPECT_TRUE(older.expired());  // stopped and let go

    auto waitAnswered = [&](int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return testsupport::waitFor(cv, lock, [&] { return answered == n; });
    };
    // The older reply goes first. Had the list accepted it, there would be extra events or room
    // 101 in the list.
    release("1");
    ASSERT_TRUE(waitAnswered(1));
    release("2");
    ASSERT_TRUE(waitAnswered(2));
    // Waits for at least one report, so that a surplus one ends the wait and fails the comparison
    // of events below.
    ASSERT_TRUE(runUntil([&] { return heard->reports() >= 1; }));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"json", "finish:-"}));
    EXPECT_EQ(ids(*list), std::vector<int64_t>{102});
    EXPECT_EQ(list->roomClassId(), 2);
}

// Replies that are refusals, empty successes or not JSON.
TEST_F(Models, ReplyCases) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> events;
        std::vector<int64_t> rooms;  // after the reply; the list held {101} before
        int32_t total;
    };
    // A refusal or a reply without data leaves the rooms and the total alone. Without "results"
    // the rooms stay but the total still becomes 9, while an empty "results" clears the rooms.
    // Refusals arrive through the finish callback with a message; JSON that is not an object
    // arrives through the failure callback without one.
    const std::vector<Case> cases = {
        {"refusal", ServiceWebPeer::envelope("A40001", "参数错误"), {"json", "finish:参数错误"}, {101}, 1},
        {"success without data",
         ServiceWebPeer::envelope("A00006", "ok"),
         {"json", "finish:服务器返回数据错误"},
         {101},
         1},
        {"success without results", ServiceWebPeer::success(R"({"totalNumber":9})"), {"json", "finish:-"}, {101}, 9},
        {"empty results", ServiceWebPeer::success(R"({"totalNumber":0,"results":[]})"), {"json", "finish:-"}, {}, 0},
        {"not an object", "[1,2]", {"json", "fail:-"}, {101}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = std::make_shared<RoomList>();
        // Fills the list without the network. It takes the "data" part of the reply, not the whole
        // envelope, and leaves room 101 with a total of 1, which the rows compare against.
        list->initWithJsonData(
            json(ServiceWebPeer::success(RoomListRoutes::listData({RoomListRoutes::roomJson(kRooms[0])}, 1)))
                .get("data"));
        ASSERT_EQ(ids(*list), std::vector<int64_t>{101});
        auto heard = std::make_shared<ListHeard>();
        list->setDelegate(heard);
        // Replaces the directory's own handler for this path, and on later passes the body of the
        // row before.
        peer.route(RoomListRoutes::kFavoriteListPath, WebReply::json(bytes(c.body)));
        list->loadFavoriteRooms(1);
        ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
        EXPECT_EQ(heard->events, c.events);
        EXPECT_EQ(ids(*list), c.rooms);
        EXPECT_EQ(list->totalNumber(), c.total);
    }

    // Not JSON: one failure with the reader's reason. A later success reports success.
    auto classes = std::make_shared<RoomClassList>();
    auto heard = std::make_shared<ClassesHeard>();
    classes->setDelegate(heard);
    peer.route(RoomListRoutes::kRoomClassesPath, WebReply::text(bytes("<html>busy</html>")));
    classes->loadDataFromNetKType(1, 0);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    // The failure is the second event. Unlike the "[1,2]" row, which parses but has the wrong
    // shape, this one carries a reason.
    ASSERT_EQ(heard->events.size(), 2u);
    EXPECT_EQ(heard->events[1].rfind("fail:", 0), 0u);
    EXPECT_NE(heard->events[1], "fail:-");

    // A refusal comes between the failure and the success, so the last check also shows that its
    // message is not kept for the next load.
    peer.route(RoomListRoutes::kRoomClassesPath, WebReply::json(bytes(ServiceWebPeer::envelope("A40000", "拒绝"))));
    classes->loadDataFromNetKType(1, 0);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 2; }));
    peer.route(RoomListRoutes::kRoomClassesPath,
               WebReply::json(bytes(ServiceWebPeer::success(R"({"totalNumber":0,"results":[]})"))));
    classes->loadDataFromNetKType(1, 0);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 3; }));
    EXPECT_EQ(heard->events.back(), "finish:-");
}

// With no reply there is no "json" event, so the failure is the single event. Its reason is
// present, unlike that of a reply with the wrong shape.
TEST(RoomLoaders, NetworkFailureReachesTheFailureCallback) {
    // Nothing listens on port 1 of the loopback address.
    ServiceRoots::setWebRoot("http://127.0.0.1:1/");
    auto list = std::make_shared<RoomList>();
    auto heard = std::make_shared<ListHeard>();
    list->setDelegate(heard);
    list->loadFavoriteRooms(1);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    ASSERT_EQ(heard->events.size(), 1u);
    EXPECT_EQ(heard->events[0].rfind("fail:", 0), 0u);
    EXPECT_NE(heard->events[0], "fail:-");
    // This test uses no fixture, so nothing else puts the web root back.
    ServiceRoots::reset();
}

TEST_F(Models, FavoriteRoom) {
    struct Case {
        int64_t roomId;
        std::string finish;
    };
    // Room 102 is in the directory and 999 is not. The refusal still ends in the finish callback,
    // with the message as its error, because the exchange itself succeeded.
    for (const Case& c : {Case{102, "finish:-"}, Case{999, "finish:收藏房间失败"}}) {
        auto room = Room::initWithJsonData(Value());
        auto heard = std::make_shared<FavoriteHeard>();
        room->setDelegate(heard);
        // 0 on the first pass and 1 on the second, which makes the GET further down request 2 of
        // this path.
        const size_t before = peer.requestCount(RoomListRoutes::kFavoriteCreatePath);
        room->createFavoriteRoomSetRoomId(7, c.roomId);
        ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
        EXPECT_EQ(heard->events, (std::vector<std::string>{"json", c.finish}));
        auto request = peer.waitPath(RoomListRoutes::kFavoriteCreatePath, 10s, before);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, "POST");
        // The form is sent in parts, the user first and then the room, with both numbers written
        // as decimal text.
        ASSERT_EQ(request->parts.size(), 2u);
        EXPECT_EQ(request->parts[0].name, "uid");
        EXPECT_EQ(std::string(request->parts[0].content.begin(), request->parts[0].content.end()), "7");
        EXPECT_EQ(std::string(request->parts[1].content.begin(), request->parts[1].content.end()),
                  std::to_string(c.roomId));
    }
    // The refused room was not stored, so one favourite is left after two attempts.
    EXPECT_EQ(directory.favorites(7), std::vector<int64_t>{102});

    auto room = Room::initWithJsonData(Value());
    auto heard = std::make_shared<FavoriteHeard>();
    room->setDelegate(heard);
    // Uses the same address as creating, but as a GET with action=get. The target is compared as
    // exact text, including the & at its end.
    room->getFavoriteRoomRoomId(7, 102);
    ASSERT_TRUE(runUntil([&] { return heard->reports() == 1; }));
    EXPECT_EQ(heard->events.back(), "finish:-");
    auto request = peer.waitPath(RoomListRoutes::kFavoriteCreatePath, 10s, 2);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/favorites/create.aspx?action=get&uid=7&id=102&");
}

// A delegate that went away hears nothing and nothing breaks.
TEST_F(Models, ReleasedDelegateHearsNothing) {
    auto room = Room::initWithJsonData(Value());
    auto list = std::make_shared<RoomList>();
    {
        // This block holds the shared pointers to both delegates. They are released at its closing
        // brace, before either request is started.
        auto gone = std::make_shared<FavoriteHeard>();
        room->setDelegate(gone);
        auto goneToo = std::make_shared<ListHeard>();
        list->setDelegate(goneToo);
    }
    room->createFavoriteRoomSetRoomId(7, 101);
    // The reply is read (and reaches nobody) once the request is let go.
    std::weak_ptr<PRequest> favorite = room->request();
    // Without a delegate there is no report to wait for, so the end of the connection is watched
    // instead. The weak pointer can be locked here because the room still holds its request.
    ASSERT_TRUE(runUntil([&] { return !favorite.lock()->isConnected(); }));
    // The favourite was created on the peer, so the request was carried out in full although
    // nobody was listening.
    EXPECT_EQ(directory.favorites(7), std::vector<int64_t>{101});
    // No error message means that the reply was read as a success, not dropped for want of a
    // delegate.
    EXPECT_EQ(room->errorMsg(), std::nullopt);

    list->loadFavoriteRooms(7);
    std::weak_ptr<PRequest> load = list->request();
    ASSERT_TRUE(runUntil([&] { return !load.lock()->isConnected(); }));
    // Room 101 is the favourite created above for the same user. Finding it here shows that a list
    // fills itself from the reply whether or not a delegate is there.
    EXPECT_EQ(ids(*list), std::vector<int64_t>{101});
}
