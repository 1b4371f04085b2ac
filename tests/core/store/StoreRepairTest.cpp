// A damaged store file: what still reads is kept, a damaged index is built again in place, and
// two users of the store never lose each other's rows to a repair.
#include "StoreTestSupport.h"
#include "core/models/Room.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using storetest::PDataBaseTest;
using storetest::Raw;

namespace {

using Bytes = std::string;
constexpr size_t kPage = 4096;
constexpr int kMessages = 3000;
constexpr int kConversations = 40;
constexpr int64_t kUser = 5;

Bytes readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(n, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xff);
    return out;
}

void replacePage(const fs::path& file, int64_t page, const Bytes& bytes) {
    Bytes all = readAll(file);
    const size_t at = static_cast<size_t>(page - 1) * kPage;
    ASSERT_LE(at + kPage, all.size());
    all.replace(at, kPage, bytes);
    writeAll(file, all);
}

std::string joined(const platform::LogCapture& capture) {
    std::string text;
    for (const auto& line : capture.lines()) text += line + "\n";
    return text;
}

std::string messageText(int i) { return "message " + std::to_string(i) + " " + std::string(40, 'x'); }

void insertMessage(PDataBase& db, int i) {
    db.insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
        kUser, 100 + i % kConversations, 0, 1, 2, messageText(i), "2024-06-01 12:00:00", 7, "", "from", "to");
}

// 3,000 chat messages over 40 conversations, every connection closed afterwards (the log
// folded into the file), as a store looks between two runs.
void fillStore() {
    PDataBase db;
    ASSERT_TRUE(db.open());
    db.doBegin();
    for (int i = 1; i <= kMessages; ++i) insertMessage(db, i);
    for (int c = 0; c < kConversations; ++c)
        db.insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
            kUser, 100 + c, 1, c, "last", "2024-06-01 12:00:00", 7, "", "partner " + std::to_string(c));
    db.doCommit();
    db.close();
    PDataBase::closeConnections();
}

// Asks the damaged file directly (before the store sees it), one row at a time by its id: the
// rows of a table that still read, id -> text.
std::map<int64_t, std::string> readable(const fs::path& file, const std::string& sql, int64_t last) {
    std::map<int64_t, std::string> rows;
    if (fs::is_directory(file)) return rows;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        for (int64_t id = 1; id <= last; ++id) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(stmt, 1, id);
                if (sqlite3_step(stmt) == SQLITE_ROW)
                    rows[id] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return rows;
}

constexpr const char* kMessageById = "select content from chatmessage where id = ?";
constexpr const char* kConversationById = "select fromnickname from offmessagelist where id = ?";

std::map<int64_t, std::string> stored(const std::string& sql) {
    std::map<int64_t, std::string> rows;
    Raw raw;
    for (const auto& row : raw.rows(sql)) {
        const size_t bar = row.find('|');
        rows[std::stoll(row.substr(0, bar))] = row.substr(bar + 1);
    }
    return rows;
}

// The page of each row of `table` in the sound file at `file`: its leaves in tree order hold
// its rows in id order.
std::map<int64_t, int64_t> pagesOfRows(const fs::path& file, const std::string& table) {
    std::map<int64_t, int64_t> pages;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::pair<int64_t, int>> leaves;  // page, rows on it
    sqlite3_stmt* stmt = nullptr;
    const std::string leafSql =
        "select pageno, ncell from dbstat where name = '" + table + "' and pagetype = 'leaf' order by path";
    sqlite3_prepare_v2(db, leafSql.c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        leaves.emplace_back(sqlite3_column_int64(stmt, 0), sqlite3_column_int(stmt, 1));
    sqlite3_finalize(stmt);
    const std::string idSql = "select id from " + table + " order by id";
    sqlite3_prepare_v2(db, idSql.c_str(), -1, &stmt, nullptr);
    for (const auto& [page, count] : leaves)
        for (int i = 0; i < count && sqlite3_step(stmt) == SQLITE_ROW; ++i) pages[sqlite3_column_int64(stmt, 0)] = page;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return pages;
}

// The pages of `damaged` that no longer read as they were in `sound`: changed, or not there
// whole.
std::set<int64_t> lostPages(const Bytes& sound, const fs::path& damaged) {
    std::set<int64_t> lost;
    const Bytes now = fs::is_regular_file(damaged) ? readAll(damaged) : Bytes();
    for (size_t at = 0; at < sound.size(); at += kPage) {
        if (at + kPage > now.size() || now.compare(at, kPage, sound, at, kPage) != 0)
            lost.insert(static_cast<int64_t>(at / kPage) + 1);
    }
    return lost;
}

// The rows of `all` (id -> text) whose page is not lost.
std::map<int64_t, std::string> onPagesThatRead(const std::map<int64_t, std::string>& all,
                                               const std::map<int64_t, int64_t>& pages, const std::set<int64_t>& lost) {
    std::map<int64_t, std::string> rows;
    for (const auto& [id, text] : all) {
        const auto page = pages.find(id);
        if (page != pages.end() && lost.count(page->second) == 0) rows[id] = text;
    }
    return rows;
}

// The rows kept are the rows that read, no more and no fewer (the ids that differ listed).
void expectSameRows(const std::map<int64_t, std::string>& kept, const std::map<int64_t, std::string>& readable) {
    std::string differ;
    for (const auto& [id, text] : kept) {
        const auto it = readable.find(id);
        if (it == readable.end() || it->second != text) differ += " +" + std::to_string(id);
    }
    for (const auto& [id, text] : readable)
        if (!kept.count(id)) differ += " -" + std::to_string(id);
    EXPECT_EQ(differ, "") << kept.size() << " kept, " << readable.size() << " readable";
}

int64_t pageOf(const std::string& sql) {
    Raw raw;
    return std::stoll(raw.rows(sql).at(0));
}

// The files and folders set aside beside the store.
std::vector<fs::path> asideFiles() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(PDataBase::databasePath().parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("corvina.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    return out;
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    bool indexesOnly = false;
};

const std::vector<Damage> kDamage = {
    {"index root zeroed",
     [](const fs::path& file) {
         replacePage(file, pageOf("select rootpage from sqlite_master where name = 'chatmessage_key'"),
                     Bytes(kPage, '\0'));
     },
     true},
    {"one data page garbled",
     [](const fs::path& file) {
         // A leaf of the message table from the middle of the file.
         Raw raw;
         const auto leaves = raw.rows(
             "select pageno from dbstat where name = 'chatmessage' and pagetype = 'leaf' "
             "order by pageno");
         ASSERT_GT(leaves.size(), 10u);
         const int64_t page = std::stoll(leaves[leaves.size() / 2]);
         replacePage(file, page, randomBytes(kPage, 7));
     }},
    {"page 3 zeroed", [](const fs::path& file) { replacePage(file, 3, Bytes(kPage, '\0')); }},
    {"truncated", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) * 3 / 5); }},
    // SQLite refuses a file shorter than its header says: nothing reads through SQL.
    {"cut by its last page", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - kPage); }},
    {"cut to half", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
    {"random", [](const fs::path& file) { writeAll(file, randomBytes(fs::file_size(file), 1)); }},
    {"directory",
     [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
         writeAll(file / "inside", "x");
     }},
};

// A message written through the store comes back from it.
void expectRoundTrip() {
    PDataBase db;
    ASSERT_TRUE(db.open());
    insertMessage(db, kMessages + 1);
    const auto list = db.getChatMessageListByUidFromUid(kUser, 100 + (kMessages + 1) % kConversations);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().messageContent, messageText(kMessages + 1));
    db.close();
}

}  // namespace

// Each kind of damage, found by the check at the start of a run: every row on a page that
// still reads is in the store afterwards (every row SQL still reads among them), with the count
// logged; a file whose only damage is an index keeps its place.
TEST_F(PDataBaseTest, DamagedFileKeepsEveryReadableRow) {
    for (const auto& damage : kDamage) {
        SCOPED_TRACE(damage.name);
        removeFile();
        fillStore();
        const fs::path file = PDataBase::databasePath();
        const Bytes sound = readAll(file);
        const auto messagePages = pagesOfRows(file, "chatmessage");
        const auto conversationPages = pagesOfRows(file, "offmessagelist");
        const auto allMessages = readable(file, kMessageById, kMessages);
        const auto allConversations = readable(file, kConversationById, kConversations);
        ASSERT_EQ(messagePages.size(), static_cast<size_t>(kMessages));
        damage.apply(file);
        const std::set<int64_t> lost = lostPages(sound, file);
        const auto messages = onPagesThatRead(allMessages, messagePages, lost);
        const auto conversations = onPagesThatRead(allConversations, conversationPages, lost);
        const auto messagesSqlReads = readable(file, kMessageById, kMessages);
        for (const auto& [id, text] : messagesSqlReads) EXPECT_EQ(messages.count(id), 1u) << id;
        if (damage.indexesOnly) {
            ASSERT_EQ(messages.size(), static_cast<size_t>(kMessages));
        }
        if (std::string(damage.name) == "one data page garbled") {
            EXPECT_LT(messages.size(), static_cast<size_t>(kMessages));
            EXPECT_GT(messages.size(), static_cast<size_t>(kMessages) * 9 / 10);
        }
        if (std::string(damage.name) == "cut to half") {
            EXPECT_LT(messages.size(), static_cast<size_t>(kMessages));
            EXPECT_GT(messages.size(), static_cast<size_t>(kMessages) / 5);
        }
        std::printf("[ %s ] %zu messages and %zu conversations on pages that read, %zu messages read by SQL\n",
                    damage.name, messages.size(), conversations.size(), messagesSqlReads.size());

        platform::LogCapture capture;
        PDataBase::checkFilesAgain();  // as at the start of a run
        { PDataBase init; }
        expectSameRows(stored("select id, content from chatmessage"), messages);
        expectSameRows(stored("select id, fromnickname from offmessagelist"), conversations);
        EXPECT_EQ(asideFiles().size(), 1u);  // the file as it was found
        if (damage.indexesOnly) {
            EXPECT_TRUE(capture.contains("only its indexes were damaged")) << joined(capture);
            Raw raw;
            EXPECT_EQ(raw.rows("pragma quick_check"), std::vector<std::string>{"ok"});
        } else {
            EXPECT_TRUE(capture.contains("moved aside as " + file.string() + ".damaged-")) << joined(capture);
        }
        if (!damage.indexesOnly && std::string(damage.name) != "directory") {
            EXPECT_TRUE(
                capture.contains(std::to_string(messages.size() + conversations.size()) + " rows that still read"))
                << joined(capture);
        }
        expectRoundTrip();

        // The next start finds a sound file and leaves it in place.
        capture.clear();
        PDataBase::checkFilesAgain();
        expectRoundTrip();
        EXPECT_FALSE(capture.contains("is not a sound database"));
        EXPECT_EQ(asideFiles().size(), 1u);
    }
}

// Damage the start did not see shows on a write, which repairs the file once and is not lost.
TEST_F(PDataBaseTest, WriteThatFailsForDamageRepairsTheFileOnce) {
    for (const char* name : {"random", "truncated"}) {
        SCOPED_TRACE(name);
        removeFile();
        fillStore();
        { PDataBase checked; }
        PDataBase::closeConnections();
        for (const auto& damage : kDamage)
            if (std::string(damage.name) == name) damage.apply(PDataBase::databasePath());
        platform::LogCapture capture;
        PDataBase db;  // opens the file again, unchecked
        ASSERT_TRUE(db.open());
        db.doBegin();  // a batch that starts on a damaged file is kept whole
        for (int i = 1; i <= 3; ++i) db.insertLoginSetNameSetPassWordSetLoginTime(i, "name", "secret", i);
        db.doCommit();
        EXPECT_EQ(db.getLoginHistory().size(), 3u);
        EXPECT_EQ(capture.count("moved aside as"), 1u) << joined(capture);
        EXPECT_EQ(asideFiles().size(), 1u);
        db.close();
    }
}

// Two store objects open on one file and two threads writing when the damage shows: one
// repair, and both rows are in the sound file.
TEST_F(PDataBaseTest, TwoObjectsRepairingAtOnceKeepBothRows) {
    fillStore();
    { PDataBase checked; }
    PDataBase::closeConnections();
    for (const auto& damage : kDamage)
        if (std::string(damage.name) == "random") damage.apply(PDataBase::databasePath());
    platform::LogCapture capture;
    PDataBase first;
    PDataBase second;
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    std::thread a([&] { first.insertLoginSetNameSetPassWordSetLoginTime(1, "first", "p", 1); });
    std::thread b([&] { second.insertLoginSetNameSetPassWordSetLoginTime(2, "second", "p", 2); });
    a.join();
    b.join();
    first.close();
    second.close();
    Raw raw;
    EXPECT_EQ(raw.rows("select uid, user_name from login order by uid"),
              (std::vector<std::string>{"1|first", "2|second"}));
    EXPECT_EQ(capture.count("moved aside as"), 1u) << joined(capture);
    EXPECT_EQ(asideFiles().size(), 1u);
}

// Another process repaired the file first: it set the damaged file aside and put a sound one
// with its acknowledged row in place. This store's write then fails on the old file; it moves
// to the new one and neither sets it aside nor loses the other's row.
TEST_F(PDataBaseTest, RepairAfterAnotherRepairKeepsTheNewFile) {
    fillStore();
    { PDataBase checked; }
    PDataBase::closeConnections();
    const fs::path file = PDataBase::databasePath();
    for (const auto& damage : kDamage)
        if (std::string(damage.name) == "random") damage.apply(file);
    platform::LogCapture capture;
    PDataBase db;
    ASSERT_TRUE(db.open());
    // The other process: the damaged file aside, a new one with its row.
    fs::rename(file, file.string() + ".damaged-other");
    {
        Raw other;
        other.exec(
            "CREATE TABLE login (id integer primary key autoincrement, user_name text not null, "
            "password text not null, uid integer not null, login_time integer not null);");
        other.exec("INSERT INTO login VALUES (1, 'other', 'p', 1, 1);");
    }
    db.insertLoginSetNameSetPassWordSetLoginTime(2, "this", "p", 2);
    db.close();
    Raw raw;
    EXPECT_EQ(raw.rows("select uid, user_name from login order by uid"),
              (std::vector<std::string>{"1|other", "2|this"}));
    EXPECT_EQ(capture.count("moved aside as"), 0u) << joined(capture);
    EXPECT_EQ(asideFiles().size(), 1u);  // only the other's
}
