// The store file read page by page: the rows of a table's tree, the pages no tree reaches, and
// the committed pages of the write-ahead log in place of the file's.
#include "core/store/StorePages.h"
#include "support/DataRoot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace storepagestest {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
}

// The texts of the rows of table `name`, read through its tree.
std::set<std::string> texts(const StorePages& pages, const std::string& name) {
    std::set<std::string> out;
    const auto roots = pages.tableRoots();
    const auto root = roots.find(name);
    if (root == roots.end()) return out;
    std::set<uint32_t> reached;
    bool whole = false;
    for (const auto& row : pages.treeRows(root->second, reached, whole))
        if (row.values.size() == 2 && row.values[1].kind == StorePages::Value::Kind::Text)
            out.insert(row.values[1].bytes);
    return out;
}

// A table's rows written after the last fold of the log are only in the log: read with it,
// they are there; read without it, the file holds only what was folded.
TEST(StorePages, TheLogsCommittedPagesStandInForTheFiles) {
    const testsupport::ScopedDataRoot root;
    const fs::path file = root.path() / "log.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, "PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    exec(db, "CREATE TABLE note (id integer primary key, text text not null);");
    exec(db, "INSERT INTO note (text) VALUES ('folded');");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE);");
    // A long text spills onto overflow pages.
    const std::string longText(5000, 'l');
    exec(db, "BEGIN; INSERT INTO note (text) VALUES ('logged'); INSERT INTO note (text) VALUES ('" + longText +
                 "'); COMMIT;");
    const std::string bytes = readAll(file);
    const std::string log = readAll(file.string() + "-wal");
    sqlite3_close(db);

    ASSERT_FALSE(log.empty());
    const StorePages withLog(bytes, log);
    EXPECT_EQ(texts(withLog, "note"), (std::set<std::string>{"folded", "logged", longText}));
    const StorePages fileOnly(bytes);
    EXPECT_EQ(texts(fileOnly, "note"), (std::set<std::string>{"folded"}));
    // A log cut inside its last frame keeps the frames before it.
    const StorePages cutLog(bytes, std::string_view(log).substr(0, log.size() - 100));
    EXPECT_EQ(texts(cutLog, "note").count("folded"), 1u);
}

// A table whose inner page is lost: its leaves are still found, and the rows of each go to the
// one shape they all fit.
TEST(StorePages, LeavesNoTreeReachesAreFoundAndMatchedByShape) {
    const testsupport::ScopedDataRoot root;
    const fs::path file = root.path() / "leaves.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, "PRAGMA page_size = 512;");
    exec(db, "CREATE TABLE note (id integer primary key autoincrement, text text not null, n integer);");
    exec(db, "BEGIN;");
    for (int i = 1; i <= 300; ++i) exec(db, "INSERT INTO note (text, n) VALUES ('note " + std::to_string(i) + "', 7);");
    exec(db, "COMMIT;");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'note'", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const auto rootPage = static_cast<uint32_t>(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    std::string bytes = readAll(file);
    // The table's root, an inner page of a tree this big, zeroed.
    std::fill_n(bytes.begin() + static_cast<long>((rootPage - 1) * 512), 512, '\0');
    const StorePages pages(bytes);
    std::set<uint32_t> reached;
    bool whole = true;
    EXPECT_TRUE(pages.treeRows(rootPage, reached, whole).empty());
    EXPECT_FALSE(whole);
    const StorePages::Shape note = {{true, false, true}, {false, true, false}, {true, false, false}};
    const StorePages::Shape other = {{true, false, true}, {true, true, false}, {true, false, false}};
    size_t fitting = 0;
    for (const auto& [page, rows] : pages.looseLeaves(reached)) {
        for (const auto& row : rows) {
            if (!StorePages::fits(row, note)) continue;
            EXPECT_FALSE(StorePages::fits(row, other));
            EXPECT_EQ(row.values[1].bytes, "note " + std::to_string(row.rowid));
            ++fitting;
        }
    }
    EXPECT_EQ(fitting, 300u);
}

}  // namespace storepagestest
