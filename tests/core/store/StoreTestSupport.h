#pragma once
// What the store's tests share: a direct look at the file and a fixture that starts each case
// without a store folder.
#include "core/store/PDataBase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace storetest {

namespace fs = std::filesystem;

// A direct connection for looking at the file behind the store's back.
class Raw {
public:
    Raw() {
        EXPECT_EQ(sqlite3_open(PDataBase::databasePath().string().c_str(), &m_db), SQLITE_OK);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~Raw() { sqlite3_close(m_db); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        sqlite3_free(error);
    }
    // Every row of the query, columns joined by '|'.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c > 0) row += '|';
                const auto* t = sqlite3_column_text(stmt, c);
                row += t != nullptr ? reinterpret_cast<const char*>(t) : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(stmt);
        return out;
    }
    int64_t count(const std::string& table) { return std::stoll(rows("select count(*) from " + table)[0]); }

private:
    sqlite3* m_db = nullptr;
};

class PDataBaseTest : public ::testing::Test {
protected:
    void SetUp() override { removeFile(); }
    static void removeFile() {
        std::error_code ec;
        PDataBase::closeConnections();
        fs::remove_all(PDataBase::databasePath().parent_path(), ec);
    }
};

}  // namespace storetest
