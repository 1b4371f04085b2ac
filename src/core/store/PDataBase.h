#pragma once
// The local store: one SQLite file, "corvina.db" in caches/Corvina, with eighteen tables.
//
// Whoever needs the store makes a PDataBase (which ensures the folder, the file, the tables
// and their indexes), opens it, calls operations, optionally between doBegin() and doCommit()
// for a batch of writes, closes it and lets it go:
//
//   PDataBase store;
//   store.open();
//   store.doBegin();
//   for (auto& room : rooms) store.insertRoomSetTitle...(...);
//   store.doCommit();
//   store.close();
//
// Every PDataBase of the file shares one connection, kept for the program's life, with its
// prepared statements (StoreConnection). Any thread may use the store; one object belongs to
// one thread at a time. An operation holds the connection for its statement, a batch from
// doBegin() to doCommit(), so the batches and writes of different threads never mix and
// never lose a row. Several writes of one event belong in one batch.
//
// A write (or doBegin) that fails because the file has become damaged has the file repaired,
// once per object, then runs again: only damaged indexes are built again in place; otherwise
// the rows that still read are copied into a new file and the damaged one is kept aside.
//
// Writes report their outcome only in the log; reads give an empty list, no object, false,
// or the number named beside the read (0 for counts and flags, -1 for the row ids, 1 for the
// registration flag, 2 for a scratch state; the settings read gives all switches on) when
// nothing matched or the statement failed.
//
// Texts are UTF-8. A text argument given as std::nullopt is stored as NULL (which a "not
// null" column refuses: the insert fails and is logged) unless the operation says it stores
// the empty text instead.
//
// Rows of the tables that gain a row per insert (registration, votes, shares, reminders,
// hang-up state, scratch flags) are read "last row wins": the most recent insert decides.
// The message tables (pushed messages, conversations, chat messages) also match the rows
// stored for the user id -1 ("any user").

#include "core/config/SetAttribute.h"
#include "core/models/BKUser.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/OffMsgListItem.h"
#include "core/models/PushMessage.h"
#include "core/models/RoomClass.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
class Room;
class StoreConnection;

class PDataBase {
public:
    using Text = std::optional<std::string_view>;

    static constexpr std::string_view kFolder = "Corvina";
    static constexpr std::string_view kFileName = "corvina.db";
    static constexpr int kBusyTimeoutMs = 10000;

    // init: ensures the folder (0700), the file (0600), the eighteen tables and their
    // indexes; the object is not open yet. The first init of a process checks the whole file
    // (PRAGMA quick_check, a few milliseconds) and repairs damage; a folder where the file
    // belongs is moved aside.
    // Failures are logged; the object is usable all the same (its operations then fail).
    PDataBase();
    // Closes the object (rolling back a batch left open).
    ~PDataBase();
    PDataBase(const PDataBase&) = delete;
    PDataBase& operator=(const PDataBase&) = delete;

    // The next init checks the whole file again, as the first of a process does.
    static void checkFilesAgain();
    // Lets go of the kept connections: each closes (its log folded into the file) when its
    // last user lets go, and the next use opens the file again, unchecked.
    static void closeConnections();

    // caches()/Corvina/corvina.db under the current data root.
    static std::filesystem::path databasePath();

    // A debugging aid: while an observer is set, every statement an operation prepares is
    // also explained ("explain query plan") on the same connection, and the observer gets
    // the statement's text and the detail line of each step of its plan, such as "SEARCH
    // login USING INTEGER PRIMARY KEY (rowid=?)" or "SCAN room". Any thread; nullptr
    // removes it. Costs nothing while unset.
    using QueryPlanObserver = std::function<void(std::string_view sql, const std::vector<std::string>& plan)>;
    static void setQueryPlanObserver(QueryPlanObserver observer);

    // Attaches to the file's connection; false (logged) when the file cannot be opened.
    bool open();
    void close();
    bool isOpen() const { return m_open; }
    // A write transaction around a batch of writes, holding the connection for this thread;
    // failures are logged. Batches of objects on one thread nest.
    void doBegin();
    void doCommit();

    // The shared connection while open, for a look behind the store's back (tests).
    sqlite3* db() const;
    const std::string& cDataBasePath() const { return m_cDataBasePath; }

    // ---- categories (room_class) ----
    // Replaces the category with the same id.
    void insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(int64_t roomClassId, Text title, Text iconUrl,
                                                                     int32_t classNumber, int32_t sortField);
    // Up to `count` categories by ascending sort position.
    std::vector<RoomClass> getRoomClassLimitCount(int32_t count);
    void deleteRoomClass();

    // ---- rooms (room) ----
    // Replaces the room with the same id.
    void insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
        int64_t roomId, Text title, Text iconUrl, int32_t memberCount, int32_t maxNumber, int64_t roomClassId,
        Text dxIp, Text wtIp, Text port);
    // Room lists come in ascending room id. Of the first `count` rows, a row without title,
    // icon address or port, or without both server addresses, is left out.
    std::vector<std::shared_ptr<Room>> getRoomListCount(int32_t count);
    std::vector<std::shared_ptr<Room>> getRoomLimitCountSetRowCount(int64_t roomClassId, int32_t count);
    // Zero or one room.
    std::vector<std::shared_ptr<Room>> getRoomByID(int32_t roomId);
    void deleteRoom();

    // ---- recent visits (recent_visit_room) ----
    // One row per room for all users together: the latest visitor and time replace the earlier.
    void insertRecentVisitRoomSetRoomIdSetVisitTime(int64_t uid, int64_t roomId, int32_t visitTime);
    // The user's visited rooms that are also cached in `room`, newest first, with visitTime.
    std::vector<std::shared_ptr<Room>> getRecentVisitRoomLimitCountSetRowCount(int64_t uid, int32_t count);
    void deleteRecentVisitRoomByRoomID(int64_t roomId);
    void deleteRecentVisitRoom();

    // ---- saved logins (login) and the profile table (user) ----
    // One saved login per user id; the password is stored as given.
    void insertLoginSetNameSetPassWordSetLoginTime(int64_t uid, Text userName, Text password, int32_t loginTime);
    // Newest login first; each carries uid, loginName and password.
    std::vector<BKUser> getLoginHistory();
    // The saved login with the latest time, or none.
    std::optional<BKUser> getLastLoginUser();
    // The latest time of a saved login (seconds since 1970), or none when no login is saved.
    std::optional<int32_t> getLastLoginTime();
    void deleteLoginByUID(int64_t uid);
    void
    insertUserSetLoginNameSetScreenNameSetBirthdaySetGenderSetProvinceSetCitySetStatusSetExpirationDateSetLevelSetFrogLevelSetExperienceValueSetUpgradeRequirementsValueSetPoint(
        int64_t uid, Text loginName, Text screenName, int64_t birthday, int32_t gender, Text province, Text city,
        Text status, Text expirationDate, int32_t level, int32_t frogLevel, int64_t experienceValue,
        int64_t upgradeRequirementsValue, int64_t point);
    std::optional<BKUser> getUserByUID(int64_t uid);
    void deleteUser();

    // ---- room search words (search_key_word) ----
    // Stores the word unless the user has it already.
    void insertKeyWordSetKeyWord(int64_t uid, std::string_view keyWord);
    // The user's latest `count` words, latest first.
    std::vector<std::string> getKeyWordListSetRowCount(int64_t uid, int32_t count);
    bool getKeyWordSetKeyWord(int64_t uid, std::string_view keyWord);
    void deleteSearchKeyWordByUid(int64_t uid);
    // Deletes every row whose id is at most `rowId`.
    void deleteSearchKeyWord(int32_t rowId);
    // The id of the first row past the newest `count` rows (so deleteSearchKeyWord() of it
    // keeps the newest `count`), or -1 when there are not more than `count` rows.
    int32_t getRowID(int32_t count);

    // ---- debate-title search words (brisko_title_search_key_word) ----
    void insertBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord);
    std::vector<std::string> getBriskoTitleKeyWordListSetRowCount(int64_t uid, int32_t count);
    bool getBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord);
    void deleteBriskoTitleSearchKeyWordByUid(int64_t uid);
    void deleteBriskoTitleSearchKeyWord(int32_t rowId);
    int32_t getBriskoTitleRowID(int32_t count);

    // ---- settings (set_attribute) ----
    void insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(int64_t uid, bool shake, bool sound,
                                                                                 bool receiveMsg, bool roomVideo,
                                                                                 bool roomVoice);
    // Always a record: the stored switches, or all on.
    SetAttribute getSetAttributeByUID(int64_t uid);
    void deleteSetAttributeByUID(int64_t uid);

    // ---- pushed and system messages (offmessage; uid -1 matches every user) ----
    // Replaces the message with the same id, which starts unread again; an absent title or
    // icon address is stored as the empty text.
    void insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
        int64_t uid, int64_t messageId, Text title, Text content, Text time, int32_t type, int32_t roomId, Text iconUrl,
        Text nickName);
    // The message types present, ascending.
    std::vector<int32_t> getMessageTypeListByUID(int64_t uid);
    int32_t getNotReadMessageCountByTypeSetType(int64_t uid, int32_t type);
    void updateMessageHasReadSetType(int64_t uid, int32_t type);
    // Highest message id first.
    std::vector<PushMessage> getMessageLimitCountByUidAndTypeSetTypeSetCount(int64_t uid, int32_t type, int32_t count);
    void deleteMessageByMessageID(int64_t messageId);
    // Only the rows of `uid` and of -1 with that id: another user's copy stays.
    void deleteMessageByMessageIDSetUid(int64_t messageId, int64_t uid);
    void deleteMessageByType(int32_t type);

    // ---- offline-chat conversations (offmessagelist; uid -1 matches every user) ----
    // Adds a row every time; an absent icon address is stored as the empty text.
    void insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
        int64_t uid, int64_t fromUid, int32_t fromSex, int32_t unreadCount, Text content, Text time, int32_t roomId,
        Text iconUrl, Text fromNickName);
    void updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(int64_t uid, int64_t fromUid, Text content,
                                                                        Text time, int32_t unreadCount, int32_t roomId);
    void updateOffListIconUidSetFromIdSetIconUrl(int64_t uid, int64_t fromUid, Text iconUrl);
    // Greatest time text first.
    std::vector<OffMsgListItem> getoffMsgListByUid(int64_t uid);
    // The user's conversation with `fromUid`: the one getoffMsgListByUid() lists first.
    std::optional<OffMsgListItem> getoffMsgListItemByUidFromUid(int64_t uid, int64_t fromUid);
    // The unread counts of the user's conversations added up.
    int64_t getUnreadCountByUid(int64_t uid);
    void deleteOffListUserByUidFromUidRoomId(int64_t uid, int64_t fromUid, int32_t roomId);
    void deleteAllOffListByUid(int64_t uid);
    void deleteAllOffListUserByUid(int64_t uid);

    // ---- offline-chat messages (chatmessage; uid -1 matches every user) ----
    // Adds a row every time; an absent icon address is stored as the empty text. The new
    // row's id; -1 when the write failed.
    int64_t
    insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
        int64_t uid, int64_t fromUid, int32_t isSelf, int32_t fromSex, int32_t toSex, Text content, Text time,
        int32_t roomId, Text iconUrl, Text fromNickName, Text toNickName);
    // The send state of an own message lives in its fromsexid column.
    void updateChatMessageSendStateByUIdAndFromIdAndDateSetFromSex(int64_t uid, int64_t fromUid, Text time,
                                                                   int32_t value);
    // The send state of one row, by its id.
    void updateChatMessageSendStateByIdUserIdSetFromSex(int64_t rowId, int64_t uid, int32_t value);
    // Oldest first, each with fromId set to the buddy id.
    std::vector<BriskoChatMessage> getChatMessageListByUidFromUid(int64_t uid, int64_t fromUid);
    void deleteMessageByIDUserId(int64_t rowId, int64_t uid);
    void deleteAllMessageByUID(int64_t uid);
    void deleteAllMessageByUIDBuddyUId(int64_t uid, int64_t buddyUid);

    // ---- offline-message registration (offmsgregister) ----
    void insertOffMsgRegisterIsRegisterIsSetting(int64_t uid, int32_t isRegister, int32_t isSetting);
    // The latest value; 1 when the user has no row.
    int32_t getIsRegisterByUid(int64_t uid);
    // The latest value; 0 when the user has no row.
    int32_t getIsSettingByUid(int64_t uid);
    void deleteOffMsgRegister(int64_t uid);

    // ---- debate marks (votelist, sharelist, localnotilist, briskovoicelist) ----
    void insertBriskoVoteRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId, int32_t isVote);
    // The latest flag; 0 when there is none.
    int32_t getIsVoteRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId);
    void insertBriskoShareRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId, int32_t isVote);
    int32_t getIsShareRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId);
    void insertLocalNotiListByUidRoomIdTopicIdSegIndexNotiTag(int64_t uid, int32_t roomId, int32_t topicId,
                                                              int32_t segIndex, int32_t notiTag);
    // The latest tag; 0 when there is none.
    int32_t getNotiTagByUidRoomIdTopicId(int64_t uid, int32_t roomId, int32_t topicId);
    // Records that the user played this voice post.
    void insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(int64_t roomId, int64_t uid,
                                                                                int32_t topicId, int32_t voiceIndex,
                                                                                int64_t speakerId, Text url);
    // One record (only Id set) per matching row; empty when the post was never played.
    std::vector<BriskoChatMessage> getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(int64_t uid, int64_t roomId,
                                                                                       int32_t topicId,
                                                                                       int32_t voiceIndex,
                                                                                       int64_t speakerId, Text url);
    void deleteAllVoicesByUid(int64_t uid);
    void deleteVoicesByUidRoomidTopicId(int64_t uid, int64_t roomId, int32_t topicId);

    // ---- flags (set_hange_room, set_scratch_flag) ----
    void insertHangeRoomSetHangeStateSetRoomID(int32_t uid, int32_t state, int32_t roomId);
    void updateHangeRoomSetHangeStateSetRoomID(int64_t uid, int32_t state, int32_t roomId);
    void deleteHangeRoom(int64_t uid);
    // {"roomid": text, "hangeState": text} of the latest row; empty when there is none.
    std::map<std::string, std::string> getHangeType(int64_t uid);
    void insertScratchFlagSetScratchState(int32_t cellId, int32_t state);
    void updateScratchStateSetState(int32_t cellId, int32_t state);
    // The latest state; 2 when the cell has none.
    int32_t getScratchType(int32_t cellId);
    void deleteScratchId(int32_t cellId);
    void deleteAllScratchId(int32_t state);

private:
    StoreConnection* conn() const { return m_open ? m_connection.get() : nullptr; }
    // After a statement failed because the file is damaged: the connection repairs the file.
    // Once per object; true when a sound file is open again.
    bool repairAfterDamage();
    // Runs one write; a write that fails for damage repairs the file and runs once more. With
    // `rowId`, the id of the inserted row.
    template <class... Args>
    bool writeRow(int64_t* rowId, const char* sql, const Args&... args);
    template <class... Args>
    bool write(const char* sql, const Args&... args);
    // write() and its log line ("<operation> success!" or "... error, please checking...").
    template <class... Args>
    void runWrite(const char* sql, const char* operation, const Args&... args);

    std::shared_ptr<StoreConnection> m_connection;
    std::string m_cDataBasePath;
    bool m_open = false;
    bool m_repaired = false;
    std::vector<std::unique_lock<std::recursive_mutex>> m_batch;
};
