#pragma once
// What the store's source files share (not for other modules): one use of a kept statement of
// the shared connection, the readers of its rows, and the store's write templates.

#include "core/store/PDataBase.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreRepair.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace storesql {

// Whether a query plan observer is set (PDataBase::setQueryPlanObserver): spares each statement
// the observer's lock while none is.
inline std::atomic<bool> planObserved{false};

// Explains `sql` on `db` and hands the plan's detail lines to the observer, if one is set.
void reportPlan(sqlite3* db, const char* sql);

// One use of a kept statement of the shared connection, holding the connection's lock:
// bind by position (from 1), step, and hand the statement back.
class Statement {
public:
    Statement(StoreConnection* connection, const char* sql) : m_connection(connection) {
        if (connection == nullptr) return;
        m_lock = std::unique_lock(connection->mutex());
        m_stmt = connection->acquire(sql);
        if (m_stmt != nullptr && planObserved.load(std::memory_order_acquire)) reportPlan(connection->handle(), sql);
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
void logWrite(const char* operation, bool done);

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

inline PDataBase::Text orEmpty(PDataBase::Text text) { return text ? text : PDataBase::Text(std::string_view()); }

}  // namespace storesql

// A write of its own: binds `args` and runs. A write that fails because the file is damaged
// has the file repaired (once per object) and runs again.
template <class... Args>
bool PDataBase::writeRow(int64_t* rowId, const char* sql, const Args&... args) {
    for (int attempt = 0;; ++attempt) {
        bool damaged = false;
        {
            storesql::Statement s(conn(), sql, args...);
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
    storesql::logWrite(operation, write(sql, args...));
}
