/*
 * Keeps the program's local SQLite store: rooms, logins, profiles, messages, search words and
 * flags. The constructor creates the file, its tables and indexes over a connection of its own and
 * closes that again; reads and writes go through m_db, which open() sets and close() clears. A
 * method prepares a Statement, binds its values in the order of the question marks and steps it.
 * Without a connection the Statement stays empty, so writes log an error and reads give an empty
 * list or a default. doBegin and doCommit put the writes between them into one transaction.
 */
#include "core/PDataBase.h"

#include "core/Room.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <sqlite3.h>

#include <array>
#include <exception>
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

// The text belongs to SQLite and a later call on the connection may change it, so it is logged at
// once and must not be freed.
const char* errorText(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "no connection"; }

// Gives a connection that the caller owns and has to close, or null on failure. The file is
// created when missing, but its folder is not: that has to be there already.
sqlite3* openConnection(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        logf("sqlite3_open {} failed: {}", path, errorText(db));
        // SQLite usually hands out a handle even when opening fails, and it has to be closed like
        // any other; closing null does nothing. The log line comes first because it still reads
        // the message from that handle.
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

// One prepared statement: prepare, bind by position (from 1), step, finalize.
class Statement {
public:
    // With a null connection or SQL that does not compile, m_stmt ends up null. The binds, step()
    // and run() test for that, so a caller can go through them without asking ok() and simply gets
    // false. The column readers do not test: they are for use after step() has returned true.
    Statement(sqlite3* db, const char* sql) {
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            if (db != nullptr) logf("sqlite3_prepare_v2 failed: {} ({})", errorText(db), sql);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    // Also ends a read that stopped before its last row, as the readers of a single row do.
    // sqlite3_close refuses to close a connection with unfinished statements, so a Statement must
    // be gone before close() is called.
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }

    // m_index is raised before it is used, so the first call fills the first question mark. The
    // calls must follow the order of the marks in the SQL, which often differs from the order of a
    // method's parameters.
    Statement& bind(int64_t value) {
        if (m_stmt != nullptr) sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    Statement& bind(int32_t value) { return bind(static_cast<int64_t>(value)); }
    // An absent text is stored as NULL, which a column declared "not null" refuses, so the whole
    // write fails. Where an absent text is acceptable for such a column, the caller passes it
    // through orEmpty first.
    Statement& bind(PDataBase::Text text) {
        if (m_stmt == nullptr) return *this;
        // Raised for an absent text too, so the values after it keep their places.
        ++m_index;
        if (text) {
            // An empty view may have no data pointer, which SQLite would store as NULL.
            const char* data = text->data() != nullptr ? text->data() : "";
            // The length is given because a view need not end in a zero byte. SQLITE_TRANSIENT
            // makes SQLite copy the bytes, so the caller's text may go away before the statement
            // is stepped.
            sqlite3_bind_text(m_stmt, m_index, data, static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(m_stmt, m_index);
        }
        return *this;
    }
    // Used for the "id" column of tables that gain a row per insert: a NULL there makes SQLite
    // choose the next row key, so "insert or replace" has no row to replace on that key.
    Statement& bindNull() {
        if (m_stmt != nullptr) sqlite3_bind_null(m_stmt, ++m_index);
        return *this;
    }

    // For reads: true while a row is there.
    bool step() { return m_stmt != nullptr && sqlite3_step(m_stmt) == SQLITE_ROW; }
    // For writes: true when the statement ran to its end.
    bool run() { return m_stmt != nullptr && sqlite3_step(m_stmt) == SQLITE_DONE; }

    // Columns count from 0 in the order of the select list, whereas binds count from 1. SQLite
    // converts the value to the type asked for, and a NULL reads as 0.
    int64_t int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    int32_t int32(int column) const { return sqlite3_column_int(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    // The text is fetched before its length, because fetching may convert the value (a number to
    // digits) and the length then counts the converted bytes. It is copied because SQLite's
    // pointer holds only until the next step. NULL comes back as the empty text.
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        if (p == nullptr) return {};
        return std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
    }
    // Keeps NULL apart from an empty text, which text() does not.
    std::optional<std::string> optText(int column) const {
        if (isNull(column)) return std::nullopt;
        return text(column);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    // The position bound last; 0 before the first bind.
    int m_index = 0;
};

// The outcome line of a write.
void logWrite(const char* operation, bool done) {
    // An update or delete that matched no row has also run to its end and is logged as a success.
    if (done) {
        logf("{} success!", operation);
    } else {
        logf("{} error, please checking...", operation);
    }
}

// Turns an absent text into a present, empty one. A column such as iconurl, declared "not null",
// would otherwise refuse the row because of a missing icon address.
PDataBase::Text orEmpty(PDataBase::Text text) { return text ? text : PDataBase::Text(std::string_view()); }

// readRoom reads these columns by position, room_id as 0 up to room_port as 8, so a change of
// order here has to be made there too. The text ends in a space because callers append their
// "where" or "order by" directly to it.
constexpr const char* kRoomColumns =
    "select room_id, title, icon_url, member_count, max_number, room_class_id, room_dxip, room_wtip,room_port "
    "from room ";

// A room row, or nothing when it lacks title, icon address or port, or both server addresses.
std::shared_ptr<Room> readRoom(const Statement& s) {
    // Only NULL counts as lacking; an empty text passes. With one server address NULL and the
    // other present the room is kept, and the missing address reads as the empty text.
    if (s.isNull(1) || s.isNull(2) || s.isNull(8) || (s.isNull(6) && s.isNull(7))) return nullptr;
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

// Expects a statement with all its values bound. Rows that readRoom turns down are left out after
// the limit has been applied: with a limit of 10 and one room without an icon address among the
// ten rows, nine rooms come back.
std::vector<std::shared_ptr<Room>> readRooms(Statement& s) {
    std::vector<std::shared_ptr<Room>> rooms;
    while (s.step()) {
        if (auto room = readRoom(s)) rooms.push_back(std::move(room));
    }
    return rooms;
}

}  // namespace

fs::path PDataBase::databasePath() {
    return platform::paths::caches() / kFolder / kFileName;
}

// Leaves m_db alone, so open() has to be called before the first read or write. A table or index
// that cannot be created is logged and the next one is tried; a std::exception is logged and does
// not leave the constructor.
PDataBase::PDataBase() {
    try {
        const fs::path file = databasePath();
        std::error_code ec;
        // SQLite creates the file but not its folder, so the folder has to come first. Only this
        // last level is created. Its error code is not looked at: a folder that could not be made
        // shows as a failed open below.
        if (!fs::is_directory(file.parent_path(), ec)) fs::create_directory(file.parent_path(), ec);
        // Stored before the first attempt, so open() can try the same path later even if this
        // attempt fails.
        m_cDataBasePath = file.string();

        sqlite3* db = openConnection(m_cDataBasePath);
        if (db == nullptr) {
            logf("init database: cannot open {}", m_cDataBasePath);
            return;
        }
        // Readers and writers of other connections no longer block each other, and commits
        // are cheap. The mode stays with the file.
        char* walError = nullptr;
        // A failure here does not stop the setup: the store then works in the journal mode the
        // file already had.
        if (sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, &walError) != SQLITE_OK) {
            logf("journal mode failed: {}", walError != nullptr ? walError : "");
        }
        // The message of sqlite3_exec is allocated by SQLite and belongs to the caller. It stays
        // null when all went well, and freeing null does nothing.
        sqlite3_free(walError);
        // "IF NOT EXISTS" looks at the table's name alone. A table from an earlier run keeps the
        // columns it was created with, so a column added to one of these texts would appear only
        // in newly created files.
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
        // The indexes come after the tables, since an index on a table that is not there cannot be
        // created.
        for (const char* sql : kCreateIndexes) createIndex(sql);
        for (const char* sql : kMoreIndexes) createIndex(sql);
        sqlite3_close(db);
        log("init database success!");
    } catch (const std::exception&) {
        log("init database error!");
    }
}

PDataBase::~PDataBase() {
    if (m_db != nullptr) sqlite3_close(m_db);
}

// Calls are not counted: a second open() keeps the connection there is, and a single close() ends
// it. False means that there is still no connection; a later call tries again.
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

// SQLite rolls back a transaction that is still open when its connection closes, so a batch needs
// its doCommit before this. Calling it without a connection only writes the log line.
void PDataBase::close() {
    log("close database...");
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        // The null lets open() connect again, makes later statements end without effect and keeps
        // the destructor from closing the handle twice.
        m_db = nullptr;
    }
}

// The writes from here to doCommit become one transaction instead of a commit each. A failure,
// such as a lock not gained within the busy timeout, is only logged: the writes after it then
// commit one by one. Batches do not nest; a second "begin" inside an open one is an error in
// SQLite.
void PDataBase::doBegin() {
    // Takes the write lock now, waiting for it: a batch that began as a reader could not
    // wait for a writer later and would lose its rows.
    char* error = nullptr;
    if (m_db == nullptr || sqlite3_exec(m_db, "begin immediate;", nullptr, nullptr, &error) != SQLITE_OK) {
        // Without a connection sqlite3_exec is not reached and error stays null, so errorText
        // supplies "no connection".
        logf("sqlite3_exec BEGIN_SQL error...{}", error != nullptr ? error : errorText(m_db));
    }
    sqlite3_free(error);
}

// Makes the writes since doBegin permanent together. When no transaction is open, SQLite reports
// an error that is logged here; writes made outside a batch were already committed on their own
// and are not affected.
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
    // The category's id is written as the row key too, and that is what "or replace" goes by:
    // inserting category 7 again overwrites its row instead of adding a second one. Only a failure
    // is logged.
    Statement s(m_db,
                "insert or replace into room_class(id, room_class_id, title, icon_url, class_number, sort_field) "
                "values (?, ?, ?, ?, ?, ?);");
    s.bind(roomClassId).bind(roomClassId).bind(title).bind(iconUrl).bind(classNumber).bind(sortField);
    if (!s.run()) log("insertRoomClass error, please checking...");
}

// Categories come by rising sort_field, and those with an equal one by rising id, so the order is
// the same from call to call.
std::vector<RoomClass> PDataBase::getRoomClassLimitCount(int32_t count) {
    Statement s(m_db,
                "select room_class_id, title, icon_url, class_number from room_class "
                "order by sort_field asc, id asc limit ? ;");
    // To SQLite a negative limit means no limit, and 0 gives an empty list. This holds for the
    // other readers that take a count as well.
    s.bind(count);
    std::vector<RoomClass> classes;
    while (s.step()) {
        RoomClass c;
        c.roomClassId = s.int64(0);
        c.title = s.text(1);
        c.iconUrl = s.text(2);
        c.classNumber = s.int32(3);
        classes.push_back(std::move(c));
    }
    return classes;
}

void PDataBase::deleteRoomClass() {
    Statement s(m_db, "delete from room_class;");
    logWrite("deleteRoomClass", s.run());
}

// ---- rooms ----

void PDataBase::insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
    int64_t roomId, Text title, Text iconUrl, int32_t memberCount, int32_t maxNumber, int64_t roomClassId, Text dxIp,
    Text wtIp, Text port) {
    // roomId goes into both the row key and room_id, which getRoomByID relies on. A second insert
    // replaces the whole row, so a room stands in one category at a time: inserted again with
    // another roomClassId, it moves there. The icon address may be absent; an absent title, server
    // address or port makes the insert fail.
    Statement s(m_db,
                "insert or replace into room(id, room_id, title, icon_url, member_count, max_number, room_class_id, "
                "room_dxip,room_wtip, room_port) values (?, ?, ?, ?, ?, ?, ?, ?, ?,?);");
    s.bind(roomId).bind(roomId).bind(title).bind(iconUrl).bind(memberCount).bind(maxNumber).bind(roomClassId);
    s.bind(dxIp).bind(wtIp).bind(port);
    if (!s.run()) log("insertRoom error, please checking...");
}

std::vector<std::shared_ptr<Room>> PDataBase::getRoomListCount(int32_t count) {
    // The joined text is a temporary that lives to the end of this line. That is long enough, as
    // SQLite has compiled it by then and does not need the caller's text again.
    Statement s(m_db, (std::string(kRoomColumns) + "order by id limit ? ;").c_str());
    s.bind(count);
    return readRooms(s);
}

std::vector<std::shared_ptr<Room>> PDataBase::getRoomLimitCountSetRowCount(int64_t roomClassId, int32_t count) {
    Statement s(m_db, (std::string(kRoomColumns) + "where room_class_id = ? order by id limit ? ;").c_str());
    s.bind(roomClassId).bind(count);
    return readRooms(s);
}

// Gives one room at most, because the row key is unique. The list is empty when the room is
// unknown or readRoom turns its row down.
std::vector<std::shared_ptr<Room>> PDataBase::getRoomByID(int32_t roomId) {
    // room_id equals the row key.
    Statement s(m_db, (std::string(kRoomColumns) + "where id = ? and room_id = ? ;").c_str());
    s.bind(roomId).bind(roomId);
    return readRooms(s);
}

void PDataBase::deleteRoom() {
    Statement s(m_db, "delete from room;");
    logWrite("deleteRoom", s.run());
}

// ---- recent visits ----

void PDataBase::insertRecentVisitRoomSetRoomIdSetVisitTime(int64_t uid, int64_t roomId, int32_t visitTime) {
    // With the room's id as the row key the table holds one row for a room: a second visit to room
    // 5 replaces the first with its later time, so the room is not listed twice.
    Statement s(m_db, "insert or replace into recent_visit_room(id, uid, room_id, visit_time) values (?, ?, ?, ?);");
    s.bind(roomId).bind(uid).bind(roomId).bind(visitTime);
    logWrite("insertRecentVisitRoom", s.run());
}

std::vector<std::shared_ptr<Room>> PDataBase::getRecentVisitRoomLimitCountSetRowCount(int64_t uid, int32_t count) {
    // The join takes the room's details from the room table, so a visited room without a row there
    // is not listed. After deleteRoom this list is empty until the rooms are inserted again,
    // though the visits are still stored. The visit time is selected last, as column 9, behind the
    // nine columns of the room.
    Statement s(m_db,
                "select r.room_id, r.title, r.icon_url, r.member_count, r.max_number, r.room_class_id, r.room_dxip, "
                "r.room_wtip, r.room_port, rvr.visit_time from room r, recent_visit_room rvr "
                "where r.room_id = rvr.room_id and rvr.uid = ? order by rvr.visit_time desc limit ? ;");
    s.bind(uid).bind(count);
    std::vector<std::shared_ptr<Room>> rooms;
    while (s.step()) {
        // The category, recent-visit and login readers take a NULL text as the empty text.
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
        room->setVisitTime(s.int32(9));
        rooms.push_back(std::move(room));
    }
    return rooms;
}

// Goes by the room alone, whichever user the visit is stored for.
void PDataBase::deleteRecentVisitRoomByRoomID(int64_t roomId) {
    Statement s(m_db, "delete from recent_visit_room where room_id = ? ;");
    s.bind(roomId);
    logWrite("deleteRecentVisitRoomByRoomID", s.run());
}

void PDataBase::deleteRecentVisitRoom() {
    Statement s(m_db, "delete from recent_visit_room;");
    logWrite("deleteRecentVisitRoom", s.run());
}

// ---- saved logins and profiles ----

void PDataBase::insertLoginSetNameSetPassWordSetLoginTime(int64_t uid, Text userName, Text password,
                                                          int32_t loginTime) {
    // The user's id is the row key, so a user has one saved login, and signing in again overwrites
    // its name, password and time. The time decides the order in getLoginHistory and the choice in
    // getLastLoginUser.
    Statement s(m_db,
                "insert or replace into login(id, uid, user_name, password, login_time) values (?, ?, ?, ?, ?);");
    s.bind(uid).bind(uid).bind(userName).bind(password).bind(loginTime);
    logWrite("insertLogin", s.run());
}

// The latest sign-in comes first. Only the id, name and password are filled; the other fields of
// BKUser keep their initial values, and the profile is read with getUserByUID.
std::vector<BKUser> PDataBase::getLoginHistory() {
    Statement s(m_db, "select uid, user_name, password from login order by login_time desc;");
    std::vector<BKUser> users;
    while (s.step()) {
        BKUser user;
        user.uid = s.int64(0);
        user.loginName = s.text(1);
        user.password = s.text(2);
        users.push_back(std::move(user));
    }
    return users;
}

// Sorts like getLoginHistory but stops at the first row. Nothing is returned when no login is
// saved or there is no connection.
std::optional<BKUser> PDataBase::getLastLoginUser() {
    Statement s(m_db, "select uid, user_name, password from login order by login_time desc limit 1;");
    if (!s.step()) return std::nullopt;
    BKUser user;
    user.uid = s.int64(0);
    user.loginName = s.text(1);
    user.password = s.text(2);
    logf("user.uid = {}", user.uid);
    logf("tuid = {}", user.uid);
    return user;
}

void PDataBase::deleteLoginByUID(int64_t uid) {
    Statement s(m_db, "delete from login where uid = ? ;");
    s.bind(uid);
    logWrite("deleteLoginByUID", s.run());
}

void PDataBase::
    insertUserSetLoginNameSetScreenNameSetBirthdaySetGenderSetProvinceSetCitySetStatusSetExpirationDateSetLevelSetFrogLevelSetExperienceValueSetUpgradeRequirementsValueSetPoint(
        int64_t uid, Text loginName, Text screenName, int64_t birthday, int32_t gender, Text province, Text city,
        Text status, Text expirationDate, int32_t level, int32_t frogLevel, int64_t experienceValue,
        int64_t upgradeRequirementsValue, int64_t point) {
    // One row per user, keyed by uid and replaced as a whole: a text left absent does not keep its
    // old value but becomes NULL, or makes the insert fail where the column is "not null". Callers
    // therefore hand over the complete profile.
    Statement s(m_db,
                "insert or replace into user(id, uid, login_name, screen_name, birthday, gender, province, city, "
                "status, expiration_date, level, frog_level, experience_value, upgrade_requirements_value, point) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    s.bind(uid).bind(uid).bind(loginName).bind(screenName).bind(birthday).bind(gender).bind(province).bind(city);
    // expiration_date is declared as an integer column but receives a text. SQLite turns a text
    // that looks like a number into one and keeps others as they are: "20200131" is stored as a
    // number, "2020-01-31" as text.
    s.bind(status).bind(expirationDate).bind(level).bind(frogLevel).bind(experienceValue);
    s.bind(upgradeRequirementsValue).bind(point);
    logWrite("insertUser", s.run());
}

// NULL texts read as empty and a NULL birthday as 0. The password is not filled, since it is kept
// in the login table.
std::optional<BKUser> PDataBase::getUserByUID(int64_t uid) {
    Statement s(m_db,
                "select uid, login_name, screen_name, birthday, gender, province, city, status, expiration_date, "
                "level, frog_level, experience_value, upgrade_requirements_value, point from user where uid = ? ;");
    s.bind(uid);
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
    // Read as text whichever way SQLite stored it; a date kept as a number comes back as its
    // digits.
    user.vipExpirationDate = s.text(8);
    user._level = s.int32(9);
    user.frogLevel = s.int32(10);
    user.experienceValue = s.int64(11);
    user.upgradeRequirementsValue = s.int64(12);
    user.point = s.int64(13);
    return user;
}

void PDataBase::deleteUser() {
    Statement s(m_db, "delete from user;");
    logWrite("deleteUser", s.run());
}

// ---- search words ----

namespace {

// The statements for one table of search words. SQLite cannot take a table's name as a bound
// value, so the full texts are kept per table and the helpers below work with either set. The sets
// are filled by position, so their texts must stand in the order of these members, and a text's
// question marks must stay in the order in which its helper binds them.
struct KeyWordTable {
    const char* insert;
    const char* list;
    const char* find;
    const char* deleteByUid;
    // Removes the row with the given id and those with smaller ids, whichever user they belong to.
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

// True when this user already has exactly this word; SQLite's "=" tells upper from lower case
// here. A failed statement also gives false.
bool hasKeyWord(sqlite3* db, const KeyWordTable& t, int64_t uid, std::string_view word) {
    Statement s(db, t.find);
    s.bind(uid).bind(PDataBase::Text(word));
    return s.step();
}

// The insert names no row key, so "or replace" has nothing to go by; looking for the word first is
// what keeps it from being listed twice. A word searched again keeps its old row and does not move
// to the front of the list.
void insertKeyWord(sqlite3* db, const KeyWordTable& t, int64_t uid, std::string_view word) {
    if (hasKeyWord(db, t, uid, word)) {
        log("keyword is exists, so don't insert!");
        return;
    }
    Statement s(db, t.insert);
    s.bind(uid).bind(PDataBase::Text(word));
    logWrite("insertKeyWord", s.run());
}

// Later words have higher ids, so sorting by falling id puts the newest first.
std::vector<std::string> keyWordList(sqlite3* db, const KeyWordTable& t, int64_t uid, int32_t count) {
    Statement s(db, t.list);
    s.bind(uid).bind(count);
    std::vector<std::string> words;
    while (s.step()) words.push_back(s.text(0));
    return words;
}

// For a delete with exactly one question mark. The value may be a user, message, cell, type or
// state, depending on the SQL; operation serves only as the name in the log.
void runDelete(sqlite3* db, const char* sql, const char* operation, int64_t value) {
    Statement s(db, sql);
    s.bind(value);
    logWrite(operation, s.run());
}

// Skips the newest count rows and gives the id of the next older one, the place from which
// deleteUpTo can trim. With ids 1 to 12 and a count of 10, ids 12 to 3 are skipped and 2 is
// returned; deleting up to 2 leaves ten rows. With ten rows or fewer the result is -1, and
// deleting up to -1 removes nothing, as ids start at 1. Rows of all users are counted together.
int32_t rowIdAfter(sqlite3* db, const KeyWordTable& t, int32_t count) {
    Statement s(db, t.rowId);
    s.bind(count);
    return s.step() ? s.int32(0) : -1;
}

}  // namespace

void PDataBase::insertKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    insertKeyWord(m_db, kRoomWords, uid, keyWord);
}
std::vector<std::string> PDataBase::getKeyWordListSetRowCount(int64_t uid, int32_t count) {
    return keyWordList(m_db, kRoomWords, uid, count);
}
bool PDataBase::getKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    return hasKeyWord(m_db, kRoomWords, uid, keyWord);
}
void PDataBase::deleteSearchKeyWordByUid(int64_t uid) {
    runDelete(m_db, kRoomWords.deleteByUid, "deleteSearchKeyWordByUid", uid);
}
// Takes a row id, as getRowID returns it, and not a number of rows.
void PDataBase::deleteSearchKeyWord(int32_t rowId) {
    runDelete(m_db, kRoomWords.deleteUpTo, "deleteSearchKeyWord", rowId);
}
int32_t PDataBase::getRowID(int32_t count) { return rowIdAfter(m_db, kRoomWords, count); }

// From here on the same helpers work on the title words. The two tables are separate: a word may
// stand in both, and clearing one leaves the other alone.
void PDataBase::insertBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    insertKeyWord(m_db, kTitleWords, uid, keyWord);
}
std::vector<std::string> PDataBase::getBriskoTitleKeyWordListSetRowCount(int64_t uid, int32_t count) {
    return keyWordList(m_db, kTitleWords, uid, count);
}
bool PDataBase::getBriskoTitleKeyWordSetKeyWord(int64_t uid, std::string_view keyWord) {
    return hasKeyWord(m_db, kTitleWords, uid, keyWord);
}
void PDataBase::deleteBriskoTitleSearchKeyWordByUid(int64_t uid) {
    runDelete(m_db, kTitleWords.deleteByUid, "deleteBriskoTitleSearchKeyWordByUid", uid);
}
void PDataBase::deleteBriskoTitleSearchKeyWord(int32_t rowId) {
    runDelete(m_db, kTitleWords.deleteUpTo, "deleteBriskoTitleSearchKeyWord", rowId);
}
int32_t PDataBase::getBriskoTitleRowID(int32_t count) { return rowIdAfter(m_db, kTitleWords, count); }

// ---- settings ----

void PDataBase::insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(int64_t uid, bool shake,
                                                                                        bool sound, bool receiveMsg,
                                                                                        bool roomVideo,
                                                                                        bool roomVoice) {
    // uid is the row key, so the five switches are saved together and replace the earlier ones. To
    // change a single switch, the caller has to pass the present values of the other four.
    Statement s(m_db,
                "insert or replace into set_attribute (id, uid, msg_shake, msg_sound, receive_msg, room_video, "
                "room_voice) values (?, ?, ?, ?, ?, ?, ?);");
    s.bind(uid).bind(uid).bind(int32_t{shake}).bind(int32_t{sound}).bind(int32_t{receiveMsg});
    s.bind(int32_t{roomVideo}).bind(int32_t{roomVoice});
    logWrite("insertSetAttribute", s.run());
}

SetAttribute PDataBase::getSetAttributeByUID(int64_t uid) {
    Statement s(m_db,
                "select msg_shake, msg_sound, receive_msg, room_video, room_voice from set_attribute "
                "where uid = ? order by id limit 1;");
    s.bind(uid);
    // Without a saved row the switches keep the values SetAttribute starts with, and the caller
    // cannot tell these from saved ones.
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
    runDelete(m_db, "delete from set_attribute where uid = ? ;", "deleteSetAttributeByUID", uid);
}

// ---- pushed and system messages ----

void PDataBase::insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
    int64_t uid, int64_t messageId, Text title, Text content, Text time, int32_t type, int32_t roomId,
    Text iconUrl, Text nickName) {
    // The message's id is the row key, so a message that arrives twice is kept once.
    // message_has_read is not among the columns, so it takes its default of 0: a message inserted
    // again counts as unread again. An absent title or icon address is stored as empty, while an
    // absent content, time or nickname makes the insert fail.
    Statement s(m_db,
                "insert or replace into offmessage(id, uid, message_id, title, content, message_time, "
                "message_type,roomid,iconurl,nickname) values(?, ?, ?, ?, ?, ?, ?, ?, ?,?);");
    s.bind(messageId).bind(uid).bind(messageId).bind(orEmpty(title)).bind(content).bind(time).bind(type);
    s.bind(roomId).bind(orEmpty(iconUrl)).bind(nickName);
    logWrite("insertOffMessage", s.run());
}

// Rows with uid -1 belong to every user, so this query and the ones below for reading, counting
// and marking take them in beside the user's own. Each type is listed once, in rising order.
std::vector<int32_t> PDataBase::getMessageTypeListByUID(int64_t uid) {
    Statement s(m_db,
                "select distinct message_type from offmessage where (uid = ? or uid = -1) group by message_type "
                "order by message_type;");
    s.bind(uid);
    std::vector<int32_t> types;
    while (s.step()) types.push_back(s.int32(0));
    return types;
}

// A count gives one row even when nothing matches, so the 0 at the end stands for a failed
// statement. The type is bound before the user, the reverse of the parameters.
int32_t PDataBase::getNotReadMessageCountByTypeSetType(int64_t uid, int32_t type) {
    Statement s(m_db,
                "select count(id) from offmessage where message_has_read < 1 and message_type = ? and "
                "(uid = ? or uid = -1);");
    s.bind(type).bind(uid);
    return s.step() ? s.int32(0) : 0;
}

// Marks all messages of the type at once. A row with uid -1 has a single mark, so it then counts
// as read for every user.
void PDataBase::updateMessageHasReadSetType(int64_t uid, int32_t type) {
    Statement s(m_db,
                "update offmessage set message_has_read = 1 where message_type = ? and (uid = ? or uid = -1) ;");
    s.bind(type).bind(uid);
    logWrite("updateMessageHasRead", s.run());
}

std::vector<PushMessage> PDataBase::getMessageLimitCountByUidAndTypeSetTypeSetCount(int64_t uid, int32_t type,
                                                                                   int32_t count) {
    // The row key is the message's id, so "newest first" means the highest message id first and
    // not the latest message_time.
    Statement s(m_db,
                "select distinct uid, message_id, title, content, message_time, message_type,roomid,iconurl,nickname "
                "from offmessage where message_type = ? and (uid = ? or uid = -1) order by id desc limit ? ;");
    s.bind(type).bind(uid).bind(count);
    std::vector<PushMessage> messages;
    while (s.step()) {
        PushMessage m;
        m.setUid(s.int64(0));
        m.setMessageid(s.int64(1));
        m.setTitle(s.optText(2));
        m.setContent(s.optText(3));
        m.setMessageTime(s.optText(4));
        m.setMessageType(s.int32(5));
        m.setRoomID(s.int32(6));
        m.setIconUrl(s.optText(7));
        m.setNickName(s.optText(8));
        messages.push_back(std::move(m));
    }
    return messages;
}

void PDataBase::deleteMessageByMessageID(int64_t messageId) {
    runDelete(m_db, "delete from offmessage where message_id = ? ;", "deleteMessageByMessageID", messageId);
}

// Removes the type for all users, rows with uid -1 included.
void PDataBase::deleteMessageByType(int32_t type) {
    runDelete(m_db, "delete from offmessage where message_type = ? ;", "deleteMessageByType", type);
}

// ---- offline-chat conversations ----

void PDataBase::
    insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
        int64_t uid, int64_t fromUid, int32_t fromSex, int32_t unreadCount, Text content, Text time, int32_t roomId,
        Text iconUrl, Text fromNickName) {
    // The NULL key makes each call add a row. A conversation that is already listed has to be
    // changed with the updaters below; inserting it again would list it twice.
    Statement s(m_db,
                "insert or replace into offmessagelist(id, uid,fromid, fromsexid, unreadcount,content, "
                "message_time,roomid,iconurl,fromnickname) values(?, ?, ?, ?, ?, ?, ?, ?, ?,?);");
    s.bindNull().bind(uid).bind(fromUid).bind(fromSex).bind(unreadCount).bind(content).bind(time).bind(roomId);
    s.bind(orEmpty(iconUrl)).bind(fromNickName);
    logWrite("insertChatMessageList", s.run());
}

void PDataBase::updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(int64_t uid, int64_t fromUid,
                                                                               Text content, Text time,
                                                                               int32_t unreadCount, int32_t roomId) {
    // The new values are bound first, then the conditions. roomId is one of the values and not a
    // condition, so the conversation takes over the room passed here. When the conversation is not
    // listed nothing is added, and the log still says success. An absent content or time breaks
    // the "not null" rule and leaves the row as it was.
    Statement s(m_db,
                "update offmessagelist set unreadcount = ? , content =? , message_time = ?, roomid = ? "
                "where fromid = ? and (uid = ? or uid = -1) ;");
    s.bind(unreadCount).bind(content).bind(time).bind(roomId).bind(fromUid).bind(uid);
    logWrite("updateOffList", s.run());
}

void PDataBase::updateOffListIconUidSetFromIdSetIconUrl(int64_t uid, int64_t fromUid, Text iconUrl) {
    // Changes the icon and leaves the unread count and last message alone. The address does not go
    // through orEmpty as it does on insert: an absent one makes the update fail, and the old icon
    // stays.
    Statement s(m_db, "update offmessagelist set iconurl = ?  where fromid = ? and (uid = ? or uid = -1) ;");
    s.bind(iconUrl).bind(fromUid).bind(uid);
    logWrite("updateOffListIcon", s.run());
}

std::vector<OffMsgListItem> PDataBase::getoffMsgListByUid(int64_t uid) {
    // message_time is text and is compared character by character, so the latest comes first only
    // if the times are written from year to second with fixed widths: "2020-01-10" sorts after
    // "2020-01-09", but "2020-1-10" sorts before "2020-1-9". Equal times go by row id.
    Statement s(m_db,
                "select id,fromid,fromsexid,unreadcount,content,message_time,roomid,fromnickname,iconurl "
                "from offmessagelist where (uid = ? or uid = -1) order by message_time desc, id asc ;");
    s.bind(uid);
    std::vector<OffMsgListItem> items;
    while (s.step()) {
        OffMsgListItem item;
        item.Id = s.int64(0);
        item.fromUid = s.int64(1);
        item.fromSex = s.int32(2);
        item.unReadCount = s.int32(3);
        item.content = s.text(4);
        item.strTime = s.text(5);
        item.roomid = s.int32(6);
        item.strFromNickName = s.text(7);
        item.strIconUrl = s.text(8);
        items.push_back(std::move(item));
    }
    return items;
}

void PDataBase::deleteOffListUserByUidFromUidRoomId(int64_t uid, int64_t fromUid, int32_t roomId) {
    // User, partner and room must all match. Rows with uid -1, which getoffMsgListByUid also
    // lists, are not touched by a delete for another uid.
    Statement s(m_db, "delete from offmessagelist where uid = ? and fromid = ? and roomid = ?;");
    s.bind(uid).bind(fromUid).bind(roomId);
    logWrite("deleteOffListUser", s.run());
}

void PDataBase::deleteAllOffListByUid(int64_t uid) {
    runDelete(m_db, "delete from offmessagelist where uid = ? ;", "deleteAllOffListByUid", uid);
}

// Runs the same statement as deleteAllOffListByUid; only the name in the log differs. The messages
// themselves are in chatmessage and stay.
void PDataBase::deleteAllOffListUserByUid(int64_t uid) {
    runDelete(m_db, "delete from offmessagelist where uid = ? ;", "deleteAllOffListUserByUid", uid);
}

// ---- offline-chat messages ----

void PDataBase::
    insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
        int64_t uid, int64_t fromUid, int32_t isSelf, int32_t fromSex, int32_t toSex, Text content, Text time,
        int32_t roomId, Text iconUrl, Text fromNickName, Text toNickName) {
    // Each call adds a message under a new row id, and these ids give the order in which a
    // conversation is read back. The reader looks for fromid whatever isself holds, so a message
    // the user wrote also needs the partner's id there to appear in that conversation.
    Statement s(m_db,
                "insert or replace into chatmessage(id, uid,fromid, isself, fromsexid, tosexid,content, "
                "message_time,roomid,iconurl,fromnickname,tonickname) values(?, ?, ?, ?, ?, ?, ?, ?,?,?,?,?);");
    s.bindNull().bind(uid).bind(fromUid).bind(isSelf).bind(fromSex).bind(toSex).bind(content).bind(time);
    s.bind(roomId).bind(orEmpty(iconUrl)).bind(fromNickName).bind(toNickName);
    logWrite("insertChatMessage", s.run());
}

void PDataBase::updateChatMessageSendStateByUIdAndFromIdAndDateSetFromSex(int64_t uid, int64_t fromUid, Text time,
                                                                          int32_t value) {
    // The value is written to fromsexid and comes back as fromsex in the message list. The message
    // is found by its time, whose text must equal the stored one exactly; if several messages of
    // the conversation have the same time, all of them change.
    Statement s(m_db,
                "update chatmessage set fromsexid = ?  where uid = ? and fromid = ? and message_time=?;");
    s.bind(value).bind(uid).bind(fromUid).bind(time);
    logWrite("updateChatMessageSendState", s.run());
}

std::vector<BriskoChatMessage> PDataBase::getChatMessageListByUidFromUid(int64_t uid, int64_t fromUid) {
    // Messages come in the order they were stored, oldest first, whatever their message_time says.
    // The partner is bound before the user, the reverse of the parameters.
    Statement s(m_db,
                "select id,isself,fromsexid,content,message_time ,roomid,tosexid,iconurl from chatmessage "
                "where fromid = ? and (uid = ? or uid = -1) order by id ;");
    s.bind(fromUid).bind(uid);
    std::vector<BriskoChatMessage> messages;
    while (s.step()) {
        BriskoChatMessage m;
        m.Id = s.int32(0);
        m.isSelf = s.int32(1);
        m.fromsex = s.int32(2);
        m.messageContent = s.text(3);
        m.date = s.text(4);
        m.roomidx = s.int64(5);
        m.tosex = s.int32(6);
        m.imageUrl = s.text(7);
        // All rows found have the fromid that was asked for, so it is taken from the parameter and
        // not selected as a column.
        m.fromId = static_cast<int32_t>(fromUid);
        messages.push_back(std::move(m));
    }
    return messages;
}

void PDataBase::deleteMessageByIDUserId(int64_t rowId, int64_t uid) {
    // rowId is the Id that the message list returned. It already names one row; the user's id on
    // top of it keeps a message stored for somebody else from being deleted.
    Statement s(m_db, "delete from chatmessage where id = ? and uid = ? ;");
    s.bind(rowId).bind(uid);
    logWrite("deleteMessageByID", s.run());
}

void PDataBase::deleteAllMessageByUID(int64_t uid) {
    runDelete(m_db, "delete from chatmessage where uid = ? ;", "deleteAllMessageByUID", uid);
}

void PDataBase::deleteAllMessageByUIDBuddyUId(int64_t uid, int64_t buddyUid) {
    // Empties one conversation. Its entry in offmessagelist stays until
    // deleteOffListUserByUidFromUidRoomId removes it.
    Statement s(m_db, "delete from chatmessage where uid = ? and fromid = ?;");
    s.bind(uid).bind(buddyUid);
    logWrite("deleteAllMessageByUIDBuddyUId", s.run());
}

// ---- offline-message registration ----
// The tables that gain a row per insert are read newest row first: the last insert decides,
// found through the index instead of stepping through every row.

void PDataBase::insertOffMsgRegisterIsRegisterIsSetting(int64_t uid, int32_t isRegister, int32_t isSetting) {
    Statement s(m_db, "insert or replace into offmsgregister(id, uid, isregister,issetting) values (?, ?, ?,?);");
    s.bindNull().bind(uid).bind(isRegister).bind(isSetting);
    logWrite("insertOffMsgRegister", s.run());
}

int32_t PDataBase::getIsRegisterByUid(int64_t uid) {
    Statement s(m_db, "select isregister from offmsgregister where uid = ? order by id desc limit 1;");
    s.bind(uid);
    // A user without a row gets 1 here, whereas getIsSettingByUid answers 0 in that case.
    return s.step() ? s.int32(0) : 1;
}

int32_t PDataBase::getIsSettingByUid(int64_t uid) {
    Statement s(m_db, "select issetting from offmsgregister where uid = ? order by id desc limit 1;");
    s.bind(uid);
    return s.step() ? s.int32(0) : 0;
}

// Removes all rows of the user, not just the newest, so no older one comes to decide; both readers
// are back at their defaults, 1 and 0.
void PDataBase::deleteOffMsgRegister(int64_t uid) {
    runDelete(m_db, "delete from offmsgregister where uid = ? ;", "deleteOffMsgRegister", uid);
}

// ---- debate marks ----

void PDataBase::insertBriskoVoteRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId,
                                                             int32_t isVote) {
    // The table has no key of its own, so "or replace" has nothing to go by and a repeated vote
    // adds a row. The user is bound first, although the room is the first parameter.
    Statement s(m_db, "insert or replace into votelist(uid,roomid,topicid, isvote) values(?,?, ?, ?);");
    s.bind(uid).bind(roomId).bind(topicId).bind(isVote);
    logWrite("insertBriskoVote", s.run());
}

int32_t PDataBase::getIsVoteRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId) {
    // With no id column to sort by, the newest row is found through rowid, the key SQLite itself
    // keeps for each row and raises with each insert. Without a vote the answer is 0, the same as
    // for a stored 0.
    Statement s(m_db,
                "select isvote from votelist where roomid = ? and topicid = ? and uid = ? "
                "order by rowid desc limit 1;");
    s.bind(roomId).bind(topicId).bind(uid);
    if (!s.step()) return 0;
    const int32_t isVote = s.int32(0);
    logf("db isVote :{}", isVote);
    return isVote;
}

void PDataBase::insertBriskoShareRoomIDSetUidSetTopicidIsVote(int64_t roomId, int64_t uid, int32_t topicId,
                                                              int32_t isVote) {
    // Built like the vote list, in a table of its own: the share mark is also kept in a column
    // named isvote. Voting and sharing on the same topic do not affect each other.
    Statement s(m_db, "insert or replace into sharelist(uid,roomid,topicid, isvote) values(?,?, ?, ?);");
    s.bind(uid).bind(roomId).bind(topicId).bind(isVote);
    logWrite("insertBriskoShare", s.run());
}

int32_t PDataBase::getIsShareRoomIDSetUidSetTopicid(int64_t roomId, int64_t uid, int32_t topicId) {
    Statement s(m_db,
                "select isvote from sharelist where roomid = ? and topicid = ? and uid = ? "
                "order by rowid desc limit 1;");
    s.bind(roomId).bind(topicId).bind(uid);
    return s.step() ? s.int32(0) : 0;
}

void PDataBase::insertLocalNotiListByUidRoomIdTopicIdSegIndexNotiTag(int64_t uid, int32_t roomId, int32_t topicId,
                                                                     int32_t segIndex, int32_t notiTag) {
    // Earlier rows for the same topic stay, and getNotiTagByUidRoomIdTopicId returns the newest
    // one's tag. The segment index is stored but takes no part in that lookup.
    Statement s(m_db,
                "insert or replace into localnotilist(id, uid, roomid,topicid,segindex,notitag) "
                "values (?, ?, ?,?,?,?);");
    s.bindNull().bind(uid).bind(roomId).bind(topicId).bind(segIndex).bind(notiTag);
    logWrite("insertLocalNotiList", s.run());
}

int32_t PDataBase::getNotiTagByUidRoomIdTopicId(int64_t uid, int32_t roomId, int32_t topicId) {
    Statement s(m_db,
                "select notitag from localnotilist where uid = ? and roomid =? and topicid =? "
                "order by id desc limit 1;");
    s.bind(uid).bind(roomId).bind(topicId);
    // 0 stands for "no tag stored", so a stored tag of 0 could not be told apart from none.
    return s.step() ? s.int32(0) : 0;
}

void PDataBase::insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(int64_t roomId, int64_t uid,
                                                                                       int32_t topicId,
                                                                                       int32_t voiceIndex,
                                                                                       int64_t speakerId, Text url) {
    // The room's column is spelled "rommid" in the table, its index and the statements here. Files
    // of earlier runs hold that name, so it has to be used as it stands.
    Statement s(m_db,
                "insert or replace into briskovoicelist(id,uid,rommid,topicid, voiceindex, useruseridx,url) "
                "values(?,?, ?, ?, ?, ?, ?);");
    s.bindNull().bind(uid).bind(roomId).bind(topicId).bind(voiceIndex).bind(speakerId).bind(url);
    logWrite("insertVoiceList", s.run());
}

std::vector<BriskoChatMessage> PDataBase::getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(
    int64_t uid, int64_t roomId, int32_t topicId, int32_t voiceIndex, int64_t speakerId, Text url) {
    // Asks whether this very voice entry has been stored: a list that is not empty means yes. All
    // six values must match, and an absent url matches nothing, since a comparison with NULL is
    // not true in SQL. Only Id is filled in the returned messages.
    Statement s(m_db,
                "select id from briskovoicelist where uid = ? and rommid = ? and topicid = ? and voiceindex = ? "
                "and useruseridx = ? and url = ? order by id;");
    s.bind(uid).bind(roomId).bind(topicId).bind(voiceIndex).bind(speakerId).bind(url);
    std::vector<BriskoChatMessage> played;
    while (s.step()) {
        BriskoChatMessage m;
        m.Id = s.int32(0);
        played.push_back(std::move(m));
    }
    return played;
}

void PDataBase::deleteAllVoicesByUid(int64_t uid) {
    runDelete(m_db, "delete from briskovoicelist where uid = ? ;", "deleteAllVoicesByUid", uid);
}

void PDataBase::deleteVoicesByUidRoomidTopicId(int64_t uid, int64_t roomId, int32_t topicId) {
    Statement s(m_db, "delete from briskovoicelist where uid = ? and rommid = ? and topicid = ? ;");
    s.bind(uid).bind(roomId).bind(topicId);
    logWrite("deleteVoicesByUid", s.run());
}

// ---- flags ----

void PDataBase::insertHangeRoomSetHangeStateSetRoomID(int32_t uid, int32_t state, int32_t roomId) {
    // Adds a row per call, and getHangeType reads the newest. The binds run room, state, user, the
    // reverse of the parameters.
    Statement s(m_db, "insert or replace into set_hange_room(id,room_id,hange_state,uid) values(?, ?, ?, ?);");
    s.bindNull().bind(roomId).bind(state).bind(uid);
    logWrite("insertHangeRoom", s.run());
}

void PDataBase::updateHangeRoomSetHangeStateSetRoomID(int64_t uid, int32_t state, int32_t roomId) {
    // A Statement without a connection would do nothing either; leaving here puts this line in the
    // log instead of the error line of logWrite.
    if (m_db == nullptr) {
        log("db is released!");
        return;
    }
    // Writes the room and state into every row the user has. A user without a row gets none from
    // this, so insertHangeRoomSetHangeStateSetRoomID has to come first.
    Statement s(m_db, "update set_hange_room set room_id = ?,hange_state = ? where uid = ?;");
    s.bind(roomId).bind(state).bind(uid);
    logWrite("updateHangeRoom", s.run());
}

void PDataBase::deleteHangeRoom(int64_t uid) {
    runDelete(m_db, "delete from set_hange_room where uid = ?;", "deleteHangeRoom", uid);
}

// Gives the newest row as texts: room 12 with state 1 becomes "roomid" = "12" and "hangeState" =
// "1". Without a row the map is empty, so callers have to check for the keys before using them.
std::map<std::string, std::string> PDataBase::getHangeType(int64_t uid) {
    Statement s(m_db, "select room_id,hange_state from set_hange_room where uid = ? order by id desc limit 1;");
    s.bind(uid);
    std::map<std::string, std::string> state;
    if (s.step()) {
        state["roomid"] = std::to_string(s.int64(0));
        state["hangeState"] = std::to_string(s.int64(1));
    }
    return state;
}

void PDataBase::insertScratchFlagSetScratchState(int32_t cellId, int32_t state) {
    // Adds a row per call even for a cell already stored; getScratchType then goes by the newest.
    Statement s(m_db, "insert or replace into  set_scratch_flag(id,cell_id,scratch_state) values(?, ?, ?);");
    s.bindNull().bind(cellId).bind(state);
    logWrite("insertScratchFlag", s.run());
}

// Changes all rows of the cell and adds none: a cell that was not inserted before stays unknown.
void PDataBase::updateScratchStateSetState(int32_t cellId, int32_t state) {
    Statement s(m_db, "update set_scratch_flag set scratch_state = ? where cell_id = ?;");
    s.bind(state).bind(cellId);
    logWrite("updateScratchState", s.run());
}

int32_t PDataBase::getScratchType(int32_t cellId) {
    Statement s(m_db, "select scratch_state from set_scratch_flag where cell_id = ? order by id desc limit 1;");
    s.bind(cellId);
    // A cell without a row gives 2 and not 0, so a stored 0 can be told from a cell that is not
    // stored. A stored 2 reads the same as no row.
    return s.step() ? s.int32(0) : 2;
}

void PDataBase::deleteScratchId(int32_t cellId) {
    runDelete(m_db, "delete from set_scratch_flag where cell_id = ?;", "deleteScratchId", cellId);
}

// Takes a state and not a cell: the rows of all cells in that state go, and cells in other states
// stay.
void PDataBase::deleteAllScratchId(int32_t state) {
    runDelete(m_db, "delete from set_scratch_flag where scratch_state = ?;", "deleteAllScratchId", state);
}
