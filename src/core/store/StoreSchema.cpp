/*
 * Brings a database up to the store's fixed set of tables and indexes, and gives other code the
 * names of those tables. The SQL texts are the single source for both: one function executes them,
 * the other cuts the table names out of them, so a table added to the list is also picked up by
 * the repair code that loops over the names. Statements go one at a time through a helper that
 * logs a failure and carries on, so callers get no result and must check the database themselves
 * if they need certainty.
 */
#include "core/store/StoreSchema.h"

#include "platform/foundation/Log.h"

#include <sqlite3.h>

#include <array>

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
    // A message's arrival reads its sender's newest conversation row: in this order, without a sort.
    "CREATE INDEX IF NOT EXISTS offmessagelist_from_time ON offmessagelist (fromid, message_time DESC);",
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

// Runs one statement; a failure is logged with `what` and SQLite's error text.
void run(sqlite3* db, const char* sql, const char* what) {
    // Null from the start, so the log line and the free below have a defined value even when
    // SQLite supplies no message.
    char* error = nullptr;
    // A failure ends only this statement: nothing is thrown or returned, and the caller goes on to
    // its next one.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        logf("{} failed: {}", what, error != nullptr ? error : "");
    // SQLite allocates the message, so it must be released with SQLite's own free, and only after
    // the log line has used it. On success the pointer is null and the call does nothing.
    sqlite3_free(error);
}

}  // namespace

// Can be run again on a file that already has everything, since each statement tests for existence
// first. That test is by name only: a table already there with other columns stays as it is. No
// transaction is opened here, so unless the caller holds one each statement commits by itself, and
// a stop halfway leaves the earlier ones in place for the next run to complete. StoreRepair runs
// it on a new file before copying rows, and after VACUUM to make again the indexes it took out of
// the schema.
void StoreSchema::ensure(sqlite3* db) {
    // Tables come before indexes because CREATE INDEX fails when its table does not exist.
    for (const char* sql : kCreateTables) run(db, sql, "create table");
    // Files of earlier runs: offmessagelist_from_time serves every look-up by sender.
    run(db, "DROP INDEX IF EXISTS offmessagelist_fromid;", "drop index");
    // On a file that already holds rows, making a missing index reads its whole table once; an
    // index already there costs next to nothing. An index has to be in one of the two lists to
    // come back after StoreRepair::mendIndexes has removed the index rows from the schema.
    for (const char* sql : kCreateIndexes) run(db, sql, "create index");
    // The second list also holds the uid indexes of user and set_attribute. It too needs the
    // tables made above.
    for (const char* sql : kMoreIndexes) run(db, sql, "create index");
}

// Names in creation order, which is also the order in which StoreRepair copies the tables. The
// views point into the string literals, so they stay valid for the whole run, but they are not
// null-terminated at the end of the name: make a std::string before passing one to a C function.
// StoreRepair puts the names between quotes without escaping, so a name must contain no quote
// character.
const std::vector<std::string_view>& StoreSchema::tables() {
    // Built once, on the first call; C++ makes that initialization safe when several threads
    // arrive together. Later calls return the same vector.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        // Taken by value, so cutting the prefix moves only this view and leaves the array's entry
        // as it was.
        for (std::string_view sql : kCreateTables) {
            // "CREATE TABLE IF NOT EXISTS <name> (..."
            sql.remove_prefix(std::string_view("CREATE TABLE IF NOT EXISTS ").size());
            // The name ends at the first space, so each statement needs the exact prefix and a
            // space before its parenthesis. For "sharelist (uid integer ..." the space is at index
            // 9 and the first 9 characters give "sharelist"; written as "sharelist(uid integer
            // ..." it would give "sharelist(uid".
            out.push_back(sql.substr(0, sql.find(' ')));
        }
        return out;
    }();
    return names;
}
