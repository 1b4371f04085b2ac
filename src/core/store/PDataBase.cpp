#include "core/store/PDataBase.h"

#include "core/models/Room.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

namespace fs = std::filesystem;
using platform::log;
using platform::logf;

namespace {

// Created in this order, each by itself; the store never drops a table or changes a column.
constexpr std::array<const char*, 18> kCreateTables = {
    "CREATE TABLE IF NOT EXISTS sharelist (uid integer not null, roomid integer not null, "
    "topicid integer not null, isvote integer not null);",
    "CREATE TABLE IF NOT EXISTS votelist (uid integer not null, roomid integer not null, "
    "topicid integer not null, isvote integer not null);",
    "CREATE TABLE IF NOT EXISTS localnotilist (id integer primary key autoincrement, uid integer not null, "
    "roomid integer not null, topicid integer not null, segindex integer not null, notitag integer not null);",
    "CREATE TABLE IF NOT EXISTS offmsgregister (id integer primary key autoincrement, uid integer not null, "
    "isregister integer not null, issetting integer not null);",
    "CREATE TABLE IF NOT EXISTS briskovoicelist (id integer primary key autoincrement, uid integer not null, "
    "rommid integer not null, topicid integer not null, voiceindex integer not null, "
    "useruseridx integer not null, url text not null);",
    "CREATE TABLE IF NOT EXISTS offmessagelist (id integer primary key autoincrement, uid integer not null, "
    "fromid integer not null, fromsexid integer not null, unreadcount integer not null, content text not null, "
    "message_time text not null, roomid integer default 0, iconurl text not null, fromnickname text not null, "
    "desc text);",
    "CREATE TABLE IF NOT EXISTS chatmessage (id integer primary key autoincrement, uid integer not null, "
    "fromid integer not null, isself integer not null, fromsexid integer not null, tosexid integer not null, "
    "content text not null, message_time text not null, roomid integer default 0, iconurl text not null, "
    "fromnickname text not null, tonickname text not null, desc text);",
    "CREATE TABLE IF NOT EXISTS offmessage (id integer primary key autoincrement, uid integer not null, "
    "message_id integer not null, title text, content text not null, message_time text not null, "
    "message_type integer not null, roomid integer default 0, iconurl text not null, nickname text not null, "
    "message_has_read integer default 0, desc text);",
    "CREATE TABLE IF NOT EXISTS room_class (id integer primary key autoincrement, room_class_id integer not null, "
    "title text not null, icon_url text, class_number integer not null, sort_field integer);",
    "CREATE TABLE IF NOT EXISTS room (id integer primary key autoincrement, room_id integer not null, "
    "title text not null, icon_url text, member_count integer not null, max_number integer not null, "
    "room_class_id integer not null, room_dxip text not null, room_wtip text not null, room_port text not null);",
    "CREATE TABLE IF NOT EXISTS recent_visit_room (id integer primary key autoincrement, uid integer not null, "
    "room_id integer not null, visit_time integer not null);",
    "CREATE TABLE IF NOT EXISTS user (id integer primary key autoincrement, uid integer not null, "
    "login_name text not null, screen_name text, birthday integer, gender integer not null, province text, "
    "city text, status text, expiration_date integer not null, level integer not null, "
    "frog_level integer not null, experience_value integer not null, upgrade_requirements_value integer not null, "
    "point integer not null);",
    "CREATE TABLE IF NOT EXISTS login (id integer primary key autoincrement, user_name text not null, "
    "password text not null, uid integer not null, login_time integer not null);",
    "CREATE TABLE IF NOT EXISTS search_key_word (id integer primary key autoincrement, uid integer not null, "
    "key_word text not null);",
    "CREATE TABLE IF NOT EXISTS brisko_title_search_key_word (id integer primary key autoincrement, "
    "uid integer not null, key_word text not null);",
    "CREATE TABLE IF NOT EXISTS set_attribute (id integer primary key autoincrement, uid integer not null, "
    "msg_shake integer not null, msg_sound integer not null, receive_msg integer not null, "
    "room_video integer not null, room_voice integer not null);",
    "CREATE TABLE IF NOT EXISTS set_hange_room (id integer primary key autoincrement, room_id integer not null, "
    "hange_state integer not null, uid integer not null);",
    "CREATE TABLE IF NOT EXISTS set_scratch_flag (id integer primary key autoincrement, cell_id integer not null, "
    "scratch_state integer not null);",
};

// The lookups of the readers and updaters, so none of them scans its table. Added to files
// of earlier runs too; they change no row.
constexpr std::array<const char*, 17> kCreateIndexes = {
    "CREATE INDEX IF NOT EXISTS sharelist_key ON sharelist (uid, roomid, topicid);",
    "CREATE INDEX IF NOT EXISTS votelist_key ON votelist (uid, roomid, topicid);",
    "CREATE INDEX IF NOT EXISTS localnotilist_key ON localnotilist (uid, roomid, topicid);",
    "CREATE INDEX IF NOT EXISTS offmsgregister_uid ON offmsgregister (uid);",
    "CREATE INDEX IF NOT EXISTS briskovoicelist_key ON briskovoicelist (uid, rommid, topicid);",
    "CREATE INDEX IF NOT EXISTS offmessagelist_uid ON offmessagelist (uid, fromid);",
    "CREATE INDEX IF NOT EXISTS offmessagelist_fromid ON offmessagelist (fromid);",
    "CREATE INDEX IF NOT EXISTS chatmessage_key ON chatmessage (fromid, uid);",
    "CREATE INDEX IF NOT EXISTS chatmessage_uid ON chatmessage (uid);",
    "CREATE INDEX IF NOT EXISTS offmessage_type ON offmessage (message_type, uid);",
    "CREATE INDEX IF NOT EXISTS offmessage_uid ON offmessage (uid);",
    "CREATE INDEX IF NOT EXISTS offmessage_message_id ON offmessage (message_id);",
    "CREATE INDEX IF NOT EXISTS room_class_id ON room (room_class_id);",
    "CREATE INDEX IF NOT EXISTS recent_visit_room_uid ON recent_visit_room (uid, visit_time);",
    "CREATE INDEX IF NOT EXISTS search_key_word_uid ON search_key_word (uid, key_word);",
    "CREATE INDEX IF NOT EXISTS brisko_title_search_key_word_uid ON brisko_title_search_key_word (uid, key_word);",
    "CREATE INDEX IF NOT EXISTS set_hange_room_uid ON set_hange_room (uid);",
};
// set_scratch_flag is looked up by cell and by state.
constexpr std::array<const char*, 4> kMoreIndexes = {
    "CREATE INDEX IF NOT EXISTS set_scratch_flag_cell ON set_scratch_flag (cell_id);",
    "CREATE INDEX IF NOT EXISTS set_scratch_flag_state ON set_scratch_flag (scratch_state);",
    "CREATE INDEX IF NOT EXISTS user_uid ON user (uid);",
    "CREATE INDEX IF NOT EXISTS set_attribute_uid ON set_attribute (uid);",
};

const char* errorText(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "no connection"; }

// The result codes that say the file is not a sound database (not a lock, a full disk or a
// missing file, which repair themselves or are not the file's fault).
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

sqlite3* openConnection(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        logf("sqlite3_open {} failed: {}", path, errorText(db));
        sqlite3_close(db);
        return nullptr;
    }
    // Another connection holding the file's lock makes this one wait instead of failing.
    sqlite3_busy_timeout(db, PDataBase::kBusyTimeoutMs);
    // With the write-ahead log a commit needs no flush to disk of its own; a power cut may
    // lose the latest commits but never damages the file.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    return db;
}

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

// One prepared statement: prepare, bind by position (from 1), step, finalize.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            if (db != nullptr) logf("sqlite3_prepare_v2 failed: {} ({})", errorText(db), sql);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            return;
        }
        if (g_planObserved.load(std::memory_order_acquire)) reportPlan(db, sql);
    }
    // Prepares `sql` and binds `args` in order (std::nullopt binds NULL).
    template <class... Args>
    Statement(sqlite3* db, const char* sql, const Args&... args) : Statement(db, sql) {
        (bind(args), ...);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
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
    bool failedForDamage(sqlite3* db) const {
        const int code = m_stmt != nullptr ? m_result : (db != nullptr ? sqlite3_errcode(db) : SQLITE_OK);
        return isDamage(code);
    }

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
int32_t firstInt(sqlite3* db, const char* sql, int32_t fallback, const Args&... args) {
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

// A write of its own: prepares, binds `args` and runs. A write that fails because the file is
// damaged sets the file aside, starts a new one (once per object) and runs again.
template <class... Args>
bool PDataBase::write(const char* sql, const Args&... args) {
    for (int attempt = 0;; ++attempt) {
        bool damaged = false;
        {
            Statement s(m_db, sql, args...);
            if (s.run()) return true;
            damaged = s.failedForDamage(m_db);
        }
        // Once per object: the file is set aside, a new one made, and the write runs again.
        if (attempt > 0 || !damaged || !repairAfterDamage()) return false;
    }
}

template <class... Args>
void PDataBase::runWrite(const char* sql, const char* operation, const Args&... args) {
    logWrite(operation, write(sql, args...));
}

fs::path PDataBase::databasePath() {
    return platform::paths::caches() / kFolder / kFileName;
}

namespace {

// Why the database of `db` is not sound, or nothing when it is sound or cannot be looked at
// for another reason (a lock, an I/O error): only damage counts.
std::optional<std::string> damageOf(sqlite3* db) {
    std::optional<std::string> damage;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &stmt, nullptr) != SQLITE_OK) {
        if (isDamage(sqlite3_errcode(db))) damage = sqlite3_errmsg(db);
    } else {
        // A sound file gives the one row "ok"; a damaged one a row per fault.
        std::string first;
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (rows++ == 0) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                first = text != nullptr ? text : "";
            }
        }
        if (rc != SQLITE_DONE) {
            if (isDamage(rc)) damage = sqlite3_errmsg(db);
        } else if (rows != 1 || first != "ok") {
            damage = first.empty() ? std::string("quick_check found faults") : first;
        }
    }
    sqlite3_finalize(stmt);
    return damage;
}

std::mutex g_checkedMutex;
std::set<std::string> g_checked;  // files checked by this process

bool firstUseOf(const std::string& path) {
    std::lock_guard lock(g_checkedMutex);
    return g_checked.insert(path).second;
}

// Moves the damaged file (and its journals) to "<file>.damaged-<time>". False when it could
// not be moved.
bool setAside(const std::string& path, const std::string& reason) {
    const std::string stamp = platform::formatDate(platform::Clock::current().wall(), "yyyyMMdd-HHmmss");
    std::string aside = path + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        logf("{} is not a sound database ({}) and cannot be moved aside: {}", path, reason, ec.message());
        return false;
    }
    // The journals belong to the damaged file: replayed into a new one they would damage it.
    for (const char* journal : {"-wal", "-journal"}) {
        if (fs::exists(path + journal, ec)) fs::rename(path + journal, aside + journal, ec);
    }
    fs::remove(path + "-shm", ec);
    logf("{} is not a sound database ({}); moved aside as {}, a new one is made", path, reason, aside);
    return true;
}

}  // namespace

PDataBase::PDataBase() {
    try {
        const fs::path file = databasePath();
        std::error_code ec;
        if (!fs::is_directory(file.parent_path(), ec)) fs::create_directory(file.parent_path(), ec);
        m_cDataBasePath = file.string();
        createTables(true);
    } catch (const std::exception&) {
        log("init database error!");
    }
}

void PDataBase::createTables(bool check) {
    sqlite3* db = openConnection(m_cDataBasePath);
    // A damaged file would drop every write and read empty on every start: set it aside and
    // start a new one. The full check runs the first time a process uses the file; later a
    // file that cannot even be read as a database is caught by the first statement below,
    // and damage deeper inside by the first write that meets it.
    if (db != nullptr && check && firstUseOf(m_cDataBasePath)) {
        if (const auto damage = damageOf(db)) {
            sqlite3_close(db);
            db = setAside(m_cDataBasePath, *damage) ? openConnection(m_cDataBasePath) : nullptr;
        }
    }
    if (db == nullptr) {
        logf("init database: cannot open {}", m_cDataBasePath);
        return;
    }
    // Readers and writers of other connections no longer block each other, and commits
    // are cheap. The mode stays with the file.
    char* walError = nullptr;
    int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, &walError);
    if (rc != SQLITE_OK && isDamage(rc) && check) {
        const std::string reason = walError != nullptr ? walError : errorText(db);
        sqlite3_free(walError);
        walError = nullptr;
        sqlite3_close(db);
        db = setAside(m_cDataBasePath, reason) ? openConnection(m_cDataBasePath) : nullptr;
        if (db == nullptr) {
            logf("init database: cannot open {}", m_cDataBasePath);
            return;
        }
        rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, &walError);
    }
    if (rc != SQLITE_OK) logf("journal mode failed: {}", walError != nullptr ? walError : "");
    sqlite3_free(walError);
    for (const char* sql : kCreateTables) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            logf("create table failed: {}", error != nullptr ? error : "");
        }
        sqlite3_free(error);
    }
    auto createIndex = [db](const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            logf("create index failed: {}", error != nullptr ? error : "");
        }
        sqlite3_free(error);
    };
    for (const char* sql : kCreateIndexes) createIndex(sql);
    for (const char* sql : kMoreIndexes) createIndex(sql);
    sqlite3_close(db);
    log("init database success!");
}

void PDataBase::checkFilesAgain() {
    std::lock_guard lock(g_checkedMutex);
    g_checked.clear();
}

bool PDataBase::repairAfterDamage() {
    if (m_repaired) return false;
    m_repaired = true;
    const std::string reason = errorText(m_db);
    const bool wasOpen = m_db != nullptr;
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    const bool moved = setAside(m_cDataBasePath, reason);
    if (moved) createTables(false);
    if (wasOpen) m_db = openConnection(m_cDataBasePath);
    return moved && m_db != nullptr;
}

PDataBase::~PDataBase() {
    if (m_db != nullptr) sqlite3_close(m_db);
}

bool PDataBase::open() {
    if (m_db != nullptr) return true;
    m_db = openConnection(m_cDataBasePath);
    if (m_db == nullptr) {
        log("failed to open database, please check...");
        return false;
    }
    log("open database ok...");
    return true;
}

void PDataBase::close() {
    log("close database...");
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

void PDataBase::doBegin() {
    // Takes the write lock now, waiting for it: a batch that began as a reader could not
    // wait for a writer later and would lose its rows.
    for (int attempt = 0;; ++attempt) {
        char* error = nullptr;
        const int rc = m_db == nullptr ? SQLITE_MISUSE : sqlite3_exec(m_db, "begin immediate;", nullptr, nullptr, &error);
        if (rc != SQLITE_OK) logf("sqlite3_exec BEGIN_SQL error...{}", error != nullptr ? error : errorText(m_db));
        sqlite3_free(error);
        // A batch on a damaged file would lose every row: set it aside first (once).
        if (rc == SQLITE_OK || attempt > 0 || !isDamage(rc) || !repairAfterDamage()) return;
    }
}

void PDataBase::doCommit() {
    char* error = nullptr;
    if (m_db == nullptr || sqlite3_exec(m_db, "commit;", nullptr, nullptr, &error) != SQLITE_OK) {
        logf("sqlite3_exec COMMIT_SQL error...{}", error != nullptr ? error : errorText(m_db));
    }
    sqlite3_free(error);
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
    Statement s(m_db,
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

void PDataBase::deleteRoomClass() {
    runWrite("delete from room_class;", "deleteRoomClass");
}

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
    Statement s(m_db, (std::string(kRoomColumns) + "order by id limit ? ;").c_str());
    s.bind(count);
    return readRooms(s);
}

std::vector<std::shared_ptr<Room>> PDataBase::getRoomLimitCountSetRowCount(int64_t roomClassId, int32_t count) {
    Statement s(m_db, (std::string(kRoomColumns) + "where room_class_id = ? order by id limit ? ;").c_str());
    s.bind(roomClassId).bind(count);
    return readRooms(s);
}

std::vector<std::shared_ptr<Room>> PDataBase::getRoomByID(int32_t roomId) {
    // room_id equals the row key.
    Statement s(m_db, (std::string(kRoomColumns) + "where id = ? and room_id = ? ;").c_str());
    s.bind(roomId).bind(roomId);
    return readRooms(s);
}

void PDataBase::deleteRoom() {
    runWrite("delete from room;", "deleteRoom");
}

// ---- recent visits ----

void PDataBase::insertRecentVisitRoomSetRoomIdSetVisitTime(int64_t uid, int64_t roomId, int32_t visitTime) {
    runWrite("insert or replace into recent_visit_room(id, uid, room_id, visit_time) values (?, ?, ?, ?);",
             "insertRecentVisitRoom", roomId, uid, roomId, visitTime);
}

std::vector<std::shared_ptr<Room>> PDataBase::getRecentVisitRoomLimitCountSetRowCount(int64_t uid, int32_t count) {
    Statement s(m_db,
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

void PDataBase::deleteRecentVisitRoom() {
    runWrite("delete from recent_visit_room;", "deleteRecentVisitRoom");
}

// ---- saved logins and profiles ----

void PDataBase::insertLoginSetNameSetPassWordSetLoginTime(int64_t uid, Text userName, Text password,
                                                          int32_t loginTime) {
    runWrite("insert or replace into login(id, uid, user_name, password, login_time) values (?, ?, ?, ?, ?);",
             "insertLogin", uid, uid, userName, password, loginTime);
}

std::vector<BKUser> PDataBase::getLoginHistory() {
    Statement s(m_db, "select uid, user_name, password from login order by login_time desc;");
    return readAll(s, readLogin);
}

std::optional<BKUser> PDataBase::getLastLoginUser() {
    Statement s(m_db, "select uid, user_name, password from login order by login_time desc limit 1;");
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
             "insertUser", uid, uid, loginName, screenName, birthday, gender, province, city, status, expirationDate,
             level, frogLevel, experienceValue, upgradeRequirementsValue, point);
}

std::optional<BKUser> PDataBase::getUserByUID(int64_t uid) {
    Statement s(m_db,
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

void PDataBase::deleteUser() {
    runWrite("delete from user;", "deleteUser");
}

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

bool hasKeyWord(sqlite3* db, const KeyWordTable& t, int64_t uid, std::string_view word) {
    Statement s(db, t.find, uid, PDataBase::Text(word));
    return s.step();
}

// Whether the word is new for the user (logged when it is not).
bool keyWordIsNew(sqlite3* db, const KeyWordTable& t, int64_t uid, std::string_view word) {
    if (!hasKeyWord(db, t, uid, word)) return true;
    log("keyword is exists, so don't insert!");
    return false;
}

std::vector<std::string> keyWordList(sqlite3* db, const KeyWordTable& t, int64_t uid, int32_t count) {
    Statement s(db, t.list, uid, count);
    return readAll(s, [](const Statement& row) { return row.text(0); });
}

int32_t rowIdAfter(sqlite3* db, const KeyWordTable& t, int32_t count) {
    return firstInt(db, t.rowId, -1, count);
}

}  // namespace

void PDataBase::insertKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    if (keyWordIsNew(m_db, kRoomWords, uid, keyWord))
        runWrite(kRoomWords.insert, "insertKeyWord", uid, Text(keyWord));
}
std::vector<std::string> PDataBase::getKeyWordListSetRowCount(int64_t uid, int32_t count) {
    return keyWordList(m_db, kRoomWords, uid, count);
}
bool PDataBase::getKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    return hasKeyWord(m_db, kRoomWords, uid, keyWord);
}
void PDataBase::deleteSearchKeyWordByUid(int64_t uid) {
    runWrite(kRoomWords.deleteByUid, "deleteSearchKeyWordByUid", uid);
}
void PDataBase::deleteSearchKeyWord(int32_t rowId) {
    runWrite(kRoomWords.deleteUpTo, "deleteSearchKeyWord", rowId);
}
int32_t PDataBase::getRowID(int32_t count) { return rowIdAfter(m_db, kRoomWords, count); }

void PDataBase::insertBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    if (keyWordIsNew(m_db, kTitleWords, uid, keyWord))
        runWrite(kTitleWords.insert, "insertKeyWord", uid, Text(keyWord));
}
std::vector<std::string> PDataBase::getBriskoTitleKeyWordListSetRowCount(int64_t uid, int32_t count) {
    return keyWordList(m_db, kTitleWords, uid, count);
}
bool PDataBase::getBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    return hasKeyWord(m_db, kTitleWords, uid, keyWord);
}
void PDataBase::deleteBriskoTitleSearchKeyWordByUid(int64_t uid) {
    runWrite(kTitleWords.deleteByUid, "deleteBriskoTitleSearchKeyWordByUid", uid);
}
void PDataBase::deleteBriskoTitleSearchKeyWord(int32_t rowId) {
    runWrite(kTitleWords.deleteUpTo, "deleteBriskoTitleSearchKeyWord", rowId);
}
int32_t PDataBase::getBriskoTitleRowID(int32_t count) { return rowIdAfter(m_db, kTitleWords, count); }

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
    Statement s(m_db,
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
    int64_t uid, int64_t messageId, Text title, Text content, Text time, int32_t type, int32_t roomId,
    Text iconUrl, Text nickName) {
    runWrite(
             "insert or replace into offmessage(id, uid, message_id, title, content, message_time, "
             "message_type,roomid,iconurl,nickname) values(?, ?, ?, ?, ?, ?, ?, ?, ?,?);",
             "insertOffMessage", messageId, uid, messageId, orEmpty(title), content, time, type, roomId,
             orEmpty(iconUrl), nickName);
}

std::vector<int32_t> PDataBase::getMessageTypeListByUID(int64_t uid) {
    Statement s(m_db,
                "select distinct message_type from offmessage where (uid = ? or uid = -1) group by message_type "
                "order by message_type;",
                uid);
    return readAll(s, [](const Statement& row) { return row.int32(0); });
}

int32_t PDataBase::getNotReadMessageCountByTypeSetType(int64_t uid, int32_t type) {
    return firstInt(m_db,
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
    Statement s(m_db,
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
    runWrite("delete from offmessage where message_id = ? and (uid = ? or uid = -1) ;", "deleteMessageByMessageIDSetUid",
             messageId, uid);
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
    runWrite("update offmessagelist set iconurl = ?  where fromid = ? and (uid = ? or uid = -1) ;",
             "updateOffListIcon", iconUrl, fromUid, uid);
}

std::vector<OffMsgListItem> PDataBase::getoffMsgListByUid(int64_t uid) {
    Statement s(m_db,
                "select id,fromid,fromsexid,unreadcount,content,message_time,roomid,fromnickname,iconurl "
                "from offmessagelist where (uid = ? or uid = -1) order by message_time desc, id asc ;",
                uid);
    return readAll(s, [](const Statement& row) {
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
    });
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
    const bool ok = write(
        "insert or replace into chatmessage(id, uid,fromid, isself, fromsexid, tosexid,content, "
        "message_time,roomid,iconurl,fromnickname,tonickname) values(?, ?, ?, ?, ?, ?, ?, ?,?,?,?,?);",
        std::nullopt, uid, fromUid, isSelf, fromSex, toSex, content, time, roomId, orEmpty(iconUrl), fromNickName,
        toNickName);
    logWrite("insertChatMessage", ok);
    return ok ? sqlite3_last_insert_rowid(m_db) : -1;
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
    Statement s(m_db,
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
    runWrite("delete from chatmessage where uid = ? and fromid = ?;", "deleteAllMessageByUIDBuddyUId", uid,
             buddyUid);
}

// ---- offline-message registration ----
// The tables that gain a row per insert are read newest row first: the last insert decides,
// found through the index instead of stepping through every row.

void PDataBase::insertOffMsgRegisterIsRegisterIsSetting(int64_t uid, int32_t isRegister, int32_t isSetting) {
    runWrite("insert or replace into offmsgregister(id, uid, isregister,issetting) values (?, ?, ?,?);",
             "insertOffMsgRegister", std::nullopt, uid, isRegister, isSetting);
}

int32_t PDataBase::getIsRegisterByUid(int64_t uid) {
    return firstInt(m_db, "select isregister from offmsgregister where uid = ? order by id desc limit 1;", 1, uid);
}

int32_t PDataBase::getIsSettingByUid(int64_t uid) {
    return firstInt(m_db, "select issetting from offmsgregister where uid = ? order by id desc limit 1;", 0, uid);
}

void PDataBase::deleteOffMsgRegister(int64_t uid) {
    runWrite("delete from offmsgregister where uid = ? ;", "deleteOffMsgRegister", uid);
}

// ---- debate marks ----

void PDataBase::insertBriskoVoteRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId,
                                                             int32_t isVote) {
    runWrite("insert or replace into votelist(uid,roomid,topicid, isvote) values(?,?, ?, ?);", "insertBriskoVote",
             uid, roomId, topicId, isVote);
}

int32_t PDataBase::getIsVoteRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId) {
    Statement s(m_db,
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
    runWrite("insert or replace into sharelist(uid,roomid,topicid, isvote) values(?,?, ?, ?);",
             "insertBriskoShare", uid, roomId, topicId, isVote);
}

int32_t PDataBase::getIsShareRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId) {
    return firstInt(m_db,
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
    return firstInt(m_db,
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
    Statement s(m_db,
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
    runWrite("delete from briskovoicelist where uid = ? and rommid = ? and topicid = ? ;", "deleteVoicesByUid",
             uid, roomId, topicId);
}

// ---- flags ----

void PDataBase::insertHangeRoomSetHangeStateSetRoomID(int32_t uid, int32_t state, int32_t roomId) {
    runWrite("insert or replace into set_hange_room(id,room_id,hange_state,uid) values(?, ?, ?, ?);",
             "insertHangeRoom", std::nullopt, roomId, state, uid);
}

void PDataBase::updateHangeRoomSetHangeStateSetRoomID(int64_t uid, int32_t state, int32_t roomId) {
    if (m_db == nullptr) {
        log("db is released!");
        return;
    }
    runWrite("update set_hange_room set room_id = ?,hange_state = ? where uid = ?;", "updateHangeRoom", roomId,
             state, uid);
}

void PDataBase::deleteHangeRoom(int64_t uid) {
    runWrite("delete from set_hange_room where uid = ?;", "deleteHangeRoom", uid);
}

std::map<std::string, std::string> PDataBase::getHangeType(int64_t uid) {
    Statement s(m_db, "select room_id,hange_state from set_hange_room where uid = ? order by id desc limit 1;", uid);
    std::map<std::string, std::string> state;
    if (s.step()) {
        state["roomid"] = std::to_string(s.int64(0));
        state["hangeState"] = std::to_string(s.int64(1));
    }
    return state;
}

void PDataBase::insertScratchFlagSetScratchState(int32_t cellId, int32_t state) {
    runWrite("insert or replace into  set_scratch_flag(id,cell_id,scratch_state) values(?, ?, ?);",
             "insertScratchFlag", std::nullopt, cellId, state);
}

void PDataBase::updateScratchStateSetState(int32_t cellId, int32_t state) {
    runWrite("update set_scratch_flag set scratch_state = ? where cell_id = ?;", "updateScratchState", state,
             cellId);
}

int32_t PDataBase::getScratchType(int32_t cellId) {
    return firstInt(m_db, "select scratch_state from set_scratch_flag where cell_id = ? order by id desc limit 1;", 2,
                    cellId);
}

void PDataBase::deleteScratchId(int32_t cellId) {
    runWrite("delete from set_scratch_flag where cell_id = ?;", "deleteScratchId", cellId);
}

void PDataBase::deleteAllScratchId(int32_t state) {
    runWrite("delete from set_scratch_flag where scratch_state = ?;", "deleteAllScratchId", state);
}
