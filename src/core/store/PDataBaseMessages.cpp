// The store's message tables: pushed and system messages, offline-chat conversations and
// messages, the offline-message registration, debate marks and flags.
#include "core/store/StoreStatement.h"

#include "platform/foundation/Log.h"

using namespace storesql;
using platform::log;
using platform::logf;

// ---- pushed and system messages ----

void PDataBase::insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
    int64_t uid, int64_t messageId, Text title, Text content, Text time, int32_t type, int32_t roomId, Text iconUrl,
    Text nickName) {
    // The message id is bound twice, as the row's id and as message_id, and the row id is what
    // makes "or replace" work: storing message 7 for user 5 and then for user 9 leaves one row,
    // owned by 9. message_has_read is missing from the column list, so a replaced message loses
    // its read mark and counts as unread again.
    runWrite(
        "insert or replace into offmessage(id, uid, message_id, title, content, message_time, "
        "message_type,roomid,iconurl,nickname) values(?, ?, ?, ?, ?, ?, ?, ?, ?,?);",
        "insertOffMessage", messageId, uid, messageId, orEmpty(title), content, time, type, roomId, orEmpty(iconUrl),
        nickName);
}

std::vector<int32_t> PDataBase::getMessageTypeListByUID(int64_t uid) {
    // Rows of types 3, 1, 3 come back as {1, 3}: the grouping leaves one row per type and the
    // order by sorts them.
    Statement s(conn(),
                "select distinct message_type from offmessage where (uid = ? or uid = -1) group by message_type "
                "order by message_type;",
                uid);
    return readAll(s, [](const Statement& row) { return row.int32(0); });
}

int32_t PDataBase::getNotReadMessageCountByTypeSetType(int64_t uid, int32_t type) {
    // Arguments after the default 0 are bound in placeholder order, so the type comes before the
    // user id, the reverse of the parameter list. A NULL in message_has_read would not count as
    // unread, since NULL < 1 is not true in SQL.
    return firstInt(conn(),
                    "select count(id) from offmessage where message_has_read < 1 and message_type = ? and "
                    "(uid = ? or uid = -1);",
                    0, type, uid);
}

void PDataBase::updateMessageHasReadSetType(int64_t uid, int32_t type) {
    // The mark sits in the row itself, so a message stored for -1 becomes read for everybody as
    // soon as one user reads its type.
    runWrite("update offmessage set message_has_read = 1 where message_type = ? and (uid = ? or uid = -1) ;",
             "updateMessageHasRead", type, uid);
}

std::vector<PushMessage> PDataBase::getMessageLimitCountByUidAndTypeSetTypeSetCount(int64_t uid, int32_t type,
                                                                                    int32_t count) {
    // Insert uses the message id as row id, so descending id means highest message id first.
    // message_id is also among the selected columns, which keeps "distinct" from merging two
    // different messages. A count of 0 gives no rows; SQLite takes a negative limit as no limit.
    Statement s(conn(),
                "select distinct uid, message_id, title, content, message_time, message_type,roomid,iconurl,nickname "
                "from offmessage where message_type = ? and (uid = ? or uid = -1) order by id desc limit ? ;",
                type, uid, count);
    // Column numbers count from 0 in the order of the select list, uid as 0 to nickname as 8. A
    // column added in the middle shifts every number after it.
    return readAll(s, [](const Statement& row) {
        PushMessage m;
        m.setUid(row.int64(0));
        m.setMessageid(row.int64(1));
        m.setTitle(row.optText(2));
        m.setContent(row.optText(3));
        m.setMessageTime(row.optText(4));
        m.setMessageType(row.int32(5));
        m.setRoomID(row.int32(6));
        m.setIconUrl(row.optText(7));
        m.setNickName(row.optText(8));
        return m;
    });
}

void PDataBase::deleteMessageByMessageID(int64_t messageId) {
    // No user condition here: the message goes whoever it was stored for. Use
    // deleteMessageByMessageIDSetUid() to spare a row that belongs to another user.
    runWrite("delete from offmessage where message_id = ? ;", "deleteMessageByMessageID", messageId);
}

void PDataBase::deleteMessageByMessageIDSetUid(int64_t messageId, int64_t uid) {
    // Deleting a row of user -1 removes the message for every user, not just for the one given.
    runWrite("delete from offmessage where message_id = ? and (uid = ? or uid = -1) ;",
             "deleteMessageByMessageIDSetUid", messageId, uid);
}

void PDataBase::deleteMessageByType(int32_t type) {
    // Clears the type for all users, including the rows stored for -1.
    runWrite("delete from offmessage where message_type = ? ;", "deleteMessageByType", type);
}

// ---- offline-chat conversations ----

void PDataBase::
    insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
        int64_t uid, int64_t fromUid, int32_t fromSex, int32_t unreadCount, Text content, Text time, int32_t roomId,
        Text iconUrl, Text fromNickName) {
    // A NULL id lets SQLite choose a new one, so "or replace" finds no earlier row with that id
    // and two calls for one buddy leave two rows. To refresh a conversation that already exists,
    // use the updateOffList... methods instead.
    runWrite(
        "insert or replace into offmessagelist(id, uid,fromid, fromsexid, unreadcount,content, "
        "message_time,roomid,iconurl,fromnickname) values(?, ?, ?, ?, ?, ?, ?, ?, ?,?);",
        "insertChatMessageList", std::nullopt, uid, fromUid, fromSex, unreadCount, content, time, roomId,
        orEmpty(iconUrl), fromNickName);
}

void PDataBase::updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(int64_t uid, int64_t fromUid,
                                                                               Text content, Text time,
                                                                               int32_t unreadCount, int32_t roomId) {
    // The unread count is set, not added to: passing 3 over a stored 5 leaves 3. The room id is a
    // new value and not a condition, so all rows of this buddy move to that room. When no row
    // matches, nothing is inserted and the write still succeeds.
    runWrite(
        "update offmessagelist set unreadcount = ? , content =? , message_time = ?, roomid = ? "
        "where fromid = ? and (uid = ? or uid = -1) ;",
        "updateOffList", unreadCount, content, time, roomId, fromUid, uid);
}

void PDataBase::updateOffListIconUidSetFromIdSetIconUrl(int64_t uid, int64_t fromUid, Text iconUrl) {
    // Only the icon changes; the message time stays, so the conversation keeps its place in the
    // list.
    runWrite("update offmessagelist set iconurl = ?  where fromid = ? and (uid = ? or uid = -1) ;", "updateOffListIcon",
             iconUrl, fromUid, uid);
}

namespace {

// Shared by the list read and the single read, so both select lists must keep the same nine
// columns in the same order. Here the nickname (7) comes before the icon address (8), the other
// way round from the insert.
OffMsgListItem readConversation(const Statement& row) {
    OffMsgListItem item;
    item.Id = row.int64(0);
    item.fromUid = row.int64(1);
    item.fromSex = row.int32(2);
    item.unReadCount = row.int32(3);
    item.content = row.text(4);
    item.strTime = row.text(5);
    item.roomid = row.int32(6);
    item.strFromNickName = row.text(7);
    item.strIconUrl = row.text(8);
    return item;
}

}  // namespace

std::vector<OffMsgListItem> PDataBase::getoffMsgListByUid(int64_t uid) {
    // Times are compared as text, so this is newest first only when the texts sort like the times
    // they stand for: "09:00" sorts before "10:00", but "9:00" sorts after it. Equal times fall
    // back to the lower id, which keeps the order stable.
    Statement s(conn(),
                "select id,fromid,fromsexid,unreadcount,content,message_time,roomid,fromnickname,iconurl "
                "from offmessagelist where (uid = ? or uid = -1) order by message_time desc, id asc ;",
                uid);
    return readAll(s, readConversation);
}

std::optional<OffMsgListItem> PDataBase::getoffMsgListItemByUidFromUid(int64_t uid, int64_t fromUid) {
    // The order by must stay equal to the one in getoffMsgListByUid(); with "limit 1" it is what
    // makes both methods agree when a buddy has several rows. The buddy id is bound first,
    // following the placeholders.
    Statement s(conn(),
                "select id,fromid,fromsexid,unreadcount,content,message_time,roomid,fromnickname,iconurl "
                "from offmessagelist where fromid = ? and (uid = ? or uid = -1) "
                "order by message_time desc, id asc limit 1 ;",
                fromUid, uid);
    if (!s.step()) return std::nullopt;
    return readConversation(s);
}

int64_t PDataBase::getUnreadCountByUid(int64_t uid) {
    // total() yields 0.0 where sum() would yield NULL for no rows, and it does not raise an
    // integer overflow error. Counts of 2, 0 and 3 add up to 5.0, read back as the integer 5.
    Statement s(conn(), "select total(unreadcount) from offmessagelist where (uid = ? or uid = -1) ;", uid);
    return s.step() ? s.int64(0) : 0;
}

void PDataBase::deleteOffListUserByUidFromUidRoomId(int64_t uid, int64_t fromUid, int32_t roomId) {
    // All three values must match, and rows of user -1 stay. The room must be the one stored last:
    // after updateOffList... has moved a conversation from room 10 to 12, a delete with 10 finds
    // nothing.
    runWrite("delete from offmessagelist where uid = ? and fromid = ? and roomid = ?;", "deleteOffListUser", uid,
             fromUid, roomId);
}

void PDataBase::deleteAllOffListByUid(int64_t uid) {
    // Matches the user id exactly, so conversations stored for -1 survive and still show up in
    // getoffMsgListByUid().
    runWrite("delete from offmessagelist where uid = ? ;", "deleteAllOffListByUid", uid);
}

void PDataBase::deleteAllOffListUserByUid(int64_t uid) {
    // Same statement as deleteAllOffListByUid(); only the operation name in the log differs.
    runWrite("delete from offmessagelist where uid = ? ;", "deleteAllOffListUserByUid", uid);
}

// ---- offline-chat messages ----

int64_t PDataBase::
    insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
        int64_t uid, int64_t fromUid, int32_t isSelf, int32_t fromSex, int32_t toSex, Text content, Text time,
        int32_t roomId, Text iconUrl, Text fromNickName, Text toNickName) {
    int64_t rowId = -1;
    // writeRow() is called directly because the caller needs the new row's id, which runWrite()
    // does not hand back; the outcome is therefore logged here. The NULL id makes SQLite assign a
    // new one.
    const bool ok =
        writeRow(&rowId,
                 "insert or replace into chatmessage(id, uid,fromid, isself, fromsexid, tosexid,content, "
                 "message_time,roomid,iconurl,fromnickname,tonickname) values(?, ?, ?, ?, ?, ?, ?, ?,?,?,?,?);",
                 std::nullopt, uid, fromUid, isSelf, fromSex, toSex, content, time, roomId, orEmpty(iconUrl),
                 fromNickName, toNickName);
    logWrite("insertChatMessage", ok);
    return ok ? rowId : -1;
}

void PDataBase::updateChatMessageSendStateByIdUserIdSetFromSex(int64_t rowId, int64_t uid, int32_t value) {
    // isself is not checked, so the id must be that of an own message: in a received one,
    // fromsexid holds the sender's sex and would be overwritten.
    runWrite("update chatmessage set fromsexid = ? where id = ? and (uid = ? or uid = -1);",
             "updateChatMessageSendStateById", value, rowId, uid);
}

void PDataBase::updateChatMessageSendStateByUIdAndFromIdAndDateSetFromSex(int64_t uid, int64_t fromUid, Text time,
                                                                          int32_t value) {
    // The time must equal the stored text exactly, and all messages to this buddy with that same
    // time are updated. An absent time matches nothing, because "= NULL" is never true. Unlike the
    // update by id, rows of user -1 are left alone.
    runWrite("update chatmessage set fromsexid = ?  where uid = ? and fromid = ? and message_time=?;",
             "updateChatMessageSendState", value, uid, fromUid, time);
}

std::vector<BriskoChatMessage> PDataBase::getChatMessageListByUidFromUid(int64_t uid, int64_t fromUid) {
    Statement s(conn(),
                "select id,isself,fromsexid,content,message_time ,roomid,tosexid,iconurl from chatmessage "
                "where fromid = ? and (uid = ? or uid = -1) order by id ;",
                fromUid, uid);
    // For an own message, fromsex carries the send state written by the two update methods, so
    // look at isSelf before reading it as a sex.
    return readAll(s, [fromUid](const Statement& row) {
        BriskoChatMessage m;
        m.Id = row.int32(0);
        m.isSelf = row.int32(1);
        m.fromsex = row.int32(2);
        m.messageContent = row.text(3);
        m.date = row.text(4);
        m.roomidx = row.int64(5);
        m.tosex = row.int32(6);
        m.imageUrl = row.text(7);
        // Taken from the argument, since fromid is a condition of the query and is not selected.
        m.fromId = static_cast<int32_t>(fromUid);
        return m;
    });
}

void PDataBase::deleteMessageByIDUserId(int64_t rowId, int64_t uid) {
    // Rows of user -1 are not matched, although getChatMessageListByUidFromUid() returns them.
    runWrite("delete from chatmessage where id = ? and uid = ? ;", "deleteMessageByID", rowId, uid);
}

void PDataBase::deleteAllMessageByUID(int64_t uid) {
    runWrite("delete from chatmessage where uid = ? ;", "deleteAllMessageByUID", uid);
}

void PDataBase::deleteAllMessageByUIDBuddyUId(int64_t uid, int64_t buddyUid) {
    runWrite("delete from chatmessage where uid = ? and fromid = ?;", "deleteAllMessageByUIDBuddyUId", uid, buddyUid);
}

// ---- offline-message registration ----
// The tables that gain a row per insert are read newest row first: the last insert decides,
// found through the index instead of stepping through every row.

void PDataBase::insertOffMsgRegisterIsRegisterIsSetting(int64_t uid, int32_t isRegister, int32_t isSetting) {
    // Each call adds a row holding both flags, so a caller changing one must pass the current
    // value of the other: (1, 0) followed by (0, 1) reads back as registered 0, setting 1.
    runWrite("insert or replace into offmsgregister(id, uid, isregister,issetting) values (?, ?, ?,?);",
             "insertOffMsgRegister", std::nullopt, uid, isRegister, isSetting);
}

int32_t PDataBase::getIsRegisterByUid(int64_t uid) {
    // The fallback of 1 also applies when the read fails, so 1 does not prove that a row exists.
    return firstInt(conn(), "select isregister from offmsgregister where uid = ? order by id desc limit 1;", 1, uid);
}

int32_t PDataBase::getIsSettingByUid(int64_t uid) {
    return firstInt(conn(), "select issetting from offmsgregister where uid = ? order by id desc limit 1;", 0, uid);
}

void PDataBase::deleteOffMsgRegister(int64_t uid) {
    // With all rows gone, the reads return to their defaults, registered 1 and setting 0.
    runWrite("delete from offmsgregister where uid = ? ;", "deleteOffMsgRegister", uid);
}

// ---- debate marks ----

void PDataBase::insertBriskoVoteRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId,
                                                             int32_t isVote) {
    runWrite("insert or replace into votelist(uid,roomid,topicid, isvote) values(?,?, ?, ?);", "insertBriskoVote", uid,
             roomId, topicId, isVote);
}

int32_t PDataBase::getIsVoteRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId) {
    // Votes are ordered by SQLite's own rowid, so the last insert wins. The bind order here is
    // room, topic, user, while the insert starts with the user.
    Statement s(conn(),
                "select isvote from votelist where roomid = ? and topicid = ? and uid = ? "
                "order by rowid desc limit 1;",
                roomId, topicId, uid);
    if (!s.step()) return 0;
    const int32_t isVote = s.int32(0);
    logf("db isVote :{}", isVote);
    return isVote;
}

void PDataBase::insertBriskoShareRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId,
                                                              int32_t isVote) {
    runWrite("insert or replace into sharelist(uid,roomid,topicid, isvote) values(?,?, ?, ?);", "insertBriskoShare",
             uid, roomId, topicId, isVote);
}

int32_t PDataBase::getIsShareRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId) {
    // The share flag is kept in a column that is also called isvote, but in its own table, so
    // votes and shares do not affect each other.
    return firstInt(conn(),
                    "select isvote from sharelist where roomid = ? and topicid = ? and uid = ? "
                    "order by rowid desc limit 1;",
                    0, roomId, topicId, uid);
}

void PDataBase::insertLocalNotiListByUidRoomIdTopicIdSegIndexNotiTag(int64_t uid, int32_t roomId, int32_t topicId,
                                                                     int32_t segIndex, int32_t notiTag) {
    runWrite(
        "insert or replace into localnotilist(id, uid, roomid,topicid,segindex,notitag) "
        "values (?, ?, ?,?,?,?);",
        "insertLocalNotiList", std::nullopt, uid, roomId, topicId, segIndex, notiTag);
}

int32_t PDataBase::getNotiTagByUidRoomIdTopicId(int64_t uid, int32_t roomId, int32_t topicId) {
    // The segment is stored but not part of the condition: tag 5 for segment 1 followed by tag 6
    // for segment 2 reads back as 6 for the whole topic.
    return firstInt(conn(),
                    "select notitag from localnotilist where uid = ? and roomid =? and topicid =? "
                    "order by id desc limit 1;",
                    0, uid, roomId, topicId);
}

void PDataBase::insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(int64_t roomId, int64_t uid,
                                                                                       int32_t topicId,
                                                                                       int32_t voiceIndex,
                                                                                       int64_t speakerId, Text url) {
    // The room column is spelled "rommid" in all statements on this table; they have to change
    // together with the table or not at all.
    runWrite(
        "insert or replace into briskovoicelist(id,uid,rommid,topicid, voiceindex, useruseridx,url) "
        "values(?,?, ?, ?, ?, ?, ?);",
        "insertVoiceList", std::nullopt, uid, roomId, topicId, voiceIndex, speakerId, url);
}

std::vector<BriskoChatMessage> PDataBase::getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(
    int64_t uid, int64_t roomId, int32_t topicId, int32_t voiceIndex, int64_t speakerId, Text url) {
    // The address must match too, so the same post under another address counts as not played. A
    // row stored without an address is never found, since NULL equals nothing in SQL.
    Statement s(conn(),
                "select id from briskovoicelist where uid = ? and rommid = ? and topicid = ? and voiceindex = ? "
                "and useruseridx = ? and url = ? order by id;",
                uid, roomId, topicId, voiceIndex, speakerId, url);
    return readAll(s, [](const Statement& row) {
        BriskoChatMessage m;
        m.Id = row.int32(0);
        return m;
    });
}

void PDataBase::deleteAllVoicesByUid(int64_t uid) {
    runWrite("delete from briskovoicelist where uid = ? ;", "deleteAllVoicesByUid", uid);
}

void PDataBase::deleteVoicesByUidRoomidTopicId(int64_t uid, int64_t roomId, int32_t topicId) {
    runWrite("delete from briskovoicelist where uid = ? and rommid = ? and topicid = ? ;", "deleteVoicesByUid", uid,
             roomId, topicId);
}

// ---- flags ----

void PDataBase::insertHangeRoomSetHangeStateSetRoomID(int32_t uid, int32_t state, int32_t roomId) {
    // Bound as room, state, user, the reverse of the parameter order; all three are plain
    // integers, so the compiler would not notice a swap.
    runWrite("insert or replace into set_hange_room(id,room_id,hange_state,uid) values(?, ?, ?, ?);", "insertHangeRoom",
             std::nullopt, roomId, state, uid);
}

void PDataBase::updateHangeRoomSetHangeStateSetRoomID(int64_t uid, int32_t state, int32_t roomId) {
    // A closed object gets its own log line here and the update is not tried.
    if (conn() == nullptr) {
        log("db is released!");
        return;
    }
    // Changes every row of the user, so the newest one, which getHangeType() reads, is covered. A
    // user without a row gets none.
    runWrite("update set_hange_room set room_id = ?,hange_state = ? where uid = ?;", "updateHangeRoom", roomId, state,
             uid);
}

void PDataBase::deleteHangeRoom(int64_t uid) {
    runWrite("delete from set_hange_room where uid = ?;", "deleteHangeRoom", uid);
}

std::map<std::string, std::string> PDataBase::getHangeType(int64_t uid) {
    Statement s(conn(), "select room_id,hange_state from set_hange_room where uid = ? order by id desc limit 1;", uid);
    std::map<std::string, std::string> state;
    // Both keys are set together or not at all: room 12 with state 1 gives {"hangeState": "1",
    // "roomid": "12"}. Look for a key before using its value.
    if (s.step()) {
        state["roomid"] = std::to_string(s.int64(0));
        state["hangeState"] = std::to_string(s.int64(1));
    }
    return state;
}

void PDataBase::insertScratchFlagSetScratchState(int32_t cellId, int32_t state) {
    runWrite("insert or replace into  set_scratch_flag(id,cell_id,scratch_state) values(?, ?, ?);", "insertScratchFlag",
             std::nullopt, cellId, state);
}

void PDataBase::updateScratchStateSetState(int32_t cellId, int32_t state) {
    // All rows of the cell are set, so the latest one reads back as the new state; a cell without
    // rows still reads as 2.
    runWrite("update set_scratch_flag set scratch_state = ? where cell_id = ?;", "updateScratchState", state, cellId);
}

int32_t PDataBase::getScratchType(int32_t cellId) {
    return firstInt(conn(), "select scratch_state from set_scratch_flag where cell_id = ? order by id desc limit 1;", 2,
                    cellId);
}

void PDataBase::deleteScratchId(int32_t cellId) {
    runWrite("delete from set_scratch_flag where cell_id = ?;", "deleteScratchId", cellId);
}

void PDataBase::deleteAllScratchId(int32_t state) {
    // Works on single rows, not on a cell's latest state: a cell with state 0 and then 1 loses the
    // second row to a call with 1, and getScratchType() then returns 0.
    runWrite("delete from set_scratch_flag where scratch_state = ?;", "deleteAllScratchId", state);
}
