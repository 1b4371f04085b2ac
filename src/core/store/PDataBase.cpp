#include "core/store/PDataBase.h"

#include "core/store/StoreConnection.h"
#include "core/store/StoreRepair.h"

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

namespace {

// The query plan observer (a debugging aid); the flag spares the lock while none is set.
std::atomic<bool> g_planObserved{false};
std::mutex g_planMutex;
std::shared_ptr<PDataBase::QueryPlanObserver> g_planObserver;

// Explains `sql` on `db` and hands the plan's detail lines to the observer, if one is set.
void reportPlan(sqlite3* db, const char* sql) {
    std::shared_ptr<PDataBase::QueryPlanObserver> observer;
    {
        std::lock_guard lock(g_planMutex);
        observer = g_planObserver;
    }
    if (!observer) return;
    std::vector<std::string> plan;
    sqlite3_stmt* explain = nullptr;
    const std::string text = std::string("explain query plan ") + sql;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &explain, nullptr) == SQLITE_OK) {
        while (sqlite3_step(explain) == SQLITE_ROW) {
            const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
            plan.emplace_back(detail != nullptr ? detail : "");
        }
    }
    sqlite3_finalize(explain);
    (*observer)(sql, plan);
}

// One use of a kept statement of the shared connection, holding the connection's lock:
// bind by position (from 1), step, and hand the statement back.
class Statement {
public:
    Statement(StoreConnection* connection, const char* sql) : m_connection(connection) {
        if (connection == nullptr) return;
        m_lock = std::unique_lock(connection->mutex());
        m_stmt = connection->acquire(sql);
        if (m_stmt != nullptr && g_planObserved.load(std::memory_order_acquire)) reportPlan(connection->handle(), sql);
    }
    // Binds `args` in order (std::nullopt binds NULL).
    template <class... Args>
    Statement(StoreConnection* connection, const char* sql, const Args&... args) : Statement(connection, sql) {
        (bind(args), ...);
    }
    ~Statement() {
        if (m_stmt != nullptr) m_connection->release(m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }

    Statement& bind(int64_t value) {
        if (m_stmt != nullptr) sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    Statement& bind(int32_t value) { return bind(static_cast<int64_t>(value)); }
    Statement& bind(PDataBase::Text text) {
        if (m_stmt == nullptr) return *this;
        ++m_index;
        if (text) {
            // An empty view may have no data pointer, which SQLite would store as NULL.
            const char* data = text->data() != nullptr ? text->data() : "";
            sqlite3_bind_text(m_stmt, m_index, data, static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(m_stmt, m_index);
        }
        return *this;
    }

    // For reads: true while a row is there.
    bool step() { return m_stmt != nullptr && sqlite3_step(m_stmt) == SQLITE_ROW; }
    // For writes: true when the statement ran to its end.
    bool run() {
        if (m_stmt == nullptr) return false;
        m_result = sqlite3_step(m_stmt);
        return m_result == SQLITE_DONE;
    }
    // Whether the statement failed (to prepare or to run) because the file is damaged.
    bool failedForDamage() const {
        sqlite3* db = m_connection != nullptr ? m_connection->handle() : nullptr;
        const int code = m_stmt != nullptr ? m_result : (db != nullptr ? sqlite3_errcode(db) : SQLITE_OK);
        return StoreRepair::isDamage(code);
    }
    // The row id of the row the statement inserted (read under the connection's lock).
    int64_t insertedRowId() const { return sqlite3_last_insert_rowid(m_connection->handle()); }

    int64_t int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    int32_t int32(int column) const { return sqlite3_column_int(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        if (p == nullptr) return {};
        return std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
    }
    std::optional<std::string> optText(int column) const {
        if (isNull(column)) return std::nullopt;
        return text(column);
    }

private:
    StoreConnection* m_connection = nullptr;
    std::unique_lock<std::recursive_mutex> m_lock;
    sqlite3_stmt* m_stmt = nullptr;
    int m_index = 0;
    int m_result = SQLITE_OK;
};

// The outcome line of a write.
void logWrite(const char* operation, bool done) {
    if (done) {
        logf("{} success!", operation);
    } else {
        logf("{} error, please checking...", operation);
    }
}

// The first column of the first row as a number, or `fallback` when there is no row.
template <class... Args>
int32_t firstInt(StoreConnection* db, const char* sql, int32_t fallback, const Args&... args) {
    Statement s(db, sql, args...);
    return s.step() ? s.int32(0) : fallback;
}

// Every row, each turned into a record by `read`.
template <class Read>
auto readAll(Statement& s, Read read) {
    std::vector<decltype(read(s))> rows;
    while (s.step()) rows.push_back(read(s));
    return rows;
}

PDataBase::Text orEmpty(PDataBase::Text text) { return text ? text : PDataBase::Text(std::string_view()); }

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

std::vector<std::shared_ptr<Room>> readRooms(Statement& s) {
    std::vector<std::shared_ptr<Room>> rooms;
    while (s.step()) {
        if (auto room = readRoom(s)) rooms.push_back(std::move(room));
    }
    return rooms;
}

}  // namespace

void PDataBase::setQueryPlanObserver(QueryPlanObserver observer) {
    std::lock_guard lock(g_planMutex);
    g_planObserver = observer ? std::make_shared<QueryPlanObserver>(std::move(observer)) : nullptr;
    g_planObserved.store(g_planObserver != nullptr, std::memory_order_release);
}

// A write of its own: binds `args` and runs. A write that fails because the file is damaged
// has the file repaired (once per object) and runs again.
template <class... Args>
bool PDataBase::writeRow(int64_t* rowId, const char* sql, const Args&... args) {
    for (int attempt = 0;; ++attempt) {
        bool damaged = false;
        {
            Statement s(conn(), sql, args...);
            if (s.run()) {
                if (rowId != nullptr) *rowId = s.insertedRowId();
                return true;
            }
            damaged = s.failedForDamage();
        }
        if (attempt > 0 || !damaged || !repairAfterDamage()) return false;
    }
}

template <class... Args>
bool PDataBase::write(const char* sql, const Args&... args) {
    return writeRow(nullptr, sql, args...);
}

template <class... Args>
void PDataBase::runWrite(const char* sql, const char* operation, const Args&... args) {
    logWrite(operation, write(sql, args...));
}

fs::path PDataBase::databasePath() { return platform::paths::caches() / kFolder / kFileName; }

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

bool PDataBase::repairAfterDamage() {
    if (m_repaired || !m_connection) return false;
    m_repaired = true;
    std::lock_guard lock(m_connection->mutex());
    return m_connection->repair(StoreConnection::errorText(m_connection->handle()));
}

PDataBase::~PDataBase() { close(); }

sqlite3* PDataBase::db() const { return m_open ? m_connection->handle() : nullptr; }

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

void PDataBase::close() {
    if (!m_open) return;
    log("close database...");
    // A batch never committed is rolled back, as closing a connection would.
    while (!m_batch.empty()) {
        m_connection->commit(true);
        m_batch.pop_back();
    }
    m_open = false;
}

void PDataBase::doBegin() {
    StoreConnection* c = conn();
    if (c == nullptr) {
        log("sqlite3_exec BEGIN_SQL error...no connection");
        return;
    }
    // The batch holds the connection for this thread until doCommit().
    std::unique_lock lock(c->mutex());
    for (int attempt = 0;; ++attempt) {
        const int rc = c->begin();
        if (rc == SQLITE_OK) {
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
    if (c->commit() != SQLITE_OK) logf("sqlite3_exec COMMIT_SQL error...{}", StoreConnection::errorText(c->handle()));
    m_batch.pop_back();
}

// ---- categories ----

void PDataBase::insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(int64_t roomClassId, Text title,
                                                                            Text iconUrl, int32_t classNumber,
                                                                            int32_t sortField) {
    if (!write("insert or replace into room_class(id, room_class_id, title, icon_url, class_number, sort_field) "
               "values (?, ?, ?, ?, ?, ?);",
               roomClassId, roomClassId, title, iconUrl, classNumber, sortField))
        log("insertRoomClass error, please checking...");
}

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
    if (!write("insert or replace into room(id, room_id, title, icon_url, member_count, max_number, room_class_id, "
               "room_dxip,room_wtip, room_port) values (?, ?, ?, ?, ?, ?, ?, ?, ?,?);",
               roomId, roomId, title, iconUrl, memberCount, maxNumber, roomClassId, dxIp, wtIp, port))
        log("insertRoom error, please checking...");
}

std::vector<std::shared_ptr<Room>> PDataBase::getRoomListCount(int32_t count) {
    Statement s(conn(), (std::string(kRoomColumns) + "order by id limit ? ;").c_str());
    s.bind(count);
    return readRooms(s);
}

std::vector<std::shared_ptr<Room>> PDataBase::getRoomLimitCountSetRowCount(int64_t roomClassId, int32_t count) {
    Statement s(conn(), (std::string(kRoomColumns) + "where room_class_id = ? order by id limit ? ;").c_str());
    s.bind(roomClassId).bind(count);
    return readRooms(s);
}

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

std::vector<std::shared_ptr<Room>> PDataBase::getRecentVisitRoomLimitCountSetRowCount(int64_t uid, int32_t count) {
    Statement s(conn(),
                "select r.room_id, r.title, r.icon_url, r.member_count, r.max_number, r.room_class_id, r.room_dxip, "
                "r.room_wtip, r.room_port, rvr.visit_time from room r, recent_visit_room rvr "
                "where r.room_id = rvr.room_id and rvr.uid = ? order by rvr.visit_time desc limit ? ;",
                uid, count);
    // The category, recent-visit and login readers take a NULL text as the empty text.
    return readAll(s, [](const Statement& row) {
        auto room = roomOfRow(row);
        room->setVisitTime(row.int32(9));
        return room;
    });
}

void PDataBase::deleteRecentVisitRoomByRoomID(int64_t roomId) {
    runWrite("delete from recent_visit_room where room_id = ? ;", "deleteRecentVisitRoomByRoomID", roomId);
}

void PDataBase::deleteRecentVisitRoom() { runWrite("delete from recent_visit_room;", "deleteRecentVisitRoom"); }

// ---- saved logins and profiles ----

void PDataBase::insertLoginSetNameSetPassWordSetLoginTime(int64_t uid, Text userName, Text password,
                                                          int32_t loginTime) {
    runWrite("insert or replace into login(id, uid, user_name, password, login_time) values (?, ?, ?, ?, ?);",
             "insertLogin", uid, uid, userName, password, loginTime);
}

std::vector<BKUser> PDataBase::getLoginHistory() {
    Statement s(conn(), "select uid, user_name, password from login order by login_time desc;");
    return readAll(s, readLogin);
}

std::optional<BKUser> PDataBase::getLastLoginUser() {
    Statement s(conn(), "select uid, user_name, password from login order by login_time desc limit 1;");
    if (!s.step()) return std::nullopt;
    BKUser user = readLogin(s);
    logf("user.uid = {}", user.uid);
    logf("tuid = {}", user.uid);
    return user;
}

void PDataBase::deleteLoginByUID(int64_t uid) {
    runWrite("delete from login where uid = ? ;", "deleteLoginByUID", uid);
}

void PDataBase::
    insertUserSetLoginNameSetScreenNameSetBirthdaySetGenderSetProvinceSetCitySetStatusSetExpirationDateSetLevelSetFrogLevelSetExperienceValueSetUpgradeRequirementsValueSetPoint(
        int64_t uid, Text loginName, Text screenName, int64_t birthday, int32_t gender, Text province, Text city,
        Text status, Text expirationDate, int32_t level, int32_t frogLevel, int64_t experienceValue,
        int64_t upgradeRequirementsValue, int64_t point) {
    runWrite(
        "insert or replace into user(id, uid, login_name, screen_name, birthday, gender, province, city, "
        "status, expiration_date, level, frog_level, experience_value, upgrade_requirements_value, point) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        "insertUser", uid, uid, loginName, screenName, birthday, gender, province, city, status, expirationDate, level,
        frogLevel, experienceValue, upgradeRequirementsValue, point);
}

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

struct KeyWordTable {
    const char* insert;
    const char* list;
    const char* find;
    const char* deleteByUid;
    const char* deleteUpTo;
    const char* rowId;
};

constexpr KeyWordTable kRoomWords = {
    "insert or replace into search_key_word(uid, key_word) values (?, ?);",
    "select key_word from search_key_word where uid = ? order by id desc limit ? ;",
    "select key_word from search_key_word where uid = ? and key_word = ? ;",
    "delete from search_key_word where uid = ? ;",
    "delete from search_key_word where id <= ? ;",
    "select id from search_key_word order by id desc limit 1 offset ? ;",
};

constexpr KeyWordTable kTitleWords = {
    "insert or replace into brisko_title_search_key_word(uid, key_word) values (?, ?);",
    "select key_word from brisko_title_search_key_word where uid = ? order by id desc limit ? ;",
    "select key_word from brisko_title_search_key_word where uid = ? and key_word = ? ;",
    "delete from brisko_title_search_key_word where uid = ? ;",
    "delete from brisko_title_search_key_word where id <= ? ;",
    "select id from brisko_title_search_key_word order by id desc limit 1 offset ? ;",
};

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

std::vector<std::string> keyWordList(StoreConnection* db, const KeyWordTable& t, int64_t uid, int32_t count) {
    Statement s(db, t.list, uid, count);
    return readAll(s, [](const Statement& row) { return row.text(0); });
}

int32_t rowIdAfter(StoreConnection* db, const KeyWordTable& t, int32_t count) {
    return firstInt(db, t.rowId, -1, count);
}

}  // namespace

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
void PDataBase::deleteBriskoTitleSearchKeyWord(int32_t rowId) {
    runWrite(kTitleWords.deleteUpTo, "deleteBriskoTitleSearchKeyWord", rowId);
}
int32_t PDataBase::getBriskoTitleRowID(int32_t count) { return rowIdAfter(conn(), kTitleWords, count); }

// ---- settings ----

void PDataBase::insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(int64_t uid, bool shake,
                                                                                        bool sound, bool receiveMsg,
                                                                                        bool roomVideo,
                                                                                        bool roomVoice) {
    runWrite(
        "insert or replace into set_attribute (id, uid, msg_shake, msg_sound, receive_msg, room_video, "
        "room_voice) values (?, ?, ?, ?, ?, ?, ?);",
        "insertSetAttribute", uid, uid, int32_t{shake}, int32_t{sound}, int32_t{receiveMsg}, int32_t{roomVideo},
        int32_t{roomVoice});
}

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

void PDataBase::deleteSetAttributeByUID(int64_t uid) {
    runWrite("delete from set_attribute where uid = ? ;", "deleteSetAttributeByUID", uid);
}

// ---- pushed and system messages ----

void PDataBase::insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
    int64_t uid, int64_t messageId, Text title, Text content, Text time, int32_t type, int32_t roomId, Text iconUrl,
    Text nickName) {
    runWrite(
        "insert or replace into offmessage(id, uid, message_id, title, content, message_time, "
        "message_type,roomid,iconurl,nickname) values(?, ?, ?, ?, ?, ?, ?, ?, ?,?);",
        "insertOffMessage", messageId, uid, messageId, orEmpty(title), content, time, type, roomId, orEmpty(iconUrl),
        nickName);
}

std::vector<int32_t> PDataBase::getMessageTypeListByUID(int64_t uid) {
    Statement s(conn(),
                "select distinct message_type from offmessage where (uid = ? or uid = -1) group by message_type "
                "order by message_type;",
                uid);
    return readAll(s, [](const Statement& row) { return row.int32(0); });
}

int32_t PDataBase::getNotReadMessageCountByTypeSetType(int64_t uid, int32_t type) {
    return firstInt(conn(),
                    "select count(id) from offmessage where message_has_read < 1 and message_type = ? and "
                    "(uid = ? or uid = -1);",
                    0, type, uid);
}

void PDataBase::updateMessageHasReadSetType(int64_t uid, int32_t type) {
    runWrite("update offmessage set message_has_read = 1 where message_type = ? and (uid = ? or uid = -1) ;",
             "updateMessageHasRead", type, uid);
}

std::vector<PushMessage> PDataBase::getMessageLimitCountByUidAndTypeSetTypeSetCount(int64_t uid, int32_t type,
                                                                                    int32_t count) {
    Statement s(conn(),
                "select distinct uid, message_id, title, content, message_time, message_type,roomid,iconurl,nickname "
                "from offmessage where message_type = ? and (uid = ? or uid = -1) order by id desc limit ? ;",
                type, uid, count);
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
    runWrite("delete from offmessage where message_id = ? ;", "deleteMessageByMessageID", messageId);
}

void PDataBase::deleteMessageByMessageIDSetUid(int64_t messageId, int64_t uid) {
    runWrite("delete from offmessage where message_id = ? and (uid = ? or uid = -1) ;",
             "deleteMessageByMessageIDSetUid", messageId, uid);
}

void PDataBase::deleteMessageByType(int32_t type) {
    runWrite("delete from offmessage where message_type = ? ;", "deleteMessageByType", type);
}

// ---- offline-chat conversations ----

void PDataBase::
    insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
        int64_t uid, int64_t fromUid, int32_t fromSex, int32_t unreadCount, Text content, Text time, int32_t roomId,
        Text iconUrl, Text fromNickName) {
    runWrite(
        "insert or replace into offmessagelist(id, uid,fromid, fromsexid, unreadcount,content, "
        "message_time,roomid,iconurl,fromnickname) values(?, ?, ?, ?, ?, ?, ?, ?, ?,?);",
        "insertChatMessageList", std::nullopt, uid, fromUid, fromSex, unreadCount, content, time, roomId,
        orEmpty(iconUrl), fromNickName);
}

void PDataBase::updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(int64_t uid, int64_t fromUid,
                                                                               Text content, Text time,
                                                                               int32_t unreadCount, int32_t roomId) {
    runWrite(
        "update offmessagelist set unreadcount = ? , content =? , message_time = ?, roomid = ? "
        "where fromid = ? and (uid = ? or uid = -1) ;",
        "updateOffList", unreadCount, content, time, roomId, fromUid, uid);
}

void PDataBase::updateOffListIconUidSetFromIdSetIconUrl(int64_t uid, int64_t fromUid, Text iconUrl) {
    runWrite("update offmessagelist set iconurl = ?  where fromid = ? and (uid = ? or uid = -1) ;", "updateOffListIcon",
             iconUrl, fromUid, uid);
}

namespace {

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
    Statement s(conn(),
                "select id,fromid,fromsexid,unreadcount,content,message_time,roomid,fromnickname,iconurl "
                "from offmessagelist where (uid = ? or uid = -1) order by message_time desc, id asc ;",
                uid);
    return readAll(s, readConversation);
}

std::optional<OffMsgListItem> PDataBase::getoffMsgListItemByUidFromUid(int64_t uid, int64_t fromUid) {
    Statement s(conn(),
                "select id,fromid,fromsexid,unreadcount,content,message_time,roomid,fromnickname,iconurl "
                "from offmessagelist where fromid = ? and (uid = ? or uid = -1) "
                "order by message_time desc, id asc limit 1 ;",
                fromUid, uid);
    if (!s.step()) return std::nullopt;
    return readConversation(s);
}

int64_t PDataBase::getUnreadCountByUid(int64_t uid) {
    Statement s(conn(), "select total(unreadcount) from offmessagelist where (uid = ? or uid = -1) ;", uid);
    return s.step() ? s.int64(0) : 0;
}

void PDataBase::deleteOffListUserByUidFromUidRoomId(int64_t uid, int64_t fromUid, int32_t roomId) {
    runWrite("delete from offmessagelist where uid = ? and fromid = ? and roomid = ?;", "deleteOffListUser", uid,
             fromUid, roomId);
}

void PDataBase::deleteAllOffListByUid(int64_t uid) {
    runWrite("delete from offmessagelist where uid = ? ;", "deleteAllOffListByUid", uid);
}

void PDataBase::deleteAllOffListUserByUid(int64_t uid) {
    runWrite("delete from offmessagelist where uid = ? ;", "deleteAllOffListUserByUid", uid);
}

// ---- offline-chat messages ----

int64_t PDataBase::
    insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
        int64_t uid, int64_t fromUid, int32_t isSelf, int32_t fromSex, int32_t toSex, Text content, Text time,
        int32_t roomId, Text iconUrl, Text fromNickName, Text toNickName) {
    int64_t rowId = -1;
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
    runWrite("update chatmessage set fromsexid = ? where id = ? and (uid = ? or uid = -1);",
             "updateChatMessageSendStateById", value, rowId, uid);
}

void PDataBase::updateChatMessageSendStateByUIdAndFromIdAndDateSetFromSex(int64_t uid, int64_t fromUid, Text time,
                                                                          int32_t value) {
    runWrite("update chatmessage set fromsexid = ?  where uid = ? and fromid = ? and message_time=?;",
             "updateChatMessageSendState", value, uid, fromUid, time);
}

std::vector<BriskoChatMessage> PDataBase::getChatMessageListByUidFromUid(int64_t uid, int64_t fromUid) {
    Statement s(conn(),
                "select id,isself,fromsexid,content,message_time ,roomid,tosexid,iconurl from chatmessage "
                "where fromid = ? and (uid = ? or uid = -1) order by id ;",
                fromUid, uid);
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
        m.fromId = static_cast<int32_t>(fromUid);
        return m;
    });
}

void PDataBase::deleteMessageByIDUserId(int64_t rowId, int64_t uid) {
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
    runWrite("insert or replace into offmsgregister(id, uid, isregister,issetting) values (?, ?, ?,?);",
             "insertOffMsgRegister", std::nullopt, uid, isRegister, isSetting);
}

int32_t PDataBase::getIsRegisterByUid(int64_t uid) {
    return firstInt(conn(), "select isregister from offmsgregister where uid = ? order by id desc limit 1;", 1, uid);
}

int32_t PDataBase::getIsSettingByUid(int64_t uid) {
    return firstInt(conn(), "select issetting from offmsgregister where uid = ? order by id desc limit 1;", 0, uid);
}

void PDataBase::deleteOffMsgRegister(int64_t uid) {
    runWrite("delete from offmsgregister where uid = ? ;", "deleteOffMsgRegister", uid);
}

// ---- debate marks ----

void PDataBase::insertBriskoVoteRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId,
                                                             int32_t isVote) {
    runWrite("insert or replace into votelist(uid,roomid,topicid, isvote) values(?,?, ?, ?);", "insertBriskoVote", uid,
             roomId, topicId, isVote);
}

int32_t PDataBase::getIsVoteRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId) {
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
    return firstInt(conn(),
                    "select notitag from localnotilist where uid = ? and roomid =? and topicid =? "
                    "order by id desc limit 1;",
                    0, uid, roomId, topicId);
}

void PDataBase::insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(int64_t roomId, int64_t uid,
                                                                                       int32_t topicId,
                                                                                       int32_t voiceIndex,
                                                                                       int64_t speakerId, Text url) {
    runWrite(
        "insert or replace into briskovoicelist(id,uid,rommid,topicid, voiceindex, useruseridx,url) "
        "values(?,?, ?, ?, ?, ?, ?);",
        "insertVoiceList", std::nullopt, uid, roomId, topicId, voiceIndex, speakerId, url);
}

std::vector<BriskoChatMessage> PDataBase::getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(
    int64_t uid, int64_t roomId, int32_t topicId, int32_t voiceIndex, int64_t speakerId, Text url) {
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
    runWrite("insert or replace into set_hange_room(id,room_id,hange_state,uid) values(?, ?, ?, ?);", "insertHangeRoom",
             std::nullopt, roomId, state, uid);
}

void PDataBase::updateHangeRoomSetHangeStateSetRoomID(int64_t uid, int32_t state, int32_t roomId) {
    if (conn() == nullptr) {
        log("db is released!");
        return;
    }
    runWrite("update set_hange_room set room_id = ?,hange_state = ? where uid = ?;", "updateHangeRoom", roomId, state,
             uid);
}

void PDataBase::deleteHangeRoom(int64_t uid) {
    runWrite("delete from set_hange_room where uid = ?;", "deleteHangeRoom", uid);
}

std::map<std::string, std::string> PDataBase::getHangeType(int64_t uid) {
    Statement s(conn(), "select room_id,hange_state from set_hange_room where uid = ? order by id desc limit 1;", uid);
    std::map<std::string, std::string> state;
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
    runWrite("delete from set_scratch_flag where scratch_state = ?;", "deleteAllScratchId", state);
}
