#include "core/store/StoreConnection.h"

#include "core/store/StoreFiles.h"
#include "core/store/StoreRepair.h"
#include "core/store/StoreSchema.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>

using platform::log;
using platform::logf;

namespace {

constexpr int kBusyTimeoutMs = 10000;

// The open connections by path, and the paths this process has checked.
std::mutex g_registryMutex;
std::map<std::string, std::shared_ptr<StoreConnection>> g_registry;
std::set<std::string> g_checked;
// One repair at a time in the process.
std::mutex g_repairMutex;

sqlite3* openHandle(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        logf("sqlite3_open {} failed: {}", path, StoreConnection::errorText(db));
        sqlite3_close(db);
        return nullptr;
    }
    // Another process holding the file's lock makes this connection wait instead of failing.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // With the write-ahead log a commit needs no flush to disk of its own.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    return db;
}

// The connections of files that are gone and that nobody uses.
void dropGoneLocked() {
    for (auto it = g_registry.begin(); it != g_registry.end();) {
        if (it->second.use_count() == 1 && !StoreFiles::identity(it->first))
            it = g_registry.erase(it);
        else
            ++it;
    }
}

}  // namespace

std::shared_ptr<StoreConnection> StoreConnection::of(const std::string& path) {
    std::lock_guard lock(g_registryMutex);
    auto& slot = g_registry[path];
    // Only the file's identity is looked at here: a user of the connection may hold its lock
    // while it makes another store object.
    if (slot && slot->sameFileAtPath()) return slot;
    dropGoneLocked();
    auto connection = std::make_shared<StoreConnection>(path);
    {
        std::lock_guard use(connection->m_mutex);
        connection->openFile(g_checked.insert(path).second);
    }
    g_registry[path] = connection;
    return connection;
}

void StoreConnection::checkFilesAgain() {
    {
        std::lock_guard lock(g_registryMutex);
        g_checked.clear();
    }
    closeAll();
}

void StoreConnection::closeAll() {
    std::lock_guard lock(g_registryMutex);
    g_registry.clear();
}

StoreConnection::StoreConnection(std::string path) : m_path(std::move(path)) {}

StoreConnection::~StoreConnection() { closeFile(); }

void StoreConnection::openFile(bool check) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_path).parent_path();
    platform::paths::ensureFolder(folder.parent_path());
    StoreFiles::privateFolder(folder.string());
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(m_path, ec))) StoreFiles::setAside(m_path, "a folder stands in its place");
    StoreFiles::privateFile(m_path);
    m_db = openHandle(m_path);
    if (m_db == nullptr) {
        logf("init database: cannot open {}", m_path);
        return;
    }
    {
        std::lock_guard lock(m_identityMutex);
        m_identity = StoreFiles::identity(m_path);
    }
    // A damaged file would drop writes and read short on every start: the first opening
    // in a process checks the whole file (a few milliseconds); later, damage shows on the
    // write that meets it.
    if (check) {
        if (const auto damage = StoreRepair::damageOf(m_db)) {
            repair(*damage);
            return;
        }
    }
    // Readers of other processes do not block the writer, and commits are cheap. The mode
    // stays with the file.
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, &error);
    const std::string reason = error != nullptr ? error : errorText(m_db);
    sqlite3_free(error);
    if (rc != SQLITE_OK) {
        logf("journal mode failed: {}", reason);
        if (check && StoreRepair::isDamage(rc)) {
            repair(reason);
            return;
        }
    }
    StoreSchema::ensure(m_db);
    log("init database success!");
}

void StoreConnection::closeFile() {
    {
        std::lock_guard lock(m_identityMutex);
        m_identity.reset();
    }
    finalizeStatements();
    if (m_db != nullptr) sqlite3_close(m_db);
    m_db = nullptr;
    m_depth = 0;
    m_rollback = false;
}

void StoreConnection::finalizeStatements() {
    for (auto& [sql, kept] : m_statements) sqlite3_finalize(kept.stmt);
    m_statements.clear();
}

bool StoreConnection::sameFileAtPath() const {
    const auto id = StoreFiles::identity(m_path);
    std::lock_guard lock(m_identityMutex);
    return id && m_identity && *id == *m_identity;
}

sqlite3_stmt* StoreConnection::acquire(const char* sql) {
    if (m_db == nullptr) return nullptr;
    Kept& kept = m_statements[sql];
    if (kept.stmt != nullptr && !kept.inUse) {
        kept.inUse = true;
        return kept.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        logf("sqlite3_prepare_v2 failed: {} ({})", errorText(m_db), sql);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // The same text in use already (a statement run inside another's loop) gets one of its own.
    if (kept.stmt == nullptr) {
        kept.stmt = stmt;
        kept.inUse = true;
    }
    return stmt;
}

void StoreConnection::release(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const auto it = m_statements.find(sqlite3_sql(stmt));
    if (it != m_statements.end() && it->second.stmt == stmt) {
        it->second.inUse = false;
    } else {
        sqlite3_finalize(stmt);
    }
}

int StoreConnection::begin() {
    if (m_db == nullptr) return SQLITE_MISUSE;
    if (m_depth > 0) {
        ++m_depth;
        return SQLITE_OK;
    }
    // Takes the write lock now, waiting for it: a batch that began as a reader could not
    // wait for another process's writer later and would lose its rows.
    const int rc = sqlite3_exec(m_db, "begin immediate;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) m_depth = 1;
    return rc;
}

int StoreConnection::commit(bool rollback) {
    if (m_db == nullptr) return SQLITE_MISUSE;
    if (m_depth == 0) return sqlite3_exec(m_db, "commit;", nullptr, nullptr, nullptr);  // "no transaction"
    m_rollback = m_rollback || rollback;
    if (--m_depth > 0) return SQLITE_OK;
    const bool back = m_rollback;
    m_rollback = false;
    int rc = sqlite3_exec(m_db, back ? "rollback;" : "commit;", nullptr, nullptr, nullptr);
    // A commit that fails leaves no transaction open behind it on the shared connection.
    if (rc != SQLITE_OK && sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "rollback;", nullptr, nullptr, nullptr);
    return rc;
}

bool StoreConnection::repair(const std::string& reason) {
    std::lock_guard use(m_mutex);
    std::lock_guard one(g_repairMutex);
    for (const auto& [sql, kept] : m_statements) {
        if (kept.inUse) return false;  // a statement of this thread is still running
    }
    const int depth = m_depth;
    if (m_db != nullptr && !sameFileAtPath()) {
        // Another repair (another process) has put a new file in place: this connection
        // moves to it; the file it had is not touched.
        logf("{} was replaced; the store opens the new file", m_path);
        return reopenAfterRepair(depth);
    }
    if (m_db != nullptr && !StoreRepair::damageOf(m_db)) return true;  // sound again: the write runs once more
    closeFile();
    const std::string fresh = m_path + ".new";
    if (StoreRepair::mendIndexes(m_path, StoreFiles::asideName(m_path))) return reopenAfterRepair(depth);
    const int64_t saved = StoreRepair::copyReadable(m_path, fresh);
    const std::string aside = StoreFiles::setAside(m_path, reason);
    if (aside.empty()) {
        StoreFiles::remove(fresh);
        return false;
    }
    std::error_code ec;
    if (saved >= 0) std::filesystem::rename(fresh, m_path, ec);
    logf("{}: {} rows that still read were saved into the new file; the damaged one is kept as {}", m_path,
         saved < 0 || ec ? 0 : saved, aside);
    return reopenAfterRepair(depth);
}

bool StoreConnection::reopenAfterRepair(int depth) {
    closeFile();
    openFile(false);
    // A batch that was open goes on in the new file (what it wrote before went with the old).
    if (depth > 0) {
        if (begin() != SQLITE_OK) return false;
        m_depth = depth;
    }
    return m_db != nullptr;
}

const char* StoreConnection::errorText(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "no connection"; }
