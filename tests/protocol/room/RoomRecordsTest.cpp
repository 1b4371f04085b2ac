/*
 * Exercises the room's in-memory records directly on CRoomInfo, with no socket or server. Each
 * test builds its own room, so nothing carries over between tests. A user the room accepts is
 * handed over as a raw pointer and not freed here, while a refused one stays with a unique_ptr in
 * the test. The expected return values and counters pin down what happens on duplicate, null,
 * absent and out-of-range input.
 */
#include "protocol/room/CRoomInfo.h"

#include <gtest/gtest.h>

namespace {

CUserInfo* user(const std::string& id) {
    auto* u = new CUserInfo;
    u->m_sID = id;
    return u;
}

TEST(RoomRecords, UsersAndCounters) {
    CRoomInfo room;
    CUserInfo* a = user("1");
    ASSERT_TRUE(room.AddUser(a));
    std::unique_ptr<CUserInfo> refused(user("1"));
    EXPECT_FALSE(room.AddUser(refused.get()));  // the caller keeps the refused object
    // The first object still answers for the ID, so a duplicate does not replace it.
    EXPECT_EQ(room.GetUser("1"), a);
    EXPECT_FALSE(room.AddUser(nullptr));
    EXPECT_EQ(room.m_nUserNum, 1);
    room.DeleteUser("2");  // absent: map unchanged, counter still lowered
    EXPECT_EQ(room.m_nUserNum, 0);
    EXPECT_EQ(room.m_mapUserList.size(), 1u);
}

// One user sits in the user map and three further lists. Deleting by ID has to clear the pointer
// from all of them, or a later walk over a list would meet a stale one.
TEST(RoomRecords, DeletedUserLeavesNoPointerBehind) {
    CRoomInfo room;
    CUserInfo* a = user("7");
    room.AddUser(a);
    room.AddAuchor(a);
    room.AddAdmin(a);
    room.AddMacUser(a);
    room.DeleteUser("7");
    EXPECT_TRUE(room.m_mapAuchorList.empty());
    EXPECT_TRUE(room.m_mapAdminList.empty());
    EXPECT_TRUE(room.m_listMacList.empty());
}

TEST(RoomRecords, SeatsAndQueue) {
    CRoomInfo room;
    // Success returns the seat index itself. A taken seat gives -1, and so does seat 3, because
    // the seats run from 0 to 2.
    EXPECT_EQ(room.SetMicSeat(5, 1), 1);
    EXPECT_EQ(room.SetMicSeat(6, 1), -1);
    EXPECT_EQ(room.SetMicSeat(6, 3), -1);
    int seats[3];
    room.GetAnchorList(seats);
    // A free seat reads as -1, not 0.
    EXPECT_EQ(seats[0], -1);
    EXPECT_EQ(seats[1], 5);
    CUserInfo* a = user("1");
    CUserInfo* b = user("2");
    room.AddUser(a);
    room.AddUser(b);
    room.AddMacUser(a);
    room.AddMacUser(b);
    room.AddMacUser(a);  // moves to the end
    std::list<CUserInfo*> queue;
    room.GetMacList(queue);
    EXPECT_EQ(queue, (std::list<CUserInfo*>{b, a}));
    EXPECT_TRUE(room.RemoveMacUser(a));
    EXPECT_FALSE(room.RemoveMacUser(a));
    // A user with an empty m_sID is refused by the queue, so it stays owned here.
    std::unique_ptr<CUserInfo> noID(new CUserInfo);
    EXPECT_FALSE(room.AddMacUser(noID.get()));
}

TEST(RoomRecords, CopyOutKeepsCallersEntries) {
    CRoomInfo room;
    room.AddUser(user("1"));
    room.AddUser(user("2"));
    CUserInfo mine;
    std::map<std::string, CUserInfo*> users{{"1", &mine}};
    room.GetUserList(users);
    EXPECT_EQ(users.size(), 2u);
    EXPECT_EQ(users["1"], &mine);
}

TEST(RoomRecords, ServerLists) {
    CRoomInfo room;
    room.SetServer("127.1.2.4", 80, 1, 10);  // past the list: ignored
    room.SetServer("127.1.2.4", 80, 3, 0);   // no such side
    room.SwitchServer();                     // both lists empty
    EXPECT_EQ(room.m_nCurSide, 1);
    // With nowhere to switch to, side and index keep their starting value of 1 and no address is
    // set.
    EXPECT_EQ(room.m_nCurIndex, 1);
    EXPECT_TRUE(room.m_sAVIP.empty());
    room.SetServer("123456789012345678901234", 81, 2, 0);  // longer than the entry
    // The 24-character address is cut to its first 19 characters, and the switch below hands on
    // the cut text.
    EXPECT_EQ(std::string(room.m_tWtServer[0].szIP), "1234567890123456789");
    room.SwitchServer();  // side 1 empty: switches to side 2
    EXPECT_EQ(room.m_nCurSide, 2);
    EXPECT_EQ(room.m_sAVIP, "1234567890123456789");
    EXPECT_EQ(room.m_nCurAVPort, 81);
    room.SetServer("127.5.6.8", 82, 1, 0);
    room.SwitchServer();  // the current entry still serves: nothing changes
    EXPECT_EQ(room.m_nCurSide, 2);
}

}  // namespace
