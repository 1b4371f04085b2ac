// The local store against a real SQLite file in the test's own data root.
#include "StoreTestSupport.h"
#include "core/models/Room.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using storetest::PDataBaseTest;
using storetest::Raw;

namespace {

// Listed in creation order, because the first test reads the names sorted by rowid and compares
// whole vectors. A table created in another position fails that comparison just as a missing one
// does.
const std::vector<std::string> kTables = {
    "sharelist",         "votelist",       "localnotilist",   "offmsgregister",  "briskovoicelist",
    "offmessagelist",    "chatmessage",    "offmessage",      "room_class",      "room",
    "recent_visit_room", "user",           "login",           "search_key_word", "brisko_title_search_key_word",
    "set_attribute",     "set_hange_room", "set_scratch_flag"};

// Reduces a result to its ids without sorting them, so a single comparison with a literal list
// checks both which rooms came back and in what order.
std::vector<int64_t> roomIds(const std::vector<std::shared_ptr<Room>>& rooms) {
    std::vector<int64_t> ids;
    for (const auto& r : rooms) ids.push_back(r->roomId());
    return ids;
}

// Fills the columns these tests do not vary with fixed values. Title and icon are optional texts:
// std::nullopt stands for an absent value, which the title column refuses and the icon column
// accepts.
void insertRoom(PDataBase& db, int64_t id, PDataBase::Text title, PDataBase::Text icon, int64_t cls = 1) {
    db.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
        id, title, icon, 5, 100, cls, "127.1.2.4", "127.5.6.8", "8000");
}

}  // namespace

// Building a PDataBase is enough to create the folder, the file and the tables, without a call to
// open(). The test snapshots the schema, stores one row, builds the store again and expects both
// the schema and the row to be unchanged.
TEST_F(PDataBaseTest, FreshRootGetsEighteenTablesAndSecondInitChangesNothing) {
    { PDataBase db; }
    // The path is spelled out here rather than taken from databasePath(), so the comparison below
    // checks that function against an independent value.
    const fs::path file = platform::paths::caches() / "Corvina" / "corvina.db";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(PDataBase::databasePath(), file);

    std::vector<std::string> schema;
    {
        // The scope ends this reader before the store is opened again, so the later steps do not
        // run beside it.
        Raw raw;
        // Names beginning with sqlite_ are reserved for SQLite's own tables, such as
        // sqlite_sequence, which appears once a table uses autoincrement. They are left out
        // because kTables lists the store's tables alone.
        auto tables = raw.rows(
            "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
            "order by rowid");
        EXPECT_EQ(tables, kTables);
        // Columns as laid out, including the spelling of rommid.
        EXPECT_EQ(raw.rows("select name from pragma_table_info('briskovoicelist')"),
                  (std::vector<std::string>{"id", "uid", "rommid", "topicid", "voiceindex", "useruseridx", "url"}));
        EXPECT_EQ(raw.rows("select dflt_value from pragma_table_info('offmessage') where name = 'message_has_read'"),
                  std::vector<std::string>{"0"});
        // Keeps the SQL text as well as the type and name, and covers indexes too. An index added,
        // or a table rebuilt with other columns, by a later start would therefore change the
        // snapshot.
        schema = raw.rows("select type, name, sql from sqlite_master order by rowid");
    }
    {
        // A row is stored between the two starts because the schema alone cannot show a table that
        // was dropped and created again identically. Such a rebuild would leave the schema equal
        // but lower the room count from 1 to 0 at the end.
        PDataBase db;
        ASSERT_TRUE(db.open());
        insertRoom(db, 7, "seven", "icon");
        db.close();
    }
    { PDataBase again; }
    Raw raw;
    EXPECT_EQ(raw.rows("select type, name, sql from sqlite_master order by rowid"), schema);
    EXPECT_EQ(raw.count("room"), 1);
}

// Replace-by-key tables keep one row per key; tables that gain a row per insert answer with
// the latest; the message tables also see rows stored for user -1.
TEST_F(PDataBaseTest, ReplaceAndLastRowWinsCases) {
    // Each case gets an open store with no rows. A failed ASSERT inside run returns from that
    // lambda alone, so the remaining cases still execute, and name tells them apart in the output.
    struct Case {
        const char* name;
        std::function<void(PDataBase&)> run;
    };
    const std::vector<Case> cases = {
        {"room replaced by id",
         [](PDataBase& db) {
             // The same id is inserted twice. Counting the table itself at the end shows that the
             // old row is really gone, which a query returning just the newest row could hide.
             insertRoom(db, 10, "old", "i");
             insertRoom(db, 10, "new", "i");
             auto rooms = db.getRoomByID(10);
             ASSERT_EQ(rooms.size(), 1u);
             EXPECT_EQ(rooms[0]->title(), "new");
             EXPECT_EQ(Raw().count("room"), 1);
         }},
        {"room lists in room id order, rows without icon skipped",
         [](PDataBase& db) {
             // Ids go in as 30, 10, 20, 15 and come back ascending. Class 2 holds 30, 10 and 15,
             // yet its list is {10, 30}: room 15 has no icon, and both lists and the lookup by id
             // pass over it. In the call with (2, 20), the class comes first and the row limit
             // second.
             insertRoom(db, 30, "c", "i", 2);
             insertRoom(db, 10, "a", "i", 2);
             insertRoom(db, 20, "b", "i", 3);
             insertRoom(db, 15, "no icon", std::nullopt, 2);
             EXPECT_EQ(roomIds(db.getRoomListCount(20)), (std::vector<int64_t>{10, 20, 30}));
             EXPECT_EQ(roomIds(db.getRoomLimitCountSetRowCount(2, 20)), (std::vector<int64_t>{10, 30}));
             EXPECT_TRUE(db.getRoomByID(15).empty());
             auto rooms = db.getRoomByID(20);
             ASSERT_EQ(rooms.size(), 1u);
             EXPECT_EQ(rooms[0]->dxIp(), "127.1.2.4");
             EXPECT_EQ(rooms[0]->port(), "8000");
             EXPECT_EQ(rooms[0]->roomClassId(), 3);
         }},
        {"categories by sort position, replaced by id",
         [](PDataBase& db) {
             // Category 1 is stored at position 2 and then again at position 3, while category 2
             // sits at position 1 and so leads the list. Unlike a room, a category without an icon
             // stays listed, with the missing text read back as an empty string.
             db.insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(1, "one", "i1", 4, 2);
             db.insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(2, "two", std::nullopt, 5, 1);
             db.insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(1, "uno", "i1", 6, 3);
             auto classes = db.getRoomClassLimitCount(10);
             ASSERT_EQ(classes.size(), 2u);
             EXPECT_EQ(classes[0].roomClassId, 2);
             EXPECT_EQ(classes[0].iconUrl, "");
             EXPECT_EQ(classes[1].title, "uno");
             EXPECT_EQ(classes[1].classNumber, 6);
             EXPECT_EQ(db.getRoomClassLimitCount(1).size(), 1u);
         }},
        {"recent visit belongs to the latest visitor",
         [](PDataBase& db) {
             // A room has one visit row, not one for each visitor: user 7's visit at 200 takes
             // over the row user 5 made at 100, which empties user 5's list. The visit to room 41
             // is newer but has no row in the room table to supply its details.
             insertRoom(db, 40, "r", "i");
             db.insertRecentVisitRoomSetRoomIdSetVisitTime(5, 40, 100);
             db.insertRecentVisitRoomSetRoomIdSetVisitTime(7, 40, 200);
             db.insertRecentVisitRoomSetRoomIdSetVisitTime(7, 41, 300);  // never cached: not listed
             EXPECT_TRUE(db.getRecentVisitRoomLimitCountSetRowCount(5, 10).empty());
             auto rooms = db.getRecentVisitRoomLimitCountSetRowCount(7, 10);
             ASSERT_EQ(rooms.size(), 1u);
             EXPECT_EQ(rooms[0]->visitTime(), 200);
         }},
        {"saved login replaced by user id, newest first",
         [](PDataBase& db) {
             // User 1 signs in at 100 and again at 200, which puts that row ahead of user 2's 150
             // and replaces the password. Deleting user 1 makes 150 the latest time, and deleting
             // user 2 as well gives an empty optional rather than a time of 0.
             db.insertLoginSetNameSetPassWordSetLoginTime(1, "a", "p1", 100);
             db.insertLoginSetNameSetPassWordSetLoginTime(2, "b", "p2", 150);
             db.insertLoginSetNameSetPassWordSetLoginTime(1, "a", "p3", 200);
             auto history = db.getLoginHistory();
             ASSERT_EQ(history.size(), 2u);
             EXPECT_EQ(history[0].uid, 1);
             EXPECT_EQ(history[0].password, "p3");
             auto last = db.getLastLoginUser();
             ASSERT_TRUE(last);
             EXPECT_EQ(last->loginName, "a");
             EXPECT_EQ(db.getLastLoginTime(), 200);
             db.deleteLoginByUID(1);
             EXPECT_EQ(db.getLastLoginTime(), 150);
             db.deleteLoginByUID(2);
             EXPECT_FALSE(db.getLastLoginUser());
             EXPECT_FALSE(db.getLastLoginTime());
         }},
        {"profile replaced by user id",
         [](PDataBase& db) {
             db.insertUserSetLoginNameSetScreenNameSetBirthdaySetGenderSetProvinceSetCitySetStatusSetExpirationDateSetLevelSetFrogLevelSetExperienceValueSetUpgradeRequirementsValueSetPoint(
                 9, "n", "s", 19900101, 1, "p", "c", "st", "2030-01-01", 3, 4, 5000000000LL, 6, 7);
             // The second insert replaces the whole row instead of merging into it: the screen
             // name "s" from the first insert does not survive the absent one given here, and it
             // reads back as an empty string.
             db.insertUserSetLoginNameSetScreenNameSetBirthdaySetGenderSetProvinceSetCitySetStatusSetExpirationDateSetLevelSetFrogLevelSetExperienceValueSetUpgradeRequirementsValueSetPoint(
                 9, "n2", std::nullopt, 0, 2, std::nullopt, std::nullopt, std::nullopt, "2031-01-01", 8, 9, 10, 11, 12);
             auto user = db.getUserByUID(9);
             ASSERT_TRUE(user);
             EXPECT_EQ(user->loginName, "n2");
             EXPECT_EQ(user->screenName, "");
             EXPECT_EQ(user->vipExpirationDate, "2031-01-01");
             EXPECT_EQ(user->_level, 8);
             EXPECT_EQ(user->point, 12);
             EXPECT_EQ(Raw().count("user"), 1);
             EXPECT_FALSE(db.getUserByUID(10));
         }},
        {"settings replaced by user id, all on by default",
         [](PDataBase& db) {
             // A user without a row gets a value with all five switches on, not an error or an
             // empty optional.
             const SetAttribute none = db.getSetAttributeByUID(3);
             EXPECT_TRUE(none.msgShake && none.msgSound && none.receiveMsg && none.roomVideo && none.roomVoice);
             db.insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(3, false, true, false, true,
                                                                                        true);
             // This row reverses the first four switches of the previous one. Reading back the old
             // row, or a mix of the two, would therefore fail at least one of the checks below.
             db.insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(3, true, false, true, false,
                                                                                        true);
             const SetAttribute a = db.getSetAttributeByUID(3);
             EXPECT_TRUE(a.msgShake);
             EXPECT_FALSE(a.msgSound);
             EXPECT_TRUE(a.receiveMsg);
             EXPECT_FALSE(a.roomVideo);
             EXPECT_TRUE(a.roomVoice);
         }},
        {"search words once per user, latest first",
         [](PDataBase& db) {
             // The second "a" neither adds a row nor moves the first one up. With a limit of 3 the
             // answer is d, c, b; if the repeat counted as a fresh search, it would be d, a, c.
             for (const char* w : {"a", "b", "c", "a", "d"}) db.insertKeyWordSetKeyWord(1, w);
             db.insertKeyWordSetKeyWord(2, "a");
             EXPECT_EQ(db.getKeyWordListSetRowCount(1, 3), (std::vector<std::string>{"d", "c", "b"}));
             EXPECT_TRUE(db.getKeyWordSetKeyWord(2, "a"));
             EXPECT_FALSE(db.getKeyWordSetKeyWord(2, "b"));
             // Keeping the newest two rows of the table.
             db.deleteSearchKeyWord(db.getRowID(2));
             // Five rows existed before the deletion, four of user 1 and one of user 2. The limit
             // of two applies to the table as a whole and not to each user.
             EXPECT_EQ(Raw().count("search_key_word"), 2);
             // Two rows are left, so a request for position 5 finds none and gives -1, which
             // callers must tell apart from a real row id.
             EXPECT_EQ(db.getRowID(5), -1);
             db.insertBriskoTitleKeyWordSetKeyWord(1, "t");
             db.insertBriskoTitleKeyWordSetKeyWord(1, "t");
             EXPECT_EQ(db.getBriskoTitleKeyWordListSetRowCount(1, 9), std::vector<std::string>{"t"});
         }},
        {"registration: last row wins, 1 and 0 without rows",
         [](PDataBase& db) {
             // Without rows a user counts as registered (1) but without the setting (0). After the
             // second insert the latest row holds these same values, so the third, with 0 and 1,
             // is what proves that the answers come from the newest row and not from the defaults.
             EXPECT_EQ(db.getIsRegisterByUid(4), 1);
             EXPECT_EQ(db.getIsSettingByUid(4), 0);
             db.insertOffMsgRegisterIsRegisterIsSetting(4, 0, 1);
             db.insertOffMsgRegisterIsRegisterIsSetting(4, 1, 0);
             EXPECT_EQ(db.getIsRegisterByUid(4), 1);
             EXPECT_EQ(db.getIsSettingByUid(4), 0);
             db.insertOffMsgRegisterIsRegisterIsSetting(4, 0, 1);
             EXPECT_EQ(db.getIsRegisterByUid(4), 0);
             EXPECT_EQ(db.getIsSettingByUid(4), 1);
             // Each insert added a row, and older ones are kept. Code that reads this table has to
             // pick the latest row itself.
             EXPECT_EQ(Raw().count("offmsgregister"), 3);
             EXPECT_EQ(db.getIsRegisterByUid(5), 1);
         }},
        {"votes, shares and reminders: last row wins, 0 without rows",
         [](PDataBase& db) {
             // The lookup matches room, user and topic together: user 2's vote of 5 is the newest
             // row, yet user 1 still gets 2. A share whose last row is 0 gives the same answer as
             // a topic without rows, so callers cannot tell the two apart.
             EXPECT_EQ(db.getIsVoteRoomIDSetUidSetTopicid(100, 1, 7), 0);
             db.insertBriskoVoteRoomIDSetUidSetTopicidIsVote(100, 1, 7, 1);
             db.insertBriskoVoteRoomIDSetUidSetTopicidIsVote(100, 1, 7, 2);
             db.insertBriskoVoteRoomIDSetUidSetTopicidIsVote(100, 2, 7, 5);
             EXPECT_EQ(db.getIsVoteRoomIDSetUidSetTopicid(100, 1, 7), 2);
             db.insertBriskoShareRoomIDSetUidSetTopicidIsVote(100, 1, 7, 1);
             db.insertBriskoShareRoomIDSetUidSetTopicidIsVote(100, 1, 7, 0);
             EXPECT_EQ(db.getIsShareRoomIDSetUidSetTopicid(100, 1, 7), 0);
             EXPECT_EQ(db.getIsShareRoomIDSetUidSetTopicid(100, 1, 8), 0);
             db.insertLocalNotiListByUidRoomIdTopicIdSegIndexNotiTag(1, 100, 7, 0, 11);
             db.insertLocalNotiListByUidRoomIdTopicIdSegIndexNotiTag(1, 100, 7, 1, 12);
             // The segment index is stored but is not part of the lookup. Segments 0 and 1 have
             // tags 11 and 12, and the later row's 12 is the answer.
             EXPECT_EQ(db.getNotiTagByUidRoomIdTopicId(1, 100, 7), 12);
             EXPECT_EQ(db.getNotiTagByUidRoomIdTopicId(1, 100, 9), 0);
         }},
        {"played voices",
         [](PDataBase& db) {
             // Argument order differs between these calls: the lookup and the delete take user 1
             // before room 100, while the insert takes room 100 before user 1. All of them are
             // plain numbers, so a swap compiles and merely finds nothing.
             EXPECT_TRUE(db.getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(1, 100, 7, 3, 55, "u").empty());
             db.insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(100, 1, 7, 3, 55, "u");
             auto played = db.getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(1, 100, 7, 3, 55, "u");
             ASSERT_EQ(played.size(), 1u);
             EXPECT_GT(played[0].Id, 0);
             // The URL belongs to the key: the same user, room, topic, index and speaker with "v"
             // in place of "u" finds no row.
             EXPECT_TRUE(db.getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(1, 100, 7, 3, 55, "v").empty());
             db.deleteVoicesByUidRoomidTopicId(1, 100, 7);
             EXPECT_TRUE(db.getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(1, 100, 7, 3, 55, "u").empty());
         }},
        {"hang-up state and scratch flags: last row wins",
         [](PDataBase& db) {
             // Unlike the scratch flag, which answers 2 without rows, the hang-up state answers
             // with an empty map. Its values are texts even though they were inserted as numbers.
             EXPECT_TRUE(db.getHangeType(3).empty());
             db.insertHangeRoomSetHangeStateSetRoomID(3, 1, 500);
             db.insertHangeRoomSetHangeStateSetRoomID(3, 2, 600);
             auto state = db.getHangeType(3);
             EXPECT_EQ(state["roomid"], "600");
             EXPECT_EQ(state["hangeState"], "2");
             db.updateHangeRoomSetHangeStateSetRoomID(3, 0, 700);
             EXPECT_EQ(db.getHangeType(3)["roomid"], "700");
             EXPECT_EQ(db.getScratchType(8), 2);
             db.insertScratchFlagSetScratchState(8, 0);
             db.insertScratchFlagSetScratchState(8, 1);
             EXPECT_EQ(db.getScratchType(8), 1);
             db.updateScratchStateSetState(8, 3);
             EXPECT_EQ(db.getScratchType(8), 3);
             // The 3 passed here equals the state set just above, not user 8. The answer then
             // returns to 2, the value without rows, so neither of the two rows inserted for user
             // 8 is left.
             db.deleteAllScratchId(3);
             EXPECT_EQ(db.getScratchType(8), 2);
         }},
        {"pushed message for -1 is everyone's; replaced by message id and unread again",
         [](PDataBase& db) {
             // Stored for user -1, so it shows up for users 3, 4 and 8 alike. Its absent title
             // comes back as an optional holding an empty text, not as an empty optional.
             db.insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
                 -1, 50, std::nullopt, "hello", "2024-01-01", 2, 0, std::nullopt, "sys");
             db.insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
                 3, 60, "t", "mine", "2024-01-02", 2, 9, "i", "n");
             db.insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
                 4, 70, "t", "other", "2024-01-02", 1, 9, "i", "n");
             auto mine = db.getMessageLimitCountByUidAndTypeSetTypeSetCount(3, 2, 10);
             ASSERT_EQ(mine.size(), 2u);
             EXPECT_EQ(mine[0].messageid(), 60);
             EXPECT_EQ(mine[1].uid(), -1);
             EXPECT_EQ(mine[1].title(), std::optional<std::string>(""));
             EXPECT_EQ(db.getMessageLimitCountByUidAndTypeSetTypeSetCount(8, 2, 10).size(), 1u);
             EXPECT_EQ(db.getMessageTypeListByUID(3), std::vector<int32_t>{2});
             EXPECT_EQ(db.getMessageTypeListByUID(4), (std::vector<int32_t>{1, 2}));
             EXPECT_EQ(db.getNotReadMessageCountByTypeSetType(3, 2), 2);
             // Also marks the row stored for -1 as read. Both of user 3's messages counted as
             // unread before, their own 60 and the shared 50, and the count falls from 2 to 0.
             db.updateMessageHasReadSetType(3, 2);
             EXPECT_EQ(db.getNotReadMessageCountByTypeSetType(3, 2), 0);
             // Storing message 50 again replaces its row and resets the read mark, so user 3's
             // unread count goes from 0 to 1. The table still holds three rows, one for each of
             // the message ids 50, 60 and 70.
             db.insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
                 -1, 50, "again", "hello", "2024-01-03", 2, 0, "", "sys");
             EXPECT_EQ(db.getNotReadMessageCountByTypeSetType(3, 2), 1);
             EXPECT_EQ(Raw().count("offmessage"), 3);
         }},
        {"conversation for -1 is listed and updated for every user",
         [](PDataBase& db) {
             db.insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                 -1, 77, 1, 2, "hi", "2024-01-01 10:00", 0, std::nullopt, "buddy");
             db.insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                 5, 78, 0, 1, "yo", "2024-01-02 10:00", 0, "icon", "pal");
             auto list = db.getoffMsgListByUid(5);
             ASSERT_EQ(list.size(), 2u);
             EXPECT_EQ(list[0].fromUid, 78);
             EXPECT_EQ(list[1].strIconUrl, "");
             EXPECT_EQ(db.getoffMsgListByUid(6).size(), 1u);
             // User 6 changes the conversation with 77, whose row belongs to -1, and user 5 then
             // sees the new text, room and icon. The new time, 2024-01-03, also moves it ahead of
             // 78, whose time is 2024-01-02.
             db.updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(6, 77, "new", "2024-01-03 10:00", 0, 4);
             db.updateOffListIconUidSetFromIdSetIconUrl(6, 77, "pic");
             list = db.getoffMsgListByUid(5);
             EXPECT_EQ(list[0].fromUid, 77);
             EXPECT_EQ(list[0].content, "new");
             EXPECT_EQ(list[0].roomid, 4);
             EXPECT_EQ(list[0].strIconUrl, "pic");
         }},
        {"chat messages in insertion order, -1 included",
         [](PDataBase& db) {
             // The messages share the sender 77 and the time text "t", so the expected order one,
             // two, three cannot come from their times. Just the user and the text vary between
             // the calls.
             auto add = [&db](int64_t uid, const char* text) {
                 db.insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                     uid, 77, 0, 1, 2, text, "t", 3, std::nullopt, "f", "t");
             };
             add(5, "one");
             add(-1, "two");
             add(5, "three");
             add(6, "other");
             auto messages = db.getChatMessageListByUidFromUid(5, 77);
             ASSERT_EQ(messages.size(), 3u);
             EXPECT_EQ(messages[0].messageContent, "one");
             EXPECT_EQ(messages[1].messageContent, "two");
             EXPECT_EQ(messages[2].messageContent, "three");
             EXPECT_EQ(messages[2].fromId, 77);
             EXPECT_EQ(messages[2].roomidx, 3);
             db.updateChatMessageSendStateByUIdAndFromIdAndDateSetFromSex(5, 77, "t", 9);
             EXPECT_EQ(db.getChatMessageListByUidFromUid(5, 77)[0].fromsex, 9);
             // Uses the row id read back in the list together with the user. It removes one row,
             // so two of the three messages remain visible to user 5.
             db.deleteMessageByIDUserId(messages[0].Id, 5);
             EXPECT_EQ(db.getChatMessageListByUidFromUid(5, 77).size(), 2u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before the store is built, since construction creates the file and its tables.
        // Several cases compare exact row counts, which rows left by the previous case would
        // upset.
        removeFile();
        PDataBase db;
        ASSERT_TRUE(db.open());
        c.run(db);
        db.close();
    }
}

// A text a column requires that is absent makes the insert fail in the log and store nothing.
TEST_F(PDataBaseTest, MissingRequiredTextStoresNothing) {
    PDataBase db;
    ASSERT_TRUE(db.open());
    platform::LogCapture capture;
    db.insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
        1, 2, 0, 0, std::nullopt, "t", 0, "i", "n");
    db.insertLoginSetNameSetPassWordSetLoginTime(1, "name", std::nullopt, 1);
    // The icon is given on purpose: rooms without one are skipped by the lists anyway, so an empty
    // list would otherwise not show that the insert itself was refused.
    insertRoom(db, 1, std::nullopt, "i");
    EXPECT_TRUE(capture.contains("insertChatMessageList error, please checking..."));
    EXPECT_TRUE(capture.contains("insertLogin error, please checking..."));
    EXPECT_TRUE(capture.contains("insertRoom error, please checking..."));
    EXPECT_TRUE(db.getoffMsgListByUid(1).empty());
    EXPECT_TRUE(db.getLoginHistory().empty());
    EXPECT_TRUE(db.getRoomListCount(10).empty());
}

// Without a connection every operation fails quietly with its empty result or default.
TEST_F(PDataBaseTest, StoreThatCannotOpenGivesDefaults) {
    // A plain file where the folders of the store belong: the database cannot be made.
    const fs::path caches = PDataBase::databasePath().parent_path().parent_path();
    // Makes the folders above the cache folder, then puts a plain file in the cache folder's own
    // place. A path cannot lead through a plain file, so creating the store's folder below it
    // fails.
    fs::create_directories(caches.parent_path());
    { std::ofstream(caches.string()) << "x"; }
    platform::LogCapture capture;
    PDataBase db;
    EXPECT_FALSE(db.open());
    EXPECT_TRUE(capture.contains("failed to open database, please check..."));
    insertRoom(db, 1, "t", "i");
    db.updateHangeRoomSetHangeStateSetRoomID(1, 1, 1);
    EXPECT_TRUE(capture.contains("db is released!"));
    EXPECT_TRUE(db.getRoomListCount(5).empty());
    // These answers match those for a user without rows: registered 1, scratch state 2 and all
    // switches on. A caller therefore cannot detect a store that failed to open from the values it
    // reads.
    EXPECT_EQ(db.getIsRegisterByUid(1), 1);
    EXPECT_EQ(db.getScratchType(1), 2);
    EXPECT_TRUE(db.getSetAttributeByUID(1).roomVideo);
    EXPECT_FALSE(db.getLastLoginUser());
    EXPECT_FALSE(db.getLastLoginTime());
    // No result is checked here. The three calls are made to show that transaction control and
    // closing return normally when there is no connection.
    db.doBegin();
    db.doCommit();
    db.close();
    // Clears the plain file away, because as long as it stands there no store can be created in
    // this data root.
    fs::remove(caches);
}

// The store and its folder are files of the program's own in its data root: a link in the
// place of either (to a database or a folder elsewhere) is set aside, a store of its own is
// made, and what the link pointed at keeps its rows and its mode.
TEST_F(PDataBaseTest, ALinkInThePlaceOfTheStoreOrItsFolderIsSetAside) {
    const fs::path file = PDataBase::databasePath();
    const fs::path folder = file.parent_path();
    // Lies beside the data root rather than in it, so a change there means the store reached
    // through the link. The process id in the name keeps test programs running at the same time
    // from sharing the folder. CORVINA_HOME has to be set before this line.
    const fs::path outside =
        fs::path(std::getenv("CORVINA_HOME")).parent_path() / ("corvina-outside-" + std::to_string(::getpid()));
    // link is the path inside the data root that gets replaced, and target is what it points to
    // outside. For the folder case the outside database is also named corvina.db, so a store that
    // followed the link would open exactly that file.
    struct Case {
        const char* what;
        fs::path link, target;
    } cases[] = {{"the store", file, outside / "other.db"}, {"its folder", folder, outside / "Folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeFile();
        fs::remove_all(outside);
        fs::create_directories(outside / "Folder");
        fs::create_directories(folder.parent_path());
        // Another database, open to others, with a row of its own.
        const fs::path otherDb = c.link == file ? c.target : c.target / "corvina.db";
        {
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(otherDb.c_str(), &other), SQLITE_OK);
            // The table is named login, like one of the store's own, but has fewer columns and
            // already holds a row. Had the store used this database, the insert and the single-row
            // check below could not both succeed.
            sqlite3_exec(other,
                         "CREATE TABLE login (id integer primary key, user_name text); "
                         "INSERT INTO login VALUES (1, 'not the store''s');",
                         nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        // The modes are 0644 for the file and 0755 for the folder, wider than the 0600 and 0700
        // expected of the store's own. A permission change applied through the link would narrow
        // them and be noticed.
        fs::permissions(
            otherDb, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(outside / "Folder", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        // Read after the other connection is closed, so the bytes include the finished table and
        // row. Comparing the whole file catches changes a query would not show.
        const std::string before = [&] {
            std::ifstream in(otherDb, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        // A link in place of the file needs a real folder around it, while a link in place of the
        // folder needs that path to be free, so only the first branch creates the folder.
        if (c.link == file) {
            fs::create_directories(folder);
            fs::create_symlink(c.target, file);
        } else {
            fs::create_directory_symlink(c.target, folder);
        }

        platform::LogCapture capture;
        {
            PDataBase db;
            ASSERT_TRUE(db.open());
            db.insertLoginSetNameSetPassWordSetLoginTime(7, "mine", "p", 1);
            EXPECT_EQ(db.getLoginHistory().size(), 1u);
        }
        // Runs after the object is destroyed and before the paths are examined, so the checks
        // below look at files the store no longer has open.
        PDataBase::closeConnections();
        EXPECT_TRUE(capture.contains("set aside as")) << c.what;
        // symlink_status describes the path itself, where status would follow a link and report
        // its target. With status, a link still in place would pass the folder and file checks
        // below.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(c.link)));
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        const auto mode = [](const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; };
        EXPECT_EQ(mode(folder), fs::perms::owner_all);
        EXPECT_EQ(mode(file), fs::perms::owner_read | fs::perms::owner_write);
        // What the link pointed at: as it was.
        const std::string after = [&] {
            std::ifstream in(otherDb, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        EXPECT_EQ(after, before);
        EXPECT_EQ(mode(otherDb),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(mode(outside / "Folder"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        // SQLite puts a write-ahead log beside a database under this name. Finding none shows that
        // no such log was started or left next to the outside file.
        EXPECT_FALSE(fs::exists(otherDb.string() + "-wal"));
    }
    fs::remove_all(outside);
}

// Compares final row counts to detect lost writes when two connections write to one file at once.
// The tables are created before the threads start, so the threads compete over rows and not over
// creating the schema.
TEST_F(PDataBaseTest, TwoThreadsWritingAThousandRowsEachLoseNone) {
    { PDataBase init; }
    platform::LogCapture capture;
    // Uses the batch number as the sender id, so the read after each batch must find exactly its
    // own 100 messages. Each thread writes 10 x 100 messages and as many registration rows. A
    // failed ASSERT returns from that thread's call alone, and both threads can still be joined.
    auto writer = [](int64_t uid, bool batched) {
        PDataBase db;
        ASSERT_TRUE(db.open());
        for (int batch = 0; batch < 10; ++batch) {
            if (batched) db.doBegin();
            for (int i = 0; i < 100; ++i) {
                db.insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                    uid, batch, 1, 0, 0, "text", std::to_string(i), 0, "", "f", "t");
                db.insertOffMsgRegisterIsRegisterIsSetting(uid, i % 2, 0);
            }
            if (batched) db.doCommit();
            // A reader between the batches.
            EXPECT_EQ(db.getChatMessageListByUidFromUid(uid, batch).size(), 100u);
        }
        db.close();
    };
    // One thread writes in transactions, the other row by row, each over its own connection.
    std::thread a(writer, 1, true);
    std::thread b(writer, 2, false);
    a.join();
    b.join();
    Raw raw;
    // Each result row is one text with its columns joined by "|", so "1|1000" means user 1 with
    // 1000 messages. Grouping by user shows which writer lost rows, which a plain total would not.
    EXPECT_EQ(raw.rows("select uid, count(*) from chatmessage group by uid order by uid"),
              (std::vector<std::string>{"1|1000", "2|1000"}));
    EXPECT_EQ(raw.count("offmsgregister"), 2000);
    // Failed inserts are reported in the log and not to the caller, so the log has to be checked
    // as well as the counts.
    EXPECT_FALSE(capture.contains("error"));
}

// A file written by an earlier run (fewer tables, no indexes, rows in place) opens, keeps its
// rows and gains what is missing.
TEST_F(PDataBaseTest, FileFromAnOlderRunOpens) {
    // The store has not run yet in this test, so its folder must be made by hand before a database
    // file can be created in it.
    fs::create_directories(PDataBase::databasePath().parent_path());
    {
        // Writes three of the eighteen tables, and one index under the earlier name, directly
        // through SQL. Closing this scope before the store is built lets the store meet a finished
        // file.
        Raw raw;
        raw.exec(
            "CREATE TABLE room (id integer primary key autoincrement, room_id integer not null, "
            "title text not null, icon_url text, member_count integer not null, max_number integer not null, "
            "room_class_id integer not null, room_dxip text not null, room_wtip text not null, "
            "room_port text not null);");
        raw.exec(
            "CREATE TABLE offmsgregister (id integer primary key autoincrement, uid integer not null, "
            "isregister integer not null, issetting integer not null);");
        raw.exec(
            "CREATE TABLE offmessagelist (id integer primary key autoincrement, uid integer not null, "
            "fromid integer not null, fromsexid integer not null, unreadcount integer not null, "
            "content text not null, message_time text not null, roomid integer default 0, "
            "iconurl text not null, fromnickname text not null, desc text);");
        raw.exec("CREATE INDEX offmessagelist_fromid ON offmessagelist (fromid);");
        raw.exec("INSERT INTO room VALUES (3, 3, 'kept', 'i', 1, 2, 1, 'dx', 'wt', '80');");
        raw.exec("INSERT INTO offmsgregister (uid, isregister, issetting) VALUES (9, 0, 1);");
        raw.exec(
            "INSERT INTO offmessagelist (uid, fromid, fromsexid, unreadcount, content, message_time, iconurl, "
            "fromnickname) VALUES (9, 5, 1, 2, 'hi', '2024-06-01 12:00:00', '', 'p');");
    }
    PDataBase db;
    ASSERT_TRUE(db.open());
    auto rooms = db.getRoomListCount(10);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0]->title(), "kept");
    // Without a row the answer would be 1, so the 0 shows that the older row was kept and is the
    // one being read.
    EXPECT_EQ(db.getIsRegisterByUid(9), 0);
    const auto conversation = db.getoffMsgListItemByUidFromUid(9, 5);
    ASSERT_TRUE(conversation.has_value());
    EXPECT_EQ(conversation->unReadCount, 2);
    // The older file had no login table. Storing and reading a login shows that the added tables
    // can be used, beyond merely being listed in the schema.
    db.insertLoginSetNameSetPassWordSetLoginTime(9, "n", "p", 1);
    EXPECT_EQ(db.getLoginHistory().size(), 1u);
    db.close();
    Raw raw;
    // count() places its argument after "from", so a condition can follow the table name. Here it
    // counts schema entries: the three old tables plus the fifteen added make 18.
    EXPECT_EQ(raw.count("sqlite_master where type = 'table' and name not like 'sqlite_%'"), 18);
    EXPECT_EQ(raw.count("sqlite_master where type = 'index' and tbl_name = 'offmsgregister'"), 1);
    // The sender index of earlier runs gives way to the one ordered by time.
    EXPECT_EQ(raw.count("sqlite_master where name = 'offmessagelist_fromid'"), 0);
    EXPECT_EQ(raw.count("sqlite_master where name = 'offmessagelist_from_time'"), 1);
}

// The operations that look rows up by user, key or category: the store reports the plan of
// every statement it prepares, and none of them scans a table. Those run for every arriving
// message also read their rows in the order asked, without building a sorted copy.
TEST_F(PDataBaseTest, LookupsUseIndexes) {
    // unsorted marks the operations that must also avoid a sort step. It is false unless a case
    // sets it, so for the others a temporary sorting tree is accepted.
    struct Case {
        const char* name;
        std::function<void(PDataBase&)> run;
        bool unsorted = false;
    };
    const std::vector<Case> cases = {
        {"getoffMsgListItem", [](PDataBase& db) { db.getoffMsgListItemByUidFromUid(2, 1); }, true},
        {"getUnreadCount", [](PDataBase& db) { db.getUnreadCountByUid(2); }, true},
        {"getIsRegisterByUid", [](PDataBase& db) { db.getIsRegisterByUid(1); }},
        {"getIsSettingByUid", [](PDataBase& db) { db.getIsSettingByUid(1); }},
        {"getIsVote", [](PDataBase& db) { db.getIsVoteRoomIDSetUidSetTopicid(1, 2, 3); }},
        {"getIsShare", [](PDataBase& db) { db.getIsShareRoomIDSetUidSetTopicid(1, 2, 3); }},
        {"getNotiTag", [](PDataBase& db) { db.getNotiTagByUidRoomIdTopicId(1, 2, 3); }},
        {"getVoiceList",
         [](PDataBase& db) { db.getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(1, 2, 3, 4, 5, "u"); }},
        {"getChatMessageList", [](PDataBase& db) { db.getChatMessageListByUidFromUid(2, 1); }},
        {"updateChatMessageSendState",
         [](PDataBase& db) { db.updateChatMessageSendStateByUIdAndFromIdAndDateSetFromSex(2, 1, "t", 1); }},
        {"deleteAllMessageByUIDBuddyUId", [](PDataBase& db) { db.deleteAllMessageByUIDBuddyUId(2, 1); }},
        {"getNotReadMessageCount", [](PDataBase& db) { db.getNotReadMessageCountByTypeSetType(2, 1); }},
        {"getMessageTypeList", [](PDataBase& db) { db.getMessageTypeListByUID(2); }},
        {"getMessageLimitCount", [](PDataBase& db) { db.getMessageLimitCountByUidAndTypeSetTypeSetCount(2, 1, 10); }},
        {"updateMessageHasRead", [](PDataBase& db) { db.updateMessageHasReadSetType(2, 1); }},
        {"deleteMessageByMessageID", [](PDataBase& db) { db.deleteMessageByMessageID(7); }},
        {"getoffMsgList", [](PDataBase& db) { db.getoffMsgListByUid(2); }},
        {"updateOffList",
         [](PDataBase& db) {
             db.updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(2, 1, "c", "t", 0, 0);
         }},
        {"getRoomLimitCount", [](PDataBase& db) { db.getRoomLimitCountSetRowCount(1, 10); }},
        {"getRoomByID", [](PDataBase& db) { db.getRoomByID(5); }},
        {"getUserByUID", [](PDataBase& db) { db.getUserByUID(5); }},
        {"getSetAttributeByUID", [](PDataBase& db) { db.getSetAttributeByUID(5); }},
        {"getKeyWord", [](PDataBase& db) { db.getKeyWordSetKeyWord(1, "a"); }},
        {"getKeyWordList", [](PDataBase& db) { db.getKeyWordListSetRowCount(1, 10); }},
        {"getBriskoTitleKeyWord", [](PDataBase& db) { db.getBriskoTitleKeyWordSetKeyWord(1, "a"); }},
        {"getHangeType", [](PDataBase& db) { db.getHangeType(1); }},
        {"getScratchType", [](PDataBase& db) { db.getScratchType(1); }},
    };
    PDataBase db;
    ASSERT_TRUE(db.open());
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    // The observer is set on the class, not on db, and holds a reference to seen. It must be
    // removed before seen goes out of scope, or a later statement would write to a destroyed
    // vector.
    PDataBase::setQueryPlanObserver([&seen](std::string_view sql, const std::vector<std::string>& plan) {
        seen.emplace_back(std::string(sql), plan);
    });
    for (const Case& c : cases) {
        // Drops the plans of the previous case, so each failure is reported under the operation
        // that prepared the statement.
        seen.clear();
        c.run(db);
        // Without this check a case that reported no statement would pass, since the loop below
        // would have nothing to examine.
        EXPECT_FALSE(seen.empty()) << c.name << ": no statement reported";
        for (const auto& [sql, plan] : seen) {
            EXPECT_FALSE(plan.empty()) << c.name << ": " << sql;
            for (const auto& step : plan) {
                // SQLite's plan text says SCAN for a step that walks a whole table or index and
                // SEARCH for one that goes straight to matching rows. EXPECT is used, not ASSERT,
                // so one run lists all the offending steps.
                EXPECT_EQ(step.find("SCAN"), std::string::npos) << c.name << ": " << sql << " -> " << step;
                if (c.unsorted) {
                    // A step such as USE TEMP B-TREE FOR ORDER BY means that rows are collected
                    // and sorted before they are returned, instead of being read from an index
                    // already in that order.
                    EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << c.name << ": " << sql << " -> " << step;
                }
            }
        }
    }
    // Passing null removes the observer. The lookup after it must leave seen empty, which shows
    // that reporting really stops and does not carry over into later tests.
    PDataBase::setQueryPlanObserver(nullptr);
    seen.clear();
    db.getIsRegisterByUid(1);
    EXPECT_TRUE(seen.empty());
    db.close();
}
