/*
 * Keeps rooms, categories, visits, logins, profiles, search words and settings in a local SQLite
 * file. An object must be opened before db() yields a handle; the connection behind it is looked
 * up by path and outlives close(). Writes can be grouped between doBegin() and doCommit(), which
 * hold the connection's lock for the calling thread, and close() rolls back what was not
 * committed. Reads run one statement and copy its rows into models by column position, so select
 * lists and readers must change together.
 */
#include "core/store/PDataBase.h"

#include "core/store/StoreConnection.h"
#include "core/store/StoreRepair.h"
#include "core/store/StoreStatement.h"

#include "core/models/Room.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <sqlite3.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;
using platform::log;
using platform::logf;
using namespace storesql;

namespace {

// The query plan observer (a debugging aid); storesql::planObserved spares the lock while none
// is set.
std::mutex g_planMutex;
// Held by shared_ptr so that reportPlan can copy it under the lock and go on using it after
// another thread has replaced or cleared it.
std::shared_ptr<PDataBase::QueryPlanObserver> g_planObserver;

}  // namespace

// The observer is called after the lock is released, so it may take its time or call
// setQueryPlanObserver itself without a deadlock.
void storesql::reportPlan(sqlite3* db, const char* sql) {
    std::shared_ptr<PDataBase::QueryPlanObserver> observer;
    {
        std::lock_guard lock(g_planMutex);
        observer = g_planObserver;
    }
    if (!observer) return;
    std::vector<std::string> plan;
    sqlite3_stmt* explain = nullptr;
    const std::string text = std::string("explain query plan ") + sql;
    // The parameters of the statement stay unbound, which a plan does not need. If the text cannot
    // be prepared, the observer is still called, with an empty plan.
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &explain, nullptr) == SQLITE_OK) {
        while (sqlite3_step(explain) == SQLITE_ROW) {
            // SQLite's plan rows are id, parent, an unused column and the readable detail, hence
            // index 3.
            const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
            plan.emplace_back(detail != nullptr ? detail : "");
        }
    }
    // Also reached when preparing failed; the pointer is then null, which sqlite3_finalize
    // accepts.
    sqlite3_finalize(explain);
    (*observer)(sql, plan);
}

namespace {

// roomOfRow reads these columns by position, and getRecentVisitRoomLimitCountSetRowCount repeats
// the same nine before its own tenth. The trailing space matters, because callers append "where"
// or "order by" directly.
constexpr const char* kRoomColumns =
    "select room_id, title, icon_url, member_count, max_number, room_class_id, room_dxip, room_wtip,room_port "
    "from room ";

// The room of a row of kRoomColumns' first nine columns; a NULL text is read as the empty text.
std::shared_ptr<Room> roomOfRow(const Statement& s) {
    auto room = std::make_shared<Room>();
    room->setRoomId(s.int64(0));
    room->setTitle(s.text(1));
    room->setIconUrl(s.text(2));
    room->setMemberCount(s.int64(3));
    room->setMaxNumber(s.int64(4));
    room->setRoomClassId(s.int32(5));
    room->setDxIp(s.text(6));
    room->setWtIp(s.text(7));
    room->setPort(s.text(8));
    return room;
}

// A room row, or nothing when it lacks title, icon address or port, or both server addresses.
std::shared_ptr<Room> readRoom(const Statement& s) {
    if (s.isNull(1) || s.isNull(2) || s.isNull(8) || (s.isNull(6) && s.isNull(7))) return nullptr;
    return roomOfRow(s);
}

// A saved login of the columns uid, user_name, password.
BKUser readLogin(const Statement& s) {
    BKUser user;
    user.uid = s.int64(0);
    user.loginName = s.text(1);
    user.password = s.text(2);
    return user;
}

// Incomplete rows are skipped after SQL has applied its limit, so a caller can get fewer rooms
// than it asked for: with a limit of 10 and two rows without a title, eight come back.
std::vector<std::shared_ptr<Room>> readRooms(Statement& s) {
    std::vector<std::shared_ptr<Room>> rooms;
    while (s.step()) {
        if (auto room = readRoom(s)) rooms.push_back(std::move(room));
    }
    return rooms;
}

}  // namespace

// The outcome line of a write.
void storesql::logWrite(const char* operation, bool done) {
    if (done) {
        logf("{} success!", operation);
    } else {
        logf("{} error, please checking...", operation);
    }
}

// An empty function clears the observer. The flag is set last, under the lock; a statement that
// still sees the old flag after a clear is caught by the null check in reportPlan.
void PDataBase::setQueryPlanObserver(QueryPlanObserver observer) {
    std::lock_guard lock(g_planMutex);
    g_planObserver = observer ? std::make_shared<QueryPlanObserver>(std::move(observer)) : nullptr;
    planObserved.store(g_planObserver != nullptr, std::memory_order_release);
}

// The folders are made when a connection opens the file, not on every use of the store.
fs::path PDataBase::databasePath() { return platform::paths::cachesPath() / kFolder / kFileName; }

// Never lets a standard exception out. If the path itself could not be found, m_cDataBasePath
// stays empty and open() has nothing to look up; if only the connection failed, open() tries again
// with the stored path.
PDataBase::PDataBase() {
    try {
        m_cDataBasePath = databasePath().string();
        m_connection = StoreConnection::of(m_cDataBasePath);
    } catch (const std::exception&) {
        log("init database error!");
    }
}

void PDataBase::checkFilesAgain() { StoreConnection::checkFilesAgain(); }

void PDataBase::closeConnections() { StoreConnection::closeAll(); }

// Tries at most once per object, since the flag is set before the outcome is known. doBegin calls
// this while holding the same connection's mutex on the same thread, so that mutex must be
// recursive.
bool PDataBase::repairAfterDamage() {
    if (m_repaired || !m_connection) return false;
    m_repaired = true;
    std::lock_guard lock(m_connection->mutex());
    return m_connection->repair(StoreConnection::errorText(m_connection->handle()));
}

PDataBase::~PDataBase() { close(); }

// m_open is set only after open() has seen a usable handle, so m_connection is not null when it is
// used here.
sqlite3* PDataBase::db() const { return m_open ? m_connection->handle() : nullptr; }

// Returns at once when already open, so a replaced file is picked up only by the first open()
// after a close(). On failure the object stays closed and the call can be repeated.
bool PDataBase::open() {
    if (m_open) return true;
    // The file may have been replaced since this object was made.
    if (!m_cDataBasePath.empty()) m_connection = StoreConnection::of(m_cDataBasePath);
    bool usable = false;
    if (m_connection) {
        std::lock_guard lock(m_connection->mutex());
        usable = m_connection->handle() != nullptr;
    }
    if (!usable) {
        log("failed to open database, please check...");
        return false;
    }
    m_open = true;
    log("open database ok...");
    return true;
}

// Ends this object's use of the connection but does not close the connection; closeConnections()
// does that. With a batch still open it must run on the thread that called doBegin(), because the
// mutex has to be released by its owner.
void PDataBase::close() {
    if (!m_open) return;
    log("close database...");
    // A batch never committed is rolled back, as closing a connection would.
    while (!m_batch.empty()) {
        // The rollback comes before the pop, as popping releases the lock and would let another
        // thread write into the unfinished batch. Two unmatched doBegin() calls give two rounds
        // here.
        m_connection->commit(true);
        m_batch.pop_back();
    }
    m_open = false;
}

// Each successful call puts one more lock on m_batch, so calls can nest on one thread and each
// needs its own doCommit(). After a failure nothing is stacked and the lock is released on return;
// writes that follow then run outside a batch of this call.
void PDataBase::doBegin() {
    StoreConnection* c = conn();
    if (c == nullptr) {
        log("sqlite3_exec BEGIN_SQL error...no connection");
        return;
    }
    // The batch holds the connection for this thread until doCommit().
    std::unique_lock lock(c->mutex());
    // At most two tries. An error that is not damage, such as a busy file, ends it after the
    // first; damage leads to a second try only if the repair succeeded, and a failure there is
    // final.
    for (int attempt = 0;; ++attempt) {
        const int rc = c->begin();
        if (rc == SQLITE_OK) {
            // Moving the lock into m_batch keeps the mutex held after this method returns, which
            // shuts other threads out until the batch ends.
            m_batch.push_back(std::move(lock));
            return;
        }
        logf("sqlite3_exec BEGIN_SQL error...{}", StoreConnection::errorText(c->handle()));
        // A batch on a damaged file would lose every row: the file is repaired first (once).
        if (attempt > 0 || !StoreRepair::isDamage(rc) || !repairAfterDamage()) return;
    }
}

void PDataBase::doCommit() {
    StoreConnection* c = conn();
    if (c == nullptr || m_batch.empty()) {
        logf("sqlite3_exec COMMIT_SQL error...{}",
             c == nullptr ? "no connection" : "cannot commit - no transaction is active");
        return;
    }
    // A failed commit is only logged. The lock is dropped either way, so that other threads are
    // not shut out for good.
    if (c->commit() != SQLITE_OK) logf("sqlite3_exec COMMIT_SQL error...{}", StoreConnection::errorText(c->handle()));
    m_batch.pop_back();
}

// ---- categories ----

void PDataBase::insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(int64_t roomClassId, Text title,
                                                                            Text iconUrl, int32_t classNumber,
                                                                            int32_t sortField) {
    // The category number is bound twice, for id and room_class_id. An existing row is replaced as
    // a whole, so each call must bring all the values.
    if (!write("insert or replace into room_class(id, room_class_id, title, icon_url, class_number, sort_field) "
               "values (?, ?, ?, ?, ?, ?);",
               roomClassId, roomClassId, title, iconUrl, classNumber, sortField))
        log("insertRoomClass error, please checking...");
}

// Lowest sort_field first, ties by id: ids 5, 9 and 7 with sort fields 2, 1 and 1 come back as 7,
// 9, 5. SQLite reads a negative limit as no limit.
std::vector<RoomClass> PDataBase::getRoomClassLimitCount(int32_t count) {
    Statement s(conn(),
                "select room_class_id, title, icon_url, class_number from room_class "
                "order by sort_field asc, id asc limit ? ;",
                count);
    return readAll(s, [](const Statement& row) {
        RoomClass c;
        c.roomClassId = row.int64(0);
        c.title = row.text(1);
        c.iconUrl = row.text(2);
        c.classNumber = row.int32(3);
        return c;
    });
}

void PDataBase::deleteRoomClass() { runWrite("delete from room_class;", "deleteRoomClass"); }

// ---- rooms ----

void PDataBase::insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
    int64_t roomId, Text title, Text iconUrl, int32_t memberCount, int32_t maxNumber, int64_t roomClassId, Text dxIp,
    Text wtIp, Text port) {
    // The room number goes into both id and room_id, which getRoomByID and the ordering by id rely
    // on. A room saved with a NULL title, icon address or port is stored, but readRoom leaves it
    // out of the room lists.
    if (!write("insert or replace into room(id, room_id, title, icon_url, member_count, max_number, room_class_id, "
               "room_dxip,room_wtip, room_port) values (?, ?, ?, ?, ?, ?, ?, ?, ?,?);",
               roomId, roomId, title, iconUrl, memberCount, maxNumber, roomClassId, dxIp, wtIp, port))
        log("insertRoom error, please checking...");
}

std::vector<std::shared_ptr<Room>> PDataBase::getRoomListCount(int32_t count) {
    // The joined text is a temporary that is gone after this line, so Statement must be done with
    // it when its constructor returns; the values are bound afterwards.
    Statement s(conn(), (std::string(kRoomColumns) + "order by id limit ? ;").c_str());
    s.bind(count);
    return readRooms(s);
}

// The rooms of one category by ascending room number, since id holds that number. The binding
// order must follow the question marks: category first, then limit.
std::vector<std::shared_ptr<Room>> PDataBase::getRoomLimitCountSetRowCount(int64_t roomClassId, int32_t count) {
    Statement s(conn(), (std::string(kRoomColumns) + "where room_class_id = ? order by id limit ? ;").c_str());
    s.bind(roomClassId).bind(count);
    return readRooms(s);
}

// Gives a list like the other room readers. It is empty both for an unknown room and for one that
// readRoom finds incomplete.
std::vector<std::shared_ptr<Room>> PDataBase::getRoomByID(int32_t roomId) {
    // room_id equals the row key.
    Statement s(conn(), (std::string(kRoomColumns) + "where id = ? and room_id = ? ;").c_str());
    s.bind(roomId).bind(roomId);
    return readRooms(s);
}

void PDataBase::deleteRoom() { runWrite("delete from room;", "deleteRoom"); }

// ---- recent visits ----

void PDataBase::insertRecentVisitRoomSetRoomIdSetVisitTime(int64_t uid, int64_t roomId, int32_t visitTime) {
    runWrite("insert or replace into recent_visit_room(id, uid, room_id, visit_time) values (?, ?, ?, ?);",
             "insertRecentVisitRoom", roomId, uid, roomId, visitTime);
}

// Newest visit first. The join drops a visit whose room is not in the room table, so after
// deleteRoom() the list is empty until rooms are inserted again, although the visits are still
// stored.
std::vector<std::shared_ptr<Room>> PDataBase::getRecentVisitRoomLimitCountSetRowCount(int64_t uid, int32_t count) {
    Statement s(conn(),
                "select r.room_id, r.title, r.icon_url, r.member_count, r.max_number, r.room_class_id, r.room_dxip, "
                "r.room_wtip, r.room_port, rvr.visit_time from room r, recent_visit_room rvr "
                "where r.room_id = rvr.room_id and rvr.uid = ? order by rvr.visit_time desc limit ? ;",
                uid, count);
    // The category, recent-visit and login readers take a NULL text as the empty text.
    return readAll(s, [](const Statement& row) {
        auto room = roomOfRow(row);
        // Column 9 is visit_time, the one after the nine that roomOfRow reads.
        room->setVisitTime(row.int32(9));
        return room;
    });
}

// Takes no user number, so it removes the room from the visits of whichever user is stored with
// it.
void PDataBase::deleteRecentVisitRoomByRoomID(int64_t roomId) {
    runWrite("delete from recent_visit_room where room_id = ? ;", "deleteRecentVisitRoomByRoomID", roomId);
}

void PDataBase::deleteRecentVisitRoom() { runWrite("delete from recent_visit_room;", "deleteRecentVisitRoom"); }

// ---- saved logins and profiles ----

void PDataBase::insertLoginSetNameSetPassWordSetLoginTime(int64_t uid, Text userName, Text password,
                                                          int32_t loginTime) {
    // login_time decides the order of getLoginHistory() and which row getLastLoginUser() picks, so
    // a repeated login has to be saved again with its new time.
    runWrite("insert or replace into login(id, uid, user_name, password, login_time) values (?, ?, ?, ?, ?);",
             "insertLogin", uid, uid, userName, password, loginTime);
}

std::vector<BKUser> PDataBase::getLoginHistory() {
    Statement s(conn(), "select uid, user_name, password from login order by login_time desc;");
    return readAll(s, readLogin);
}

// Fills only the number, name and password of the user; the other fields keep their defaults and
// come from getUserByUID(). Nothing is returned when no login is saved.
std::optional<BKUser> PDataBase::getLastLoginUser() {
    Statement s(conn(), "select uid, user_name, password from login order by login_time desc limit 1;");
    if (!s.step()) return std::nullopt;
    BKUser user = readLogin(s);
    logf("user.uid = {}", user.uid);
    logf("tuid = {}", user.uid);
    return user;
}

std::optional<int32_t> PDataBase::getLastLoginTime() {
    Statement s(conn(), "select max(login_time) from login;");
    // max() over an empty table still yields one row, holding NULL. The null check therefore tells
    // "no login saved" apart from a stored time of 0.
    if (!s.step() || s.isNull(0)) return std::nullopt;
    return s.int32(0);
}

void PDataBase::deleteLoginByUID(int64_t uid) {
    runWrite("delete from login where uid = ? ;", "deleteLoginByUID", uid);
}

void PDataBase::
    insertUserSetLoginNameSetScreenNameSetBirthdaySetGenderSetProvinceSetCitySetStatusSetExpirationDateSetLevelSetFrogLevelSetExperienceValueSetUpgradeRequirementsValueSetPoint(
        int64_t uid, Text loginName, Text screenName, int64_t birthday, int32_t gender, Text province, Text city,
        Text status, Text expirationDate, int32_t level, int32_t frogLevel, int64_t experienceValue,
        int64_t upgradeRequirementsValue, int64_t point) {
    // Fifteen columns, with the user number bound for both id and uid. The whole row is replaced,
    // so a caller that wants to change one field must pass the others again.
    runWrite(
        "insert or replace into user(id, uid, login_name, screen_name, birthday, gender, province, city, "
        "status, expiration_date, level, frog_level, experience_value, upgrade_requirements_value, point) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        "insertUser", uid, uid, loginName, screenName, birthday, gender, province, city, status, expirationDate, level,
        frogLevel, experienceValue, upgradeRequirementsValue, point);
}

// Reads the profile saved by the insert above; the indexes follow the select list, not the table.
// The password is not part of this table, so that field stays at its default.
std::optional<BKUser> PDataBase::getUserByUID(int64_t uid) {
    Statement s(conn(),
                "select uid, login_name, screen_name, birthday, gender, province, city, status, expiration_date, "
                "level, frog_level, experience_value, upgrade_requirements_value, point from user where uid = ? ;",
                uid);
    if (!s.step()) return std::nullopt;
    BKUser user;
    user.uid = s.int64(0);
    user.loginName = s.text(1);
    user.screenName = s.text(2);
    user.birthday = s.int64(3);
    user.gender = s.int32(4);
    user.province = s.text(5);
    user.city = s.text(6);
    user.status = s.text(7);
    user.vipExpirationDate = s.text(8);
    user._level = s.int32(9);
    user.frogLevel = s.int32(10);
    user.experienceValue = s.int64(11);
    user.upgradeRequirementsValue = s.int64(12);
    user.point = s.int64(13);
    return user;
}

void PDataBase::deleteUser() { runWrite("delete from user;", "deleteUser"); }

// ---- search words ----

namespace {

// The statements for one table of search words. A table name cannot be bound as a parameter, so
// each table has its own texts and the helpers below serve both. The question marks must therefore
// stand in the same order in both sets, for example uid before word in insert and find.
struct KeyWordTable {
    const char* insert;
    const char* list;
    const char* find;
    const char* deleteByUid;
    const char* deleteUpTo;
    const char* rowId;
};

// The inserts give no id, so SQLite assigns it; the list and trimming statements rely on later
// words having higher ids.
constexpr KeyWordTable kRoomWords = {
    "insert or replace into search_key_word(uid, key_word) values (?, ?);",
    "select key_word from search_key_word where uid = ? order by id desc limit ? ;",
    "select key_word from search_key_word where uid = ? and key_word = ? ;",
    "delete from search_key_word where uid = ? ;",
    "delete from search_key_word where id <= ? ;",
    "select id from search_key_word order by id desc limit 1 offset ? ;",
};

// Differs from kRoomWords only in the table name; a change to one set belongs in the other too.
constexpr KeyWordTable kTitleWords = {
    "insert or replace into brisko_title_search_key_word(uid, key_word) values (?, ?);",
    "select key_word from brisko_title_search_key_word where uid = ? order by id desc limit ? ;",
    "select key_word from brisko_title_search_key_word where uid = ? and key_word = ? ;",
    "delete from brisko_title_search_key_word where uid = ? ;",
    "delete from brisko_title_search_key_word where id <= ? ;",
    "select id from brisko_title_search_key_word order by id desc limit 1 offset ? ;",
};

// Matches the word of this user alone; the same word saved by another user does not count.
bool hasKeyWord(StoreConnection* db, const KeyWordTable& t, int64_t uid, std::string_view word) {
    Statement s(db, t.find, uid, PDataBase::Text(word));
    return s.step();
}

// Whether the word is new for the user (logged when it is not).
bool keyWordIsNew(StoreConnection* db, const KeyWordTable& t, int64_t uid, std::string_view word) {
    if (!hasKeyWord(db, t, uid, word)) return true;
    log("keyword is exists, so don't insert!");
    return false;
}

// Highest id first, which puts the latest added words at the front.
std::vector<std::string> keyWordList(StoreConnection* db, const KeyWordTable& t, int64_t uid, int32_t count) {
    Statement s(db, t.list, uid, count);
    return readAll(s, [](const Statement& row) { return row.text(0); });
}

// Finds where to cut a list down to its newest rows: it skips the count highest ids and returns
// the next one. With ids 1 to 12 and a count of 10, ids 12 to 3 are skipped and 2 is returned;
// deleting up to 2 leaves ten words. With ten rows or fewer the result is -1. Rows of all users
// are counted together.
int32_t rowIdAfter(StoreConnection* db, const KeyWordTable& t, int32_t count) {
    return firstInt(db, t.rowId, -1, count);
}

}  // namespace

// A word the user already has is not written again, so it keeps its old id and its place in the
// list instead of moving to the front.
void PDataBase::insertKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    if (keyWordIsNew(conn(), kRoomWords, uid, keyWord))
        runWrite(kRoomWords.insert, "insertKeyWord", uid, Text(keyWord));
}
std::vector<std::string> PDataBase::getKeyWordListSetRowCount(int64_t uid, int32_t count) {
    return keyWordList(conn(), kRoomWords, uid, count);
}
bool PDataBase::getKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    return hasKeyWord(conn(), kRoomWords, uid, keyWord);
}
void PDataBase::deleteSearchKeyWordByUid(int64_t uid) {
    runWrite(kRoomWords.deleteByUid, "deleteSearchKeyWordByUid", uid);
}
// Deletes every row up to and including rowId, for all users, not just that one row. It takes the
// result of getRowID(); -1 matches nothing as long as ids are positive.
void PDataBase::deleteSearchKeyWord(int32_t rowId) { runWrite(kRoomWords.deleteUpTo, "deleteSearchKeyWord", rowId); }
int32_t PDataBase::getRowID(int32_t count) { return rowIdAfter(conn(), kRoomWords, count); }

void PDataBase::insertBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    if (keyWordIsNew(conn(), kTitleWords, uid, keyWord))
        runWrite(kTitleWords.insert, "insertKeyWord", uid, Text(keyWord));
}
std::vector<std::string> PDataBase::getBriskoTitleKeyWordListSetRowCount(int64_t uid, int32_t count) {
    return keyWordList(conn(), kTitleWords, uid, count);
}
bool PDataBase::getBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    return hasKeyWord(conn(), kTitleWords, uid, keyWord);
}
void PDataBase::deleteBriskoTitleSearchKeyWordByUid(int64_t uid) {
    runWrite(kTitleWords.deleteByUid, "deleteBriskoTitleSearchKeyWordByUid", uid);
}
// Trims the title words in the same way, with the id from getBriskoTitleRowID(). An id from
// getRowID() belongs to the other table and would cut at the wrong place.
void PDataBase::deleteBriskoTitleSearchKeyWord(int32_t rowId) {
    runWrite(kTitleWords.deleteUpTo, "deleteBriskoTitleSearchKeyWord", rowId);
}
int32_t PDataBase::getBriskoTitleRowID(int32_t count) { return rowIdAfter(conn(), kTitleWords, count); }

// ---- settings ----

void PDataBase::insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(int64_t uid, bool shake,
                                                                                        bool sound, bool receiveMsg,
                                                                                        bool roomVideo,
                                                                                        bool roomVoice) {
    // The switches are stored as 0 or 1, the form getSetAttributeByUID() reads back. All five are
    // replaced together.
    runWrite(
        "insert or replace into set_attribute (id, uid, msg_shake, msg_sound, receive_msg, room_video, "
        "room_voice) values (?, ?, ?, ?, ?, ?, ?);",
        "insertSetAttribute", uid, uid, int32_t{shake}, int32_t{sound}, int32_t{receiveMsg}, int32_t{roomVideo},
        int32_t{roomVoice});
}

// A user without a saved row gets the defaults of SetAttribute, so the caller cannot tell them
// from saved settings. In a saved row a value above 0 means on; 0 and negative values mean off.
SetAttribute PDataBase::getSetAttributeByUID(int64_t uid) {
    Statement s(conn(),
                "select msg_shake, msg_sound, receive_msg, room_video, room_voice from set_attribute "
                "where uid = ? order by id limit 1;",
                uid);
    SetAttribute a;
    if (s.step()) {
        a.msgShake = s.int64(0) > 0;
        a.msgSound = s.int64(1) > 0;
        a.receiveMsg = s.int64(2) > 0;
        a.roomVideo = s.int64(3) > 0;
        a.roomVoice = s.int64(4) > 0;
    }
    return a;
}

// Puts the user back to the defaults, as getSetAttributeByUID() then finds no row.
void PDataBase::deleteSetAttributeByUID(int64_t uid) {
    runWrite("delete from set_attribute where uid = ? ;", "deleteSetAttributeByUID", uid);
}
