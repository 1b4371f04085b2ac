/*
 * Checks how the messages of a loopback room server turn into the room's user maps and head count,
 * and that user records sort into a consistent show order. In the room cases a client connects to
 * the peer, its messages go through RoomSocketMessageCallback, and the results are read back from
 * the UserStatus maps and the room screen. Those maps and the seat array are global and outlive a
 * case, so the fixture resets them around each one. A room case calls enter() first, because it
 * connects the client and fills the lists. The order cases need no room and pass handmade records
 * straight to roomusers.
 */
#include "room/RoomTestSupport.h"

#include "base/CAutoLock.h"
#include "core/session/UserStatus.h"
#include "peers/chat/RoomPeer.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomSession.h"
#include "room/users/AnchorUsers.h"
#include "room/users/OnlineUsers.h"
#include "room/users/RoomUserLists.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

using namespace roomtest;
namespace pr = peers::room;
using platform::Value;
using Map = UserStatus::RoomUserMap;

namespace {

// `info` is a '#'-separated record of 15 fields. The expectations below show that the first is the
// manager level, the second the popedom level and the eleventh the VP value, so "60#5#..." gives
// 60 and 5. Keep the field count when changing one value, or the later ones shift.
pr::User user(int id, std::string nick, std::string info = "0#1#0#0#0#0#0#0#0#0#0#0#0#0#0") {
    pr::User u;
    u.id = id;
    u.account = "u" + std::to_string(id);
    u.nick = std::move(nick);
    u.info = std::move(info);
    return u;
}

// The three seats are written under one hold of g_MicMutex, so code that takes the same lock can't
// see a half-changed set. -1 marks an empty seat.
void setSeats(int a, int b, int c) {
    CAutoLock lock(&g_MicMutex);
    g_AnchorIDList[0] = a;
    g_AnchorIDList[1] = b;
    g_AnchorIDList[2] = c;
}

// A room screen whose room client is entered into a loopback room with the users given, the
// room-data lock in place as the screen's entry sets it.
struct UserListsTest : RoomScreenTest {
    UserListsTest() {
        anchor->session().roomDataMutex = std::make_shared<CMutex>();
        setSeats(-1, -1, -1);
        UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::OnlineUsers, Value(Value::Dictionary{}));
    }
    ~UserListsTest() override {
        // The client is shut down and the loop settled while the session still has its lock;
        // dropping the lock first would leave late messages without it. OnlineUsers isn't cleared
        // here because the next constructor does that.
        RoomSocket_Uninit();
        settle();
        anchor->session().roomDataMutex.store(nullptr);
        setSeats(-1, -1, -1);
        auto status = UserStatus::getGlobalUserStatus();
        status->setRoomUserMap(Map::Admins, Value(Value::Dictionary{}));
        status->setRoomUserMap(Map::MacUsers, Value(Value::Dictionary{}));
    }

    bool enter(std::vector<pr::User> people, std::vector<int> queue = {}) {
        peer.onConnect([](peers::TcpPeer& p, int c) { p.send(pr::roomKey("TEST42"), c); });
        // `people` and `queue` are captured by value because the peer keeps this handler after
        // enter() has returned. The reply goes out before the list, so the client is accepted into
        // the room before it gets any users.
        auto accept = [this, people, queue](peers::TcpPeer& p, const peers::Frame& frame) {
            client = frame.client;
            p.send(pr::enterReply({}), frame.client);
            p.send(pr::userList(people, queue, {}), frame.client);
        };
        // Both forms of the enter command get the same answer, so the cases don't depend on which
        // one the client sends.
        peer.on(ROOM_CMD_ENTER, accept);
        peer.on(ROOM_CMD_ENTER_MD5, accept);
        RoomSocket_Init();
        RoomSocket_SetCallback(&RoomSocketMessageCallback);
        // Callback, lock, room and user are set before connecting, since messages may arrive as
        // soon as the connection stands. From here the client shares ownership of the lock.
        RoomSocket_SetMutex(anchor->session().roomDataMutex.load());
        RoomSocket_SetRoomInfo(peer.host(), peer.port(), 50001, "");
        RoomSocket_SetUserInfo(std::to_string(kMe).c_str(), "pw");
        // A failed connect skips the wait. True therefore means that the connection stood and the
        // list message was handled, not just received.
        const bool ok = RoomSocket_ConnectServer(peer.host(), peer.port()) == 0 &&
                        recorder->waitHandled(ROOM_MSG_USER_LISTS_CHANGED);
        settle();
        return ok;
    }

    static size_t count(Map map) { return UserStatus::getGlobalUserStatus()->roomUserCount(map); }
    static bool has(Map map, int id) { return UserStatus::getGlobalUserStatus()->hasRoomUser(map, std::to_string(id)); }

    peers::TcpPeer peer;
    // Set by the peer's handler and read by the test body, hence atomic. It stays -1 until an
    // enter request arrives, so sends to the client belong after enter().
    std::atomic<int> client{-1};
};

TEST_F(UserListsTest, AListOfThreeFillsTheMapsAndTheCount) {
    // 2002 is an administrator (manager level 60) and queued.
    ASSERT_TRUE(
        enter({user(kMe, "我自己"), user(2002, "张三", "60#5#0#0#0#0#0#0#0#0#3#0#0#0#0"), user(2003, "李四")}, {2002}));
    EXPECT_EQ(count(Map::OnlineUsers), 3u);
    EXPECT_TRUE(has(Map::Admins, 2002));
    EXPECT_FALSE(has(Map::Admins, 2003));
    EXPECT_EQ(count(Map::MacUsers), 1u);
    const Value zhang = UserStatus::getGlobalUserStatus()->roomUser(Map::OnlineUsers, "2002");
    EXPECT_EQ(zhang["USER_NAME"].stringValue(), "张三");
    EXPECT_EQ(zhang["USER_MANAGER_LEVEL"].intValue(), 60);
    EXPECT_EQ(zhang["USER_POPEDOM_LEVEL"].intValue(), 5);
    EXPECT_EQ(zhang["USER_VP"].intValue(), 3);
    EXPECT_TRUE(zhang["GIFT_SEND_COUNT"].isDictionary());
    // The maps hold differently shaped records of the same user: the gift counts are in the online
    // record but not in the administrator's, and the queue's record has a sort field.
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->roomUser(Map::Admins, "2002").contains("GIFT_SEND_COUNT"));
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->roomUser(Map::MacUsers, "2002").contains("SORT_FIELD"));
    EXPECT_EQ(anchor->people_num_array().size(), 1u);  // only "everyone"
    EXPECT_TRUE(runUntil([&] { return anchor->users().onlineNumberTitle() == "3"; }));
}

TEST_F(UserListsTest, AKnownNewcomerIsAddedWithoutStateAndBadgesAnUnknownOneChangesNothing) {
    ASSERT_TRUE(enter({user(kMe, "我自己"), user(2002, "张三")}));
    // Forgets the messages recorded during entry, so the wait below can only be met by a later
    // one.
    recorder->clear();
    peer.send(pr::usersEnter({user(2005, "王五", "0#4#0#0#0#0#0#0#0#7#3#0#0#0#0")}), client);
    ASSERT_TRUE(recorder->waitHandled(ROOM_MSG_USER_ENTERED));
    settle();
    EXPECT_TRUE(has(Map::OnlineUsers, 2005));
    const Value newcomer = UserStatus::getGlobalUserStatus()->roomUser(Map::OnlineUsers, "2005");
    EXPECT_FALSE(newcomer.contains("USER_STATE"));
    EXPECT_FALSE(newcomer.contains("USER_VP"));
    // A missing key also reads as 0, so this check alone couldn't tell an absent VP from a zero
    // one; the contains() check above does. The info sent has 3 in that field, which shows it is
    // left out on this path.
    EXPECT_EQ(newcomer["USER_VP"].intValue(), 0);
    EXPECT_TRUE(runUntil([&] { return anchor->users().onlineNumberTitle() == "3"; }));

    // The peer never announced 7777, so there is no user data behind this id. The count stays at
    // 3: the two from entry plus 2005.
    feed(ROOM_MSG_USER_ENTERED, 7777);
    settle();
    EXPECT_FALSE(has(Map::OnlineUsers, 7777));
    EXPECT_EQ(count(Map::OnlineUsers), 3u);
}

TEST_F(UserListsTest, ASeatedQueuedUserLeavesEveryList) {
    ASSERT_TRUE(
        enter({user(kMe, "我自己"), user(2002, "张三", "60#5#0#0#0#0#0#0#0#0#0#0#0#0#0"), user(2003, "李四")}, {2002}));
    setSeats(-1, 2002, -1);
    platform::NotificationCenter::defaultCenter().post("UpdatePeopleNameArray", std::string("2002"));
    // "Everyone" plus 2002. Without this precondition the drop to 1 below could pass with the name
    // never having been added.
    ASSERT_EQ(anchor->people_num_array().size(), 2u);
    peer.send(pr::userLeave(2002), client);
    ASSERT_TRUE(recorder->waitHandled(ROOM_MSG_USER_LEFT));
    settle();
    // Level 60 put 2002 among the administrators and the queue put it in MacUsers, so each of the
    // three maps had an entry to lose.
    for (Map map : {Map::OnlineUsers, Map::Admins, Map::MacUsers}) EXPECT_FALSE(has(map, 2002));
    EXPECT_EQ(anchor->people_num_array().size(), 1u);
    EXPECT_TRUE(runUntil([&] { return anchor->users().onlineNumberTitle() == "2"; }));
}

TEST_F(UserListsTest, WithoutTheRoomDataLockNothingIsRead) {
    ASSERT_TRUE(enter({user(kMe, "我自己"), user(2002, "张三")}));
    const std::shared_ptr<CMutex> lock = anchor->session().roomDataMutex.load();
    anchor->session().roomDataMutex.store(nullptr);
    // Entry had put two users here. With the map emptied, a count still at 0 after the message
    // proves that the lists weren't read again.
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::OnlineUsers, Value(Value::Dictionary{}));
    feed(ROOM_MSG_USER_LISTS_CHANGED);
    settle();
    EXPECT_EQ(count(Map::OnlineUsers), 0u);
    anchor->session().roomDataMutex = lock;
}

// The room client shares the data lock: a session that lets it go leaves it to the client, and
// the lock goes with the client.
TEST_F(UserListsTest, TheDataLockLivesAsLongAsTheRoomClientHoldsIt) {
    ASSERT_TRUE(enter({user(kMe, "我自己"), user(2002, "张三")}));
    // A weak pointer watches the lock without keeping it alive; a shared one would make the expiry
    // below impossible.
    const std::weak_ptr<CMutex> lock = anchor->session().roomDataMutex.load();
    anchor->session().roomDataMutex.store(nullptr);
    EXPECT_FALSE(lock.expired());
    RoomSocket_Uninit();
    settle();
    EXPECT_TRUE(runUntil([&] { return lock.expired(); }));
}

// Show order ------------------------------------------------------------------------------------

Value rec(int id, int p, int m = 0, int k = 0, bool guest = false) {
    // The id is stored as a string but the levels as numbers, while PublicSeats holds integer ids.
    // Seats taken from a record therefore need intValue().
    return Value::dictionary({{"USER_ID", std::to_string(id)},
                              {"USER_POPEDOM_LEVEL", p},
                              {"USER_MANAGER_LEVEL", m},
                              {"USER_IS_KING", k},
                              {"USER_IS_GUEST", guest}});
}

TEST(RoomUserOrder, TheRulesTable) {
    const roomusers::PublicSeats none{-1, -1, -1};
    struct Case {
        const char* what;
        Value first, second;
        roomusers::PublicSeats seats;
    };
    // Each row lists the record expected to lose first, so a sort that left its input alone would
    // fail. In the last row the seats {2, -1, 1} put id 2 on the first seat and id 1 on the third,
    // so 2 leads despite its higher id. Popedom levels don't simply descend: 40 comes before 35,
    // but 12 before 20.
    const Case cases[] = {
        {"P 40 before P 35", rec(2, 35), rec(1, 40), none},
        {"P 12 before P 20", rec(1, 20), rec(2, 12), none},
        {"registered P 1 before guest P 5", rec(1, 5, 0, 0, true), rec(2, 1), none},
        {"host on microphone 3 before M 120", rec(1, 5, 120), rec(2, 1), {-1, -1, 2}},
        {"M 110: higher P first", rec(1, 10, 110), rec(2, 20, 110), none},
        {"M 110, equal P: lower id first", rec(9, 10, 110), rec(3, 10, 110), none},
        {"king before the unseated", rec(1, 200, 120), rec(2, 1, 0, 9999), none},
        {"lower seat first", rec(1, 5), rec(2, 5), {2, -1, 1}},
    };
    for (const Case& c : cases) {
        const Value::Array sorted = roomusers::sortPersons({c.first, c.second}, c.seats);
        EXPECT_EQ(sorted[0]["USER_ID"], c.second["USER_ID"]) << c.what;
    }
}

TEST(RoomUserOrder, ARandomRoomOfFiveThousandIsAStrictWeakOrder) {
    // The fixed seed lets a failure be repeated with the same build.
    std::mt19937 random(7);
    const int levels[] = {0, 1, 3, 5, 11, 12, 14, 20, 21, 26, 30, 35, 36, 40, 299, 300, 500, 600};
    // Repeated zeros weight the draw: about a third of the records have manager level 0, and half
    // are no kings.
    const int managers[] = {0, 0, 0, 40, 50, 100, 110, 120, 130};
    const int kings[] = {0, 0, 0, 1, 5, 9999};
    Value::Array records;
    // 5000 records share at most 4000 ids, so duplicate ids are certain and the order has to cope
    // with them.
    for (int i = 0; i < 5000; ++i)
        records.push_back(rec(static_cast<int>(random() % 4000) + 1, levels[random() % std::size(levels)],
                              managers[random() % std::size(managers)], kings[random() % std::size(kings)],
                              random() % 4 == 0));
    const roomusers::PublicSeats seats{records[10]["USER_ID"].intValue(), -1, records[20]["USER_ID"].intValue()};
    const Value::Array sorted = roomusers::sortPersons(records, seats);
    ASSERT_EQ(sorted.size(), records.size());
    // Only a later record that belongs before its neighbour is an error. Neighbours of equal rank,
    // where neither comes first, are allowed.
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_FALSE(roomusers::showsBefore(sorted[i], sorted[i - 1], seats)) << i;
    // Samples triples, as 5000 records would give 125 billion. No record may precede itself, no
    // two may precede each other, and a before b before c must mean a before c; sorting with a
    // comparison that breaks these rules has no defined result.
    for (int t = 0; t < 20000; ++t) {
        const Value& a = records[random() % records.size()];
        const Value& b = records[random() % records.size()];
        const Value& c = records[random() % records.size()];
        ASSERT_FALSE(roomusers::showsBefore(a, a, seats));
        if (roomusers::showsBefore(a, b, seats)) {
            ASSERT_FALSE(roomusers::showsBefore(b, a, seats));
        }
        if (roomusers::showsBefore(a, b, seats) && roomusers::showsBefore(b, c, seats)) {
            ASSERT_TRUE(roomusers::showsBefore(a, c, seats));
        }
    }
}

}  // namespace
