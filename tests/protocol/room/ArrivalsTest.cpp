/*
 * Feeds hand-built protocol messages to a CRoomSocket and checks what comes out: the events posted
 * for the screen and the state kept in m_pRoomInfo and m_pMyUserInfo. The pr:: builders make a
 * frame, feed passes it to the client, and the Recorder singleton collects the posted events,
 * which posted() reduces to comparable triples. The Recorder is shared by the tests, and the table
 * loops compare its whole content right after makeClient without clearing it, so they rely on a
 * new client starting with an empty record. Where a test needs a populated room, roomWithUsers
 * fills it and clears the record before returning.
 */
#include "RoomTestSupport.h"

#include "base/CMutex.h"
#include "peers/chat/RoomPeer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace roomtest;
namespace pr = peers::room;

namespace {

// The frames and expected texts below often spell this number out as the string "1000", so a
// change here has to be made in those literals too.
constexpr int kMe = 1000;

// The default info text is long enough to be read; with fewer than fifteen pieces the user would
// be skipped and never reach the room. Its first piece is the manager level and its second the
// level, so "50#3#..." makes an administrator of level 3, while the default makes an ordinary user
// of level 1.
pr::User user(int id, const std::string& nick, const std::string& info = "0#1#0#0#0#0#0#0#0#0#0#0#0#0#0") {
    pr::User u;
    u.id = id;
    u.account = "acc" + std::to_string(id);
    u.nick = nick;
    u.info = info;
    return u;
}

// A room with the user (1000), an administrator (2001) and another user (2002).
std::unique_ptr<CRoomSocket> roomWithUsers() {
    auto client = makeClient(std::to_string(kMe));
    feed(*client,
         pr::usersEnter({user(kMe, "我"), user(2001, "管理员", "50#3#0#0#0#0#0#0#0#0#0#0#0#0#0"), user(2002, "张三")}));
    // Entering posts events of its own. Dropping them here lets a test compare the full list of
    // events caused by its own frames.
    Recorder::instance().clear();
    return client;
}

// The part of an event that can be compared by value. The defaulted operator== is what lets whole
// vectors of these be compared in one EXPECT_EQ, order included.
struct Posted {
    int code, arg0, arg1;
    bool operator==(const Posted&) const = default;
};
// Declared in the namespace of Posted so that GoogleTest finds it by argument-dependent lookup and
// prints a failed comparison as (code,arg0,arg1) rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const Posted& p) {
    return os << "(" << p.code << "," << p.arg0 << "," << p.arg1 << ")";
}

// Keeps the order in which the events were recorded and drops their texts and attached records;
// tests that need those read events() directly.
std::vector<Posted> posted() {
    std::vector<Posted> out;
    for (const Event& e : Recorder::instance().events()) out.push_back({e.code, e.arg0, e.arg1});
    return out;
}

TEST(RoomUsers, CompressedListFillsRecordsQueueAndSeats) {
    auto client = makeClient(std::to_string(kMe));
    auto me = user(kMe, "我");
    // The king value is recognised by a 9999 that has a ';' in front of it, as here; the "9999;1"
    // used further down has none and gives 0.
    me.lvs = "1;9999;2";
    // The second argument is the microphone queue and the third the hosts as {user, seat}. User
    // 2002 is put in both on purpose, and seat 1 is left out.
    feed(*client, pr::userList({me, user(2001, "管理员", "50#3#0#0#0#0#0#0#0#0#0#0#0#0#0"), user(2002, "张三")}, {2002},
                               {{2001, 0}, {2002, 2}}));
    // The order matters: own values first, then the administrator, then the first host, and the
    // list change last, when the lists are filled. 2002 is a host as well but gets no first-host
    // event, because 2001 came before it.
    EXPECT_EQ(posted(), (std::vector<Posted>{{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0},
                                             {ROOM_MSG_ADMIN_ENTERED, 2001, 0},
                                             {ROOM_MSG_FIRST_HOST, 2001, 0},
                                             {ROOM_MSG_USER_LISTS_CHANGED, 0, 0}}));
    CRoomInfo& room = *client->m_pRoomInfo;
    // The size is checked before the lookups below, since operator[] would insert a missing key
    // and alter the count.
    EXPECT_EQ(room.m_mapUserList.size(), 3u);
    EXPECT_EQ(room.m_mapUserList["2002"]->m_sName, "张三");
    // 10 is the state of a user waiting in the queue. 2002 also holds seat 2, and the queue state
    // is the one expected to remain.
    EXPECT_EQ(room.m_mapUserList["2002"]->m_nMicState, 10);
    // Compares pointers: the queue refers to the same CUserInfo objects as the user map, so a
    // record must leave the queue before it is destroyed.
    EXPECT_EQ(room.m_listMacList, (std::list<CUserInfo*>{room.m_mapUserList["2002"]}));
    EXPECT_EQ(room.m_mapAdminList.count("2001"), 1u);
    EXPECT_EQ(room.m_mapAuchorList.size(), 2u);
    EXPECT_EQ(room.m_nMicUser[0], 2001);
    EXPECT_EQ(room.m_nMicUser[2], 2002);
    EXPECT_EQ(client->m_pMyUserInfo->m_sName, "我");
    // The test sets no password on the user it sends, so the one the client already had must
    // survive when the own record is filled from the list.
    EXPECT_EQ(client->m_pMyUserInfo->m_sPassword, "pw");
    EXPECT_EQ(client->m_pMyUserInfo->m_nKing, 9999);
}

// Every host with a number of 0 or more takes its seat, whether or not it is in the user
// list; only a user who is there enters the host map. A seat outside 0..2 is ignored.
TEST(RoomUsers, HostAbsentFromTheListStillTakesItsSeat) {
    auto client = makeClient(std::to_string(kMe));
    feed(*client, pr::userList({user(2001, "甲")}, {}, {{2001, 0}, {3003, 1}, {4004, 3}, {5005, -1}}));
    // Two events fewer than in the test above: user 1000 is not in this list, so no own values
    // change, and 2001 has manager level 0, so no administrator enters.
    EXPECT_EQ(posted(), (std::vector<Posted>{{1136, 2001, 0}, {1127, 0, 0}}));
    CRoomInfo& room = *client->m_pRoomInfo;
    EXPECT_EQ(room.m_nMicUser[0], 2001);
    EXPECT_EQ(room.m_nMicUser[1], 3003);
    // -1 marks an empty seat. Seat 2 keeps it because the hosts sent for seats 3 and -1 are
    // dropped rather than moved to a free seat.
    EXPECT_EQ(room.m_nMicUser[2], -1);
    EXPECT_EQ(room.m_mapAuchorList.size(), 1u);
    EXPECT_EQ(room.m_mapAuchorList.count("2001"), 1u);
    int seats[3] = {};
    // Fills a caller's array, which needs room for the three seats.
    room.GetAnchorList(seats);
    EXPECT_EQ(seats[1], 3003);
}

TEST(RoomUsers, BrokenListsChangeNothing) {
    const std::vector<pr::User> users{user(2001, "a"), user(2002, "b")};
    const size_t realLength = pr::userList(users, {}, {}).size();
    (void)realLength;
    // One defect per frame. The optional fourth argument of userList replaces the stated inflated
    // length: 5000 does not match the real data, and 100LL << 20 is 104,857,600 bytes, which must
    // be refused as too large. The last frame holds a bare zero where the list would be.
    const peers::Bytes lists[] = {
        pr::userList(users, {}, {}, 5000),         // wrong inflated length
        pr::userList(users, {}, {}, 100LL << 20),  // beyond the cap
        pr::truncatedByOne(pr::userList(users, {}, {})),
        peers::PayloadWriter().u32(0).frame(ROOM_CMD_USER_LIST),  // empty list
    };
    for (const auto& list : lists) {
        // A new client for each list, so that users or events left by one broken frame cannot be
        // taken for the effect of the next.
        auto client = makeClient();
        feed(*client, list);
        EXPECT_TRUE(client->m_pRoomInfo->m_mapUserList.empty());
        EXPECT_TRUE(Recorder::instance().events().empty());
    }
    // The header length must be the length received.
    auto client = makeClient();
    peers::Bytes wrongHead = pr::userList(users, {}, {});
    // The header states one byte more than was built, while the buffer below is given one byte
    // less, so the two lengths cannot agree. SocketWork is called directly because the test has to
    // choose the received length itself.
    wrongHead[0] = static_cast<char>(wrongHead[0] + 1);
    CBuffer buffer(wrongHead.data(), static_cast<uint32_t>(wrongHead.size() - 1));
    client->SocketWork(&buffer);
    EXPECT_TRUE(client->m_pRoomInfo->m_mapUserList.empty());
}

// The readable user stands between two unreadable ones: 2001 has no info text and 2003 just three
// pieces. Finding 2002 shows that skipping a user still moves past the whole of its record, so the
// next one is read from the right place.
TEST(RoomUsers, UserWithoutInfoIsSkippedAndTheRestRead) {
    auto client = makeClient();
    feed(*client, pr::userList({user(2001, "a", ""), user(2002, "b"), user(2003, "c", "1#2#3")}, {}, {}));
    EXPECT_EQ(client->m_pRoomInfo->m_mapUserList.size(), 1u);
    EXPECT_EQ(client->m_pRoomInfo->m_mapUserList.count("2002"), 1u);
}

// A user's INFO text is read from 15 '#'-separated pieces on (an empty piece counts, as 0);
// with fewer the user is skipped, in the room's list and when entering alike.
TEST(RoomUsers, InfoOfFifteenPiecesAndMoreIsReadFewerSkipped) {
    // Builds n pieces, n - 1 zeros and then the last one: pieces(3) is "0#0#1". Putting "50#" in
    // front adds one piece, so "50#" + pieces(14) has fifteen and is read with manager level 50,
    // while "50#" + pieces(13) has fourteen and is skipped.
    const auto pieces = [](int n, const std::string& last = "1") {
        std::string info;
        for (int i = 1; i < n; ++i) info += "0#";
        return info + last;
    };
    struct Case {
        std::string info;
        bool read;
        int managerLevel;  // when read
    };
    // The cases lie on both sides of the limit of fifteen. pieces(14) + "#" ends in an empty
    // fifteenth piece, which is enough for the user to be read.
    const Case cases[] = {
        {pieces(13), false, 0},      {pieces(14), false, 0}, {"50#" + pieces(13), false, 0},
        {pieces(14) + "#", true, 0}, {pieces(15), true, 0},  {"50#" + pieces(14), true, 50},
        {pieces(16), true, 0},       {pieces(17), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        // The list and the enter message both carry users, and a user must be accepted or skipped
        // by the same rule whichever way it arrives.
        for (const bool entering : {false, true}) {
            SCOPED_TRACE(entering ? "entering" : "in the list");
            auto client = makeClient();
            const std::vector<pr::User> users{user(2001, "a", c.info), user(2002, "b")};
            feed(*client, entering ? pr::usersEnter(users) : pr::userList(users, {}, {}));
            CRoomInfo& room = *client->m_pRoomInfo;
            EXPECT_EQ(room.m_mapUserList.count("2002"), 1u);
            // An ASSERT, because the lookups below dereference the record and would fail on a
            // missing user.
            ASSERT_EQ(room.m_mapUserList.count("2001"), c.read ? 1u : 0u);
            if (!c.read) continue;
            EXPECT_EQ(room.m_mapUserList["2001"]->m_sName, "a");
            EXPECT_EQ(room.m_mapUserList["2001"]->m_nManagerLevel, c.managerLevel);
            // The administrator map takes users from manager level 50 on; a level of 49 would stay
            // out.
            EXPECT_EQ(room.m_mapAdminList.count("2001"), c.managerLevel > 49 ? 1u : 0u);
        }
    }
}

TEST(RoomUsers, UserFieldsFromInfo) {
    auto client = makeClient();
    // Counted from 0, piece 9 is the state (9), piece 10 the VP value (257) and piece 13 gives
    // m_nInfo13. The text ends at piece 14, so m_bInfo15 is false although the last piece is 1;
    // user b has a piece 15 and gets true. The grade of 100 appears nowhere in the text: it is set
    // because the user is a guest.
    auto a = user(2001, "", "1#2#3#4#1#5#6#7#8#9#257#11#12#13#1");
    a.lvs = "9999;1";
    auto b = user(2002, "b", "0#0#0#0#0#0#0#0#0#0#257#0#0#0#0#1");
    feed(*client, pr::usersEnter({a, b}));
    const CUserInfo& ua = *client->m_pRoomInfo->m_mapUserList["2001"];
    EXPECT_EQ(ua.m_sName, "acc2001");  // empty nickname: the account name
    EXPECT_EQ(ua.m_nManagerLevel, 1);
    EXPECT_EQ(ua.m_nLevel, 2);
    EXPECT_EQ(ua.m_nVip, 3);
    EXPECT_EQ(ua.m_nGrade, 100);  // a guest
    EXPECT_TRUE(ua.m_bGuest);
    EXPECT_TRUE(ua.m_bInfo4);
    EXPECT_EQ(ua.m_nState, 9);
    // 257 is 0x101, so clearing 0x100 leaves 1.
    EXPECT_EQ(ua.m_nVP, 1);  // bit 0x100 cleared: VP not allowed
    EXPECT_EQ(ua.m_nInfo13, 13);
    EXPECT_FALSE(ua.m_bInfo15);
    EXPECT_EQ(ua.m_nKing, 0);  // "9999;" without a leading ';'
    const CUserInfo& ub = *client->m_pRoomInfo->m_mapUserList["2002"];
    EXPECT_TRUE(ub.m_bInfo15);
    EXPECT_EQ(posted(), (std::vector<Posted>{{ROOM_MSG_USER_ENTERED, 2001, 0}, {ROOM_MSG_USER_ENTERED, 2002, 0}}));

    auto allowed = makeClient();
    // This enter reply gives the client the permission that the first client lacked, so the same
    // user b now keeps the full 257. The reply is fed before the user enters.
    feed(*allowed, pr::enterReply({0, '0', 1}));
    feed(*allowed, pr::usersEnter({b}));
    EXPECT_EQ(allowed->m_pRoomInfo->m_mapUserList["2002"]->m_nVP, 257);
}

TEST(RoomUsers, EnterLeaveMicrophonesAndRanks) {
    auto client = roomWithUsers();
    CRoomInfo& room = *client->m_pRoomInfo;
    // Held across the messages below to watch one record change. It may be read until
    // userLeave(2002) is fed, after which the room no longer has that user.
    CUserInfo* other = room.m_mapUserList["2002"];
    feed(*client, pr::usersEnter({user(2002, "changed")}));  // already there: untouched
    EXPECT_EQ(other->m_sName, "张三");
    // The result code comes back as the first argument of the event and the user as the second.
    // For the queue and seat messages 1 means success, which is why this 0 leaves the queue alone.
    feed(*client, pr::resultAndUser(ROOM_CMD_MAC_ADD, 0, 2002));  // refused: queue unchanged, still posted
    feed(*client, pr::resultAndUser(ROOM_CMD_MAC_ADD, 1, 9999));  // absent: still posted
    feed(*client, pr::resultAndUser(ROOM_CMD_MAC_ADD, 1, 2002));
    EXPECT_EQ(other->m_nMicState, 10);
    feed(*client, pr::resultAndUser(ROOM_CMD_MAC_REMOVE, 1, 2002));
    EXPECT_EQ(other->m_nMicState, 0);
    EXPECT_TRUE(room.m_listMacList.empty());
    // Arguments are result, user and seat. The microphone state becomes 1 here, against 10 while
    // queued and 0 after leaving the queue.
    feed(*client, pr::auchorChange(1, 2002, 1));
    EXPECT_EQ(other->m_nMicState, 1);
    feed(*client, pr::auchorChange(0, kMe, 1));   // own refusal
    feed(*client, pr::auchorChange(0, 2002, 1));  // another's refusal: nothing
    feed(*client, pr::auchorLeave(2002));
    // The administrator messages count the other way round from the microphone ones: 0 is success,
    // so this 1 must change nothing and post nothing.
    feed(*client, pr::resultAndUser(ROOM_CMD_SET_ADMIN, 1, 2002));  // result 1: nothing
    feed(*client, pr::resultAndUser(ROOM_CMD_SET_ADMIN, 0, 2002));
    EXPECT_EQ(other->m_nManagerLevel, 50);
    // This command gives level 40 instead of 50. It is aimed at the user, so the change is checked
    // through m_pMyUserInfo, and cancelAdmin then brings the level back to 0.
    feed(*client, pr::resultAndUser(ROOM_CMD_SET_ADMIN40, 0, kMe));
    EXPECT_EQ(client->m_pMyUserInfo->m_nManagerLevel, 40);
    feed(*client, pr::cancelAdmin(kMe));
    EXPECT_EQ(client->m_pMyUserInfo->m_nManagerLevel, 0);
    feed(*client, pr::userLeave(2002));
    feed(*client, pr::userLeave(kMe));   // own leave: no ROOM_MSG_USER_LEFT
    feed(*client, pr::userLeave(4444));  // absent: nothing
    // The three equal ROOM_MSG_USER_LISTS_CHANGED events belong to the two accepted administrator
    // messages and to the cancellation. The repeated entry of 2002, the refusal of another user's
    // seat, the failed appointment, the own leave and the absent user add no event.
    EXPECT_EQ(posted(), (std::vector<Posted>{{ROOM_MSG_MIC_QUEUE_JOINED, 0, 2002},
                                             {ROOM_MSG_MIC_QUEUE_JOINED, 1, 9999},
                                             {ROOM_MSG_MIC_QUEUE_JOINED, 1, 2002},
                                             {ROOM_MSG_MIC_QUEUE_LEFT, 1, 2002},
                                             {ROOM_MSG_HOST_SEATED, 1, 2002},
                                             {ROOM_MSG_MIC_RESULT, 0, kMe},
                                             {ROOM_MSG_HOST_LEFT, 2002, 0},
                                             {ROOM_MSG_USER_LISTS_CHANGED, 0, 0},
                                             {ROOM_MSG_USER_LISTS_CHANGED, 0, 0},
                                             {ROOM_MSG_USER_LISTS_CHANGED, 0, 0},
                                             {ROOM_MSG_USER_LEFT, 2002, 0}}));
    // Three users were in the room, and 2002 and the user have left. Administrator 2001 remains.
    EXPECT_EQ(room.m_mapUserList.size(), 1u);
    EXPECT_EQ(room.m_mapAuchorList.count("2002"), 0u);  // no dangling host entry
}

TEST(RoomInfoArrival, StoresTheRoomAndKeepsTheHighestBulletin) {
    auto client = makeClient();
    // Names, descriptions and bulletin texts travel as Base64 of GBK and are expected decoded,
    // while the password, the master number and the type are plain. The two bulletins come with
    // the higher number first, so simply keeping the last one read would give "three" and fail.
    const std::string xml = "<R><RI><RN>" + pr::base64Gbk("大厅") + "</RN><RD>" + pr::base64Gbk("描述") +
                            "</RD><PW>pw2</PW><RT>" + pr::base64Gbk("t") +
                            "</RT><RM>77</RM><SIL>s</SIL><SMS>m</SMS>"
                            "<TP>3</TP></RI><BD><CT>" +
                            pr::base64Gbk("five") + "</CT><ID>5</ID></BD><BD><CT>" + pr::base64Gbk("three") +
                            "</CT><ID>3</ID></BD><agID>12</agID></R>";
    // 0 means the message was handled; a client that has been sent out of the room returns -1
    // instead.
    EXPECT_EQ(feed(*client, pr::roomInfo(xml)), 0);
    const CRoomInfo& room = *client->m_pRoomInfo;
    EXPECT_EQ(room.m_sRoomName, "大厅");
    EXPECT_EQ(room.m_sRoomDesc, "描述");
    EXPECT_EQ(room.m_sRoomPwd, "pw2");
    EXPECT_EQ(room.m_sMasterID, "77");
    EXPECT_EQ(room.m_nBriskoState, 3);
    EXPECT_EQ(room.m_nAgID, 12);
    EXPECT_EQ(client->m_nBulletinID, 5);
    EXPECT_EQ(client->m_sBulletin, "five");
    EXPECT_EQ(posted(), (std::vector<Posted>{{ROOM_MSG_DEBATE_STATE, 3, 0}}));

    Recorder::instance().clear();
    // A second message for the same room. Bulletin 9 is higher than the stored 5 and replaces it,
    // its 1500 letters cut to 999. The empty agID overwrites the stored 12 with 0, and with no RI
    // block there is no debate state to post.
    feed(*client,
         pr::roomInfo("<R><BD><CT>" + pr::base64Gbk(std::string(1500, 'x')) + "</CT><ID>9</ID></BD><agID></agID></R>"));
    EXPECT_EQ(client->m_sBulletin, std::string(999, 'x'));
    EXPECT_EQ(room.m_nAgID, 0);
    EXPECT_TRUE(Recorder::instance().events().empty());
}

// One chat line and its outcome. kind, target and flag go into the message around the XML, from
// goes into the XML as CF, and record tells whether the event must carry the full text and font
// data.
struct ChatCase {
    const char* name;
    uint8_t kind;
    std::string target, flag;
    int from;
    std::vector<Posted> expect;
    bool record;
};

TEST(RoomChat, DecisionTable) {
    // A line sent by the user is dropped, as its CF is kMe. A private line (kind 1) is posted
    // unless its flag is "1", which gives notice 1. Kind 5 is posted as private when the target is
    // the user. For other targets, kinds 4, 5 and 6 give just the notices 10, 11 and 12, that is
    // kind + 6, without the text, so the screen learns that a whisper happened but not what it
    // said. Public chat (kind 3) is posted although it is addressed to 2001.
    const ChatCase cases[] = {
        {"own line", 3, "2002", "", kMe, {}, false},
        {"own private line", 1, "2002", "", kMe, {}, false},
        {"private refused", 1, "", "1", 2002, {{ROOM_MSG_CHAT_NOTICE, 1, 0}}, false},
        {"private", 1, "", "", 2002, {{ROOM_MSG_PRIVATE_CHAT, 1, 0}}, true},
        {"whisper to me", 5, "1000", "", 2002, {{ROOM_MSG_PRIVATE_CHAT, 1, 0}}, true},
        {"kind 5 to another", 5, "2001", "", 2002, {{ROOM_MSG_CHAT_NOTICE, 11, 0}}, false},
        {"kind 4 to another", 4, "2001", "", 2002, {{ROOM_MSG_CHAT_NOTICE, 10, 0}}, false},
        {"kind 6 to another", 6, "2001", "", 2002, {{ROOM_MSG_CHAT_NOTICE, 12, 0}}, false},
        {"public", 3, "2001", "", 2002, {{ROOM_MSG_PUBLIC_CHAT, 1, 0}}, true},
    };
    for (const ChatCase& c : cases) {
        auto client = makeClient(std::to_string(kMe));
        const std::string xml = pr::logXml({{"B", "1"},
                                            {"I", "0"},
                                            {"U", "1"},
                                            {"FC", "255"},
                                            {"Fr", pr::base64Gbk("张三")},
                                            {"To", pr::base64Gbk("李四")},
                                            {"CF", std::to_string(c.from)},
                                            {"CT", "2001"},
                                            {"Ft", "宋体"},
                                            {"Fs", "12"},
                                            {"Tx", "你好 &lt;b&gt;"},
                                            {"Rp", "4"},
                                            {"Tp", "10"}});
        feed(*client, pr::chatLine(c.kind, c.target, c.flag, xml));
        EXPECT_EQ(posted(), c.expect) << c.name;
        const auto events = Recorder::instance().events();
        // The size test keeps events[0] from being read when the comparison above has already
        // failed.
        if (c.record && events.size() == 1) {
            ASSERT_TRUE(events[0].font) << c.name;
            const _TChatFontInfo& f = *events[0].font;
            EXPECT_EQ(f.sFromName, "张三");
            EXPECT_EQ(f.sToName, "李四");
            EXPECT_EQ(f.sCharContent, "你好 <b>");
            EXPECT_EQ(f.sFontName, "宋体");
            EXPECT_TRUE(f.bBold && !f.bItalic && f.bUnderline);
            EXPECT_EQ(f.nColor, 255u);
            EXPECT_EQ(f.nFromUserID, static_cast<uint32_t>(c.from));
            // Taken from CT in the XML and not from the target of the message: in the case
            // "whisper to me" the target is 1000 and this field is still 2001.
            EXPECT_EQ(f.nToUserID, 2001u);
            EXPECT_EQ(f.nFontSize, 12u);
            EXPECT_EQ(f.nRp, 4);
            EXPECT_EQ(f.sTp, "10");
            EXPECT_EQ(f.nMsgType, c.kind);
        } else {
            for (const auto& e : events) EXPECT_FALSE(e.hasRecord) << c.name;
        }
    }
    // A message longer than 4,096 bytes is ignored even when its XML length matches.
    auto client = makeClient(std::to_string(kMe));
    // 4097 - 44 - 30 gives 4,023 letters; the XML tags and the rest of the frame bring the total
    // over 4,096. The ASSERT_GT below guards that sum, for a frame within the limit would no
    // longer test it.
    const std::string big = pr::logXml({{"CF", "2002"}, {"Tx", std::string(4097 - 44 - 30, 'a')}});
    const peers::Bytes frame = pr::chatLine(3, "", "", big);
    ASSERT_GT(frame.size(), 4096u);
    feed(*client, frame);
    EXPECT_TRUE(Recorder::instance().events().empty());
}

// One money message with the events, report texts and balances it must lead to. cash and score are
// the balances of a new client after that one frame, so 0 also stands for an amount in the message
// that must not be stored.
struct MoneyCase {
    const char* name;
    peers::Bytes frame;
    std::vector<Posted> expect;
    std::vector<std::string> texts;  // texts of the WM_NOTIFY_SYSINFO reports, in order
    int cash, score;
};

TEST(RoomMoney, TabledReports) {
    // The variants are copied one from another and inherit what was set before: luxPoorOther keeps
    // the result -1 of luxPoor, and luxSecond keeps the other sender 2002 as well. A change to a
    // variant therefore reaches those copied after it.
    pr::Luxury lux;
    lux.index = 2001;
    lux.from = kMe;
    lux.to = 2002;
    lux.fromName = "我";
    lux.toName = "张三";
    lux.advice = "祝福";
    pr::Luxury luxToMe = lux;
    luxToMe.from = 2002;
    luxToMe.to = kMe;
    pr::Luxury luxPoor = lux;
    luxPoor.result = -1;
    pr::Luxury luxPoorOther = luxPoor;
    luxPoorOther.from = 2002;
    pr::Luxury luxSecond = luxPoorOther;
    luxSecond.secondFrom = kMe;  // the second sender number names the user
    pr::Luxury luxGone = lux;
    luxGone.result = -3;
    // giftResult takes index, result, sender, receiver, cash and score. Gifts sent by the user set
    // the cash and post 10 as second argument; gifts received post 0 and set either cash or score,
    // depending on the index. Result -1 still stores the cash, here 3, while -2 to -4 leave it at
    // 0. Coin type 5 sets the cash, 6 the score, 7 both and 3 neither; 0x100000032 is stored as
    // its low 32 bits, 0x32 = 50. Firework cash is taken for number 0 in room 50001, but not for
    // item 510 at a low manager level.
    const MoneyCase cases[] = {
        {"gift to self", pr::giftResult(5, 1, kMe, kMe, 800, 9), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 10}}, {}, 800, 0},
        {"gift to me, cash index",
         pr::giftResult(15000, 1, 2002, kMe, 700, 9),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}},
         {},
         700,
         0},
        {"gift to me, score index",
         pr::giftResult(9000, 1, 2002, kMe, 700, 9),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}},
         {},
         0,
         9},
        // The cash indexes run from 10000 to 20000, both ends included.
        {"gift to me, first cash index",
         pr::giftResult(10000, 1, 2002, kMe, 700, 9),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}},
         {},
         700,
         0},
        {"gift to me, last cash index",
         pr::giftResult(20000, 1, 2002, kMe, 700, 9),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}},
         {},
         700,
         0},
        {"gift to me, score index below",
         pr::giftResult(9999, 1, 2002, kMe, 700, 9),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}},
         {},
         0,
         9},
        {"gift to me, score index above",
         pr::giftResult(20001, 1, 2002, kMe, 700, 9),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}},
         {},
         0,
         9},
        {"gift between others", pr::giftResult(5, 1, 2001, 2002, 700, 9), {}, {}, 0, 0},
        {"gift, poor",
         pr::giftResult(5, -1, kMe, 2002, 3, 0),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}, {WM_NOTIFY_SYSINFO, 0, 0}},
         {"您的币不足，请充值!"},
         3,
         0},
        {"gift failed", pr::giftResult(5, -2, kMe, 2002, 3, 0), {{WM_NOTIFY_SYSINFO, 0, 0}}, {"赠送道具失败!"}, 0, 0},
        {"gift, receiver gone",
         pr::giftResult(5, -3, kMe, 2002, 3, 0),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"赠送失败，你的赠与对象离开了聊天室!"},
         0,
         0},
        {"gift to a guest",
         pr::giftResult(5, -4, kMe, 2002, 3, 0),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"不能赠送道具给游客!"},
         0,
         0},
        {"gift, other result", pr::giftResult(5, 7, kMe, 2002, 3, 0), {}, {}, 0, 0},
        {"luxury sent",
         pr::luxury(lux),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 10}, {WM_ADD_ITEMMESSAGE_LUXURIOUS, 1, 0}},
         {},
         0,
         0},
        {"luxury received",
         pr::luxury(luxToMe),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}, {WM_ADD_ITEMMESSAGE_LUXURIOUS, 1, 0}},
         {},
         0,
         0},
        {"luxury, poor",
         pr::luxury(luxPoor),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}, {WM_NOTIFY_SYSINFO, 0, 0}},
         {"您的币不足,请充值!"},
         0,
         0},
        {"luxury, another poor", pr::luxury(luxPoorOther), {{WM_NOTIFY_SYSINFO, 0, 0}}, {""}, 0, 0},
        {"luxury, second sender",
         pr::luxury(luxSecond),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}, {WM_NOTIFY_SYSINFO, 0, 0}},
         {"您的币不足,请充值!"},
         0,
         0},
        {"luxury, receiver gone",
         pr::luxury(luxGone),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"赠送失败，你的赠与对象离开了聊天室!"},
         0,
         0},
        {"coins type 3", pr::coinChange(3, 50, 6), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}}, {}, 0, 0},
        {"coins type 5", pr::coinChange(5, 0x100000032LL, 6), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}}, {}, 50, 0},
        {"coins type 6", pr::coinChange(6, 50, 6), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}}, {}, 0, 6},
        {"coins type 7", pr::coinChange(7, 50, 6), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}}, {}, 50, 6},
        {"small, another",
         pr::smallBroadcast(1, "2002", 0, pr::logXml({{"Fr", pr::base64Gbk("张三")}, {"Tx", "hi"}})),
         {{ROOM_MSG_BROADCAST, 3, 0}},
         {},
         0,
         0},
        {"small, mine", pr::smallBroadcast(1, "1000", 0, pr::logXml({{"Tx", "hi"}})), {}, {}, 0, 0},
        {"small, balance", pr::smallBroadcast(2, "1000", 40, ""), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}}, {}, 40, 0},
        {"small, muted",
         pr::smallBroadcast(4, "1000", 0, ""),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"您的小喇叭被禁言,请联系客服!"},
         0,
         0},
        {"small, closed",
         pr::smallBroadcast(5, "1000", 0, ""),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"小喇叭被官方临时关闭!"},
         0,
         0},
        {"small, another muted", pr::smallBroadcast(4, "2002", 0, ""), {}, {}, 0, 0},
        {"big, mine", pr::bigBroadcast(1, "1000", 0, "<b>大喇叭</b>"), {{ROOM_MSG_BROADCAST, 7, 0}}, {}, 0, 0},
        {"big, balance", pr::bigBroadcast(2, "1000", 41, ""), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 0}}, {}, 41, 0},
        {"big, poor",
         pr::bigBroadcast(3, "1000", 0, ""),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"您的币不足,大喇叭发送失败,请充值!"},
         0,
         0},
        {"big, muted",
         pr::bigBroadcast(4, "1000", 0, ""),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"您的大喇叭被禁言,请联系客服!"},
         0,
         0},
        {"big, closed",
         pr::bigBroadcast(5, "1000", 0, ""),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"大喇叭被官方临时关闭!"},
         0,
         0},
        {"firework, own", pr::fireResult(0, 1, 502, kMe, 50001, 90), {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 10}}, {}, 90, 0},
        {"firework, other room",
         pr::fireResult(0, 1, 502, kMe, 50002, 90),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 10}},
         {},
         0,
         0},
        {"firework, numbered 10",
         pr::fireResult(10, 1, 502, kMe, 50001, 90),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 10}},
         {},
         0,
         0},
        {"firework, another's",
         pr::fireResult(0, 1, 503, 2002, 50001, 90),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 10}},
         {},
         90,
         0},
        {"wealth below level 50",
         pr::fireResult(0, 1, 510, 2002, 50001, 90),
         {{ROOM_MSG_OWN_VALUES_CHANGED, 0, 10}},
         {},
         0,
         0},
        {"firework refused", pr::fireResult(0, -1, 502, kMe, 50001, 90), {{WM_NOTIFY_SYSINFO, 0, 0}}, {""}, 0, 0},
        {"firework failed",
         pr::fireResult(0, 0, 502, kMe, 50001, 90),
         {{WM_NOTIFY_SYSINFO, 0, 0}},
         {"发送烟花财神失败!"},
         0,
         0},
        {"typed notice", pr::typedNotify(13, 8), {{ROOM_MSG_TYPED_NOTICE, 8, 0}}, {}, 0, 0},
        {"other typed notice", pr::typedNotify(12, 8), {}, {}, 0, 0},
        {"room notice", pr::tempPost(1, 2, "通知"), {{ROOM_MSG_NOTICE, 0, 0}}, {}, 0, 0},
        {"empty room notice", pr::tempPost(1, 2, ""), {}, {}, 0, 0},
        {"winnings", pr::addMoney({0, 0, 0, 501, 2002, 0, 0, 1, 2, 3, 4}), {{ROOM_MSG_LUCKY_WIN, 0, 0}}, {}, 0, 0},
    };
    for (const MoneyCase& c : cases) {
        auto client = makeClient(std::to_string(kMe));
        feed(*client, c.frame);
        EXPECT_EQ(posted(), c.expect) << c.name;
        std::vector<std::string> texts;
        // Collects the texts of the system reports alone. An empty text still counts as one entry,
        // so a report without text ({""}) is told apart from no report ({}).
        for (const Event& e : Recorder::instance().events())
            if (e.code == WM_NOTIFY_SYSINFO) texts.push_back(e.text);
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(client->m_pMyUserInfo->m_nUserCash, c.cash) << c.name;
        EXPECT_EQ(client->m_pMyUserInfo->m_nScore, c.score) << c.name;
    }
}

// Checks the records attached to the events, which posted() leaves out. Six messages are fed and
// five events are expected, as the last gift notice is dropped.
TEST(RoomMoney, RecordsCarryTheirFields) {
    auto client = makeClient(std::to_string(kMe));
    pr::Luxury lux;
    lux.index = 2002;
    lux.num = 3;
    lux.from = 2002;
    lux.to = 2001;
    lux.sendNum = 4;
    lux.serial = 5;
    lux.fromName = "张三";
    lux.toName = "李四";
    lux.advice = "祝福你";
    lux.toPlatform = 6;
    lux.fromPlatform = 7;
    feed(*client, pr::luxury(lux));
    feed(*client, pr::tempPost(1, 2, "房间通知"));
    feed(*client, pr::addMoney({0, 0, 0, 501, 2002, 0, 0, 1, 2, 3, 4}));
    feed(*client, pr::bigBroadcast(1, "2002", 0, "大喇叭"));
    // Gift 77 is hidden from here on. The two notices below differ in the receiver alone: a gift
    // to the user is shown in spite of the list, one to 2001 is not.
    client->SetHiddenItemList({77});
    feed(*client, pr::giftNotice(77, 2002, kMe, 1, 2));   // hidden, but to the user: posted
    feed(*client, pr::giftNotice(77, 2002, 2001, 1, 2));  // hidden, to another: dropped
    const auto events = Recorder::instance().events();
    // Stops the test before the fixed indexes below are used on a shorter list.
    ASSERT_EQ(events.size(), 5u);
    const CGiftItem& g = *events[0].gift;
    EXPECT_EQ(g.nItemIndex, 2002);
    EXPECT_EQ(g.nItemNum, 3);
    EXPECT_EQ(g.nFromUserID, 2002);
    EXPECT_EQ(g.nToUserID, 2001);
    EXPECT_EQ(g.nSendNum, 4);
    EXPECT_EQ(g.nSerialNum, 5);
    EXPECT_EQ(g.sFromUserName, "张三");
    EXPECT_EQ(g.sToUserName, "李四");
    EXPECT_EQ(g.sAdvice, "祝福你");
    // Not set on the record above, so this value comes from the builder's side and has to change
    // along with it.
    EXPECT_EQ(g.sSendTime, "12:00");
    EXPECT_EQ(g.nToPlatformID, 6);
    EXPECT_EQ(g.nFromPlatformID, 7);
    EXPECT_EQ(events[1].text, "房间通知");
    EXPECT_EQ(events[1].notice->nKind, 1);
    EXPECT_EQ(events[1].notice->nValue, 2);
    // The eleven numbers keep their positions: 501 is the fourth given and lands at index 3, and
    // the last one, 4, at index 10.
    EXPECT_EQ(events[2].odds->nValues1[3], 501);
    EXPECT_EQ(events[2].odds->nValues1[10], 4);
    EXPECT_EQ(events[3].text, "大喇叭");  // the GBK notice arrives as UTF-8
    EXPECT_EQ(events[4].code, ROOM_MSG_GIFT);
    EXPECT_EQ(events[4].gift->nItemIndex, 77);
    EXPECT_EQ(events[4].gift->nItemNum, 2);
}

TEST(RoomMoney, FireworkNoticeHtml) {
    struct Case {
        pr::Firework f;
        std::string html;
    };
    // Items 503 and 510 each have their own picture and closing words, 503 being drawn with
    // 550.bmp. Item 7 is neither, so its notice has no picture and stops after the room name. An
    // anonymous sender loses the name but keeps the number, so 2002 still appears.
    pr::Firework firework{503, 2002, "张三", "大厅", 50001, 0, 2, 100};
    pr::Firework wealth{510, 2002, "张三", "大厅", 50001, 1, 0, 100};  // anonymous, count 0
    pr::Firework other{7, 2002, "张三", "大厅", 50001, 0, 1, 100};
    const Case cases[] = {
        {firework,
         "<IMG SRC='550.bmp' HEIGHT='22' /><FONT COLOR=\"#a5a5a5\">大厅(50001)：</FONT> "
         "<BR>张三(2002)<BR>为房间\"大厅(50001)\""
         "房间所有人绽放了一束烟花!<BR>(50001)星光四射!"},
        {wealth,
         "<IMG SRC='510.bmp' HEIGHT='22' /><FONT COLOR=\"#a5a5a5\">大厅(50001)：</FONT> "
         "<BR>神秘人(2002)<BR>为房间\"大厅(50001)\""
         "所有管理员迎来一位财神!<BR>(50001)财运滚滚!"},
        {other, "<FONT COLOR=\"#a5a5a5\">大厅(50001)：</FONT> <BR>张三(2002)<BR>为房间\"大厅(50001)\"<BR>"},
    };
    for (const Case& c : cases) {
        auto client = makeClient(std::to_string(kMe));
        // Level 50 is set for the three cases because the wealth item depends on it: in the table
        // above, a result for item 510 left the cash of a user below level 50 unchanged.
        client->m_pMyUserInfo->m_nManagerLevel = 50;
        feed(*client, pr::firework(c.f));
        const auto events = Recorder::instance().events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].code, ROOM_MSG_BROADCAST);
        // The first argument tells the kinds of broadcast apart: 3 for the small one, 7 for the
        // big one and 11 for a firework.
        EXPECT_EQ(events[0].arg0, 11);
        EXPECT_EQ(events[0].text, c.html);
        EXPECT_EQ(events[1].code, ROOM_MSG_OWN_VALUES_CHANGED);
        EXPECT_FALSE(events[1].hasRecord);
    }
}

TEST(RoomKicks, TheUserIsSentOutAndStops) {
    {
        // A new room for each block, because a client that has been kicked handles no further
        // messages and could not be used again.
        auto client = roomWithUsers();
        feed(*client, pr::kickText(ROOM_CMD_KICK_USER, 0, "1000", "", "2001", "管理员", "刷屏", 30));
        // This command reports the kick, with its 30 as second argument, before the order to leave
        // the room. The by-ID command in the next block posts the two the other way round and
        // gives -1, so code that reads events()[0] or [1] depends on the command.
        EXPECT_EQ(posted(), (std::vector<Posted>{{WM_KICKED, 0, 30}, {WM_QUI_MULTIROOM, 0, 0}}));
        EXPECT_EQ(Recorder::instance().events()[0].text, "刷屏被管理员(2001)");
        feed(*client, pr::chatLine(3, "", "", pr::logXml({{"CF", "2002"}})));
        EXPECT_EQ(Recorder::instance().count(), 2u);  // nothing handled any more
        EXPECT_EQ(feed(*client, pr::ping()), -1);
    }
    {
        auto client = roomWithUsers();
        feed(*client, pr::kickText(ROOM_CMD_KICK_USER_BY_ID, 0, "1000", "", "2001", "管理员", "刷屏", 0));
        EXPECT_EQ(posted(), (std::vector<Posted>{{WM_QUI_MULTIROOM, 0, 0}, {WM_KICKED, 0, -1}}));
        EXPECT_EQ(Recorder::instance().events()[1].text, "刷屏被管理员(2001)");
    }
    {
        auto client = roomWithUsers();
        feed(*client, pr::kickNumber(2001, kMe, "", "广告"));
        // The first number passed to kickNumber comes back as the second argument of WM_EXITAPP,
        // and the second one names who has to leave.
        EXPECT_EQ(posted(), (std::vector<Posted>{{WM_QUI_MULTIROOM, 0, 0}, {WM_EXITAPP, 0, 2001}}));
        EXPECT_EQ(Recorder::instance().events()[1].text, "广告被管理员(1000)");
    }
    {
        auto client = roomWithUsers();
        feed(*client,
             pr::kickText(ROOM_CMD_KICK_USER, 1, "1000", "", "2001", "管理员", "刷屏", 30));  // kind 1: ignored
        EXPECT_TRUE(Recorder::instance().events().empty());
    }
}

// Plays the screen thread with the main thread and the receiving thread with a std::thread. The
// client has to post its events before it waits for the mutex and remove the user only once it
// holds it; otherwise the screen could be reading a CUserInfo while it is destroyed.
TEST(RoomKicks, AnotherUserLeavesUnderTheScreenMutex) {
    auto client = roomWithUsers();
    const auto shared = std::make_shared<CMutex>();
    CMutex& screen = *shared;
    client->SetMutex(shared);
    // Locked before the thread starts, so the removal cannot win the race.
    screen.Lock();
    std::thread receive(
        [&] { feed(*client, pr::kickText(ROOM_CMD_KICK_USER, 0, "2002", "", "2001", "管理员", "刷屏", 0)); });
    // Can succeed only if both events are posted without the mutex, which this thread holds at
    // that moment.
    ASSERT_TRUE(Recorder::instance().waitCount(2));                    // the notice and ROOM_MSG_USER_LEFT come first
    EXPECT_EQ(client->m_pRoomInfo->GetUser("2002") != nullptr, true);  // still there while the screen reads
    // Must come before join: the receiving thread is waiting for this mutex, and joining first
    // would block both for good.
    screen.Unlock();
    receive.join();
    EXPECT_EQ(client->m_pRoomInfo->GetUser("2002"), nullptr);
    EXPECT_EQ(posted(), (std::vector<Posted>{{WM_NOTIFY_KICKED, 0, 0}, {ROOM_MSG_USER_LEFT, 2002, 0}}));
    // The name passed to kickText is empty, hence the leading space.
    EXPECT_EQ(Recorder::instance().events()[0].text, " 被管理员请出房间");
}

TEST(RoomKicks, NoticesAndAbsentAdministrators) {
    {
        auto client = roomWithUsers();
        feed(*client, pr::kickText(ROOM_CMD_KICK_USER, 0, "2002", "12345678901234567890", "5555", "某人", "刷屏", 0));
        // With administrator 5555 unknown to the room the notice is left out, but the removal must
        // go ahead all the same.
        EXPECT_EQ(posted(), (std::vector<Posted>{{ROOM_MSG_USER_LEFT, 2002, 0}}));  // administrator not in the room
        EXPECT_EQ(client->m_pRoomInfo->GetUser("2002"), nullptr);
    }
    {
        auto client = roomWithUsers();
        feed(*client,
             pr::kickText(ROOM_CMD_KICK_USER_BY_ID, 0, "2002", "12345678901234567890", "2001", "管理员", "刷屏", 0));
        ASSERT_EQ(Recorder::instance().count(), 2u);
        // Name, reason and administrator are joined into one sentence, and the name of twenty
        // characters must come through uncut.
        EXPECT_EQ(Recorder::instance().events()[0].text, "12345678901234567890 因为刷屏被管理员(2001)被管理员请出房间");
    }
    {
        auto client = roomWithUsers();
        feed(*client, pr::kickNumber(2001, 2002, "subject", "x"));
        EXPECT_EQ(posted(), (std::vector<Posted>{{WM_NOTIFY_KICKED, 0, 0}, {ROOM_MSG_USER_LEFT, 2002, 0}}));
        EXPECT_EQ(Recorder::instance().events()[0].text, "subject 因为被管理员请出房间");
        EXPECT_EQ(client->m_pRoomInfo->GetUser("2002"), nullptr);
    }
}

TEST(RoomKicks, HiddenAdministratorTable) {
    struct Case {
        int myManagerLevel, myLevel;
        bool shown;
    };
    // Whether the user is told of a kick by an administrator of level 500. Manager levels 100, 110
    // and 120 see the notice and so does 500, while 121 and 50 do not. Without a manager level the
    // user's own level decides: 36 sees it, 35 does not.
    const Case cases[] = {{110, 0, true}, {100, 0, true}, {120, 0, true}, {121, 0, false},
                          {50, 0, false}, {500, 0, true}, {0, 36, true},  {0, 35, false}};
    for (const Case& c : cases) {
        auto client = roomWithUsers();
        // roomWithUsers gives 2001 manager level 50, whose kicks are shown even to an ordinary
        // user, so it is raised to 500 for the hidden case.
        client->m_pRoomInfo->GetUser("2001")->m_nManagerLevel = 500;
        client->m_pMyUserInfo->m_nManagerLevel = c.myManagerLevel;
        client->m_pMyUserInfo->m_nLevel = c.myLevel;
        feed(*client, pr::kickText(ROOM_CMD_KICK_USER, 0, "2002", "", "2001", "管理员", "刷屏", 0));
        const auto codes = Recorder::instance().codes();
        // A hidden kick starts with another event than WM_NOTIFY_KICKED. The departure is expected
        // last either way, since hiding concerns the notice and not the removal.
        EXPECT_EQ(codes.front() == WM_NOTIFY_KICKED, c.shown) << c.myManagerLevel << "/" << c.myLevel;
        EXPECT_EQ(codes.back(), ROOM_MSG_USER_LEFT);
    }
}

TEST(RoomSettings, SettingsAudioPrivateMicAndSearch) {
    auto client = roomWithUsers();
    feed(*client, pr::setting(ROOM_CMD_BLOCK_SYSINFO, 1));
    EXPECT_EQ(client->m_pRoomInfo->m_bBlockSysInfo, 1);
    // The value is a switch and not stored as sent: 1 turns blocking on and 2 turns it off. The
    // visitor setting below is stored unchanged, so its 2 stays 2.
    feed(*client, pr::setting(ROOM_CMD_BLOCK_SYSINFO, 2));
    EXPECT_EQ(client->m_pRoomInfo->m_bBlockSysInfo, 0);
    feed(*client, pr::setting(ROOM_CMD_VISITOR_PRIVATE, 2));
    EXPECT_EQ(client->m_pRoomInfo->m_nVisitorPrivate, 2);
    feed(*client, pr::audioStates(3, 4));
    feed(*client, pr::audioStates(3, 4) + std::string(4, '\0'));  // wrong length: nothing
    feed(*client, pr::privateMic(1, 2002, 2, 3));
    feed(*client, pr::privateMic(1, 4444, 2, 3));  // not in the room
    feed(*client, pr::searchAnswer(1, 2002, 9, pr::base64Gbk("张三"), 5, 6));
    // Eight messages, six events: the audio message with four extra bytes and the private
    // microphone of absent user 4444 leave none. The indexes 4 and 5 used below count the events,
    // not the messages.
    EXPECT_EQ(posted(), (std::vector<Posted>{{ROOM_MSG_SETTINGS_CHANGED, 0, 0},
                                             {ROOM_MSG_SETTINGS_CHANGED, 0, 0},
                                             {ROOM_MSG_SETTINGS_CHANGED, 0, 0},
                                             {WM_CHANGEAUDIO_STATES, 3, 4},
                                             {ROOM_MSG_PRIVATE_MIC, 0, 0},
                                             {ROOM_MSG_SEARCH_USER, 0, 0}}));
    const auto events = Recorder::instance().events();
    EXPECT_EQ(events[4].privateMic->nUserID, 2002);
    EXPECT_EQ(events[4].privateMic->nPrivateType, 3);
    const _TSearchUserInfo& s = *events[5].search;
    EXPECT_EQ(s.nRet, 1);
    EXPECT_EQ(s.nIdx, 2002);
    EXPECT_EQ(s.nValue, 9);
    EXPECT_EQ(std::string(s.sNickName), "张三");
    EXPECT_EQ(s.nValue2, 5);
    EXPECT_EQ(s.nValue3, 6);
}

TEST(RoomArrivals, TruncatedByOneByteIsIgnored) {
    pr::Luxury lux;
    lux.from = 2002;
    // Frames that must be refused whole when one byte is missing. Most of their values would leave
    // a trace if read anyway, such as a new user 3001, a kicked 2002 or a cash of 50, and the
    // checks below look for those traces.
    const peers::Bytes frames[] = {
        pr::roomInfo("<R><RI><TP>1</TP></RI></R>"),
        pr::usersEnter({user(3001, "x")}),
        pr::auchorChange(1, 2002, 1),
        pr::cancelAdmin(2002),
        pr::chatLine(3, "", "", pr::logXml({{"CF", "2002"}, {"Tx", "hi"}})),
        pr::giftResult(5, -2, kMe, 2002, 3, 0),
        pr::luxury(lux),
        pr::giftNotice(1, 2, 3, 4, 5),
        pr::addMoney({1}),
        pr::coinChange(5, 50, 6),
        pr::smallBroadcast(2, "1000", 40, ""),
        pr::bigBroadcast(1, "2002", 0, "text"),
        pr::typedNotify(13, 8),
        pr::tempPost(1, 2, "通知"),
        pr::fireResult(0, 0, 502, kMe, 50001, 90),
        pr::firework({503, 2002, "a", "b", 50001, 0, 1, 1}),
        pr::kickText(ROOM_CMD_KICK_USER, 0, "2002", "", "2001", "a", "b", 0),
        pr::kickText(ROOM_CMD_KICK_USER_BY_ID, 0, "2002", "", "2001", "a", "b", 0),
        pr::setting(ROOM_CMD_BLOCK_SYSINFO, 1),
        pr::setting(ROOM_CMD_VISITOR_PRIVATE, 1),
        pr::audioStates(1, 2),
        pr::privateMic(1, 2002, 2, 3),
        pr::searchAnswer(1, 2002, 9, "", 5, 6),
    };
    for (const auto& frame : frames) {
        auto client = roomWithUsers();
        const peers::Bytes cut = pr::truncatedByOne(frame);
        feed(*client, cut);
        // Prints the command number, read from offset 4 of the frame, in hexadecimal, because the
        // frames in the table have no names.
        EXPECT_TRUE(Recorder::instance().events().empty()) << std::hex << peers::readU32(frame, 4);
        // Still the three users of roomWithUsers: the cut enter message added none and the cut
        // kicks removed none.
        EXPECT_EQ(client->m_pRoomInfo->m_mapUserList.size(), 3u);
        EXPECT_EQ(client->m_pMyUserInfo->m_nUserCash, 0);
    }
    // Layouts that end in a text: a shorter text is read, never beyond the message.
    const peers::Bytes texts[] = {pr::userLeave(2002),
                                  pr::resultAndUser(ROOM_CMD_MAC_ADD, 1, 2002),
                                  pr::resultAndUser(ROOM_CMD_MAC_REMOVE, 1, 2002),
                                  pr::auchorLeave(2002),
                                  pr::resultAndUser(ROOM_CMD_SET_ADMIN, 0, 2002),
                                  pr::kickNumber(2001, 2002, "", "x")};
    for (const auto& frame : texts) {
        auto client = roomWithUsers();
        feed(*client, pr::truncatedByOne(frame));
        // substr leaves the header as it was built, so it still states the length of the full
        // frame while 17 bytes are handed over.
        feed(*client, frame.substr(0, 17));  // header and one byte
    }
}

}  // namespace
