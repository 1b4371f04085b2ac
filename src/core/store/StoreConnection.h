#pragma once
// The one SQLite connection of a store file, kept for the program's life and shared by every
// PDataBase of that file, on any thread.
//
// Whoever uses the connection holds its lock (a recursive mutex) for the whole use: one
// statement, or a batch from begin() to commit(). Prepared statements are kept, one per
// statement text, and reused.
//
// The file is opened in write-ahead-log mode with synchronous = NORMAL: a commit survives
// the program being killed at any moment (the log is in the system's cache when the commit
// returns); a power cut may lose the latest commits but never damages the file.
//
// The store's folder is private to the user (0700), the file and its log files 0600.

#include "core/store/StoreFiles.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class StoreConnection {
public:
    // The connection of the file at `path`, opened when the process has none or when the file
    // now at the path is not the one it has open (removed, replaced). Opening ensures the
    // folder, the file and its tables; the first opening of a path in a process checks the
    // whole file and repairs damage. Never null; handle() is null when the file cannot be
    // opened (logged).
    static std::shared_ptr<StoreConnection> of(const std::string& path);
    // The next of() checks every file again, as at the start of a process.
    static void checkFilesAgain();
    // Lets go of every connection (each closes when its last user lets go); the next of()
    // opens the file again without checking it.
    static void closeAll();

    explicit StoreConnection(std::string path);
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    std::recursive_mutex& mutex() { return m_mutex; }
    // The rest is for holders of mutex().
    sqlite3* handle() const { return m_db; }
    // SQLite's message for the last failure on `db`, or "no connection" when there is none.
    static const char* errorText(sqlite3* db);
    const std::string& path() const { return m_path; }

    // The kept statement of `sql`, reset and without bindings; nullptr when it does not
    // prepare (logged). Hand it back with release().
    sqlite3_stmt* acquire(const char* sql);
    void release(sqlite3_stmt* stmt);

    // A write transaction that nests: the outermost begin() takes the file's write lock
    // (waiting for it), the outermost commit() commits, or rolls back when an inner end
    // asked so. SQLite's result code.
    int begin();
    int commit(bool rollback = false);
    int depth() const { return m_depth; }

    // After a statement failed because the file is damaged: when the file at the path is still
    // the one open here and still damaged, mends it in place (indexes) or copies what still
    // reads into a new file and sets the damaged one aside; when another repair replaced the
    // file meanwhile, opens the new one. One repair at a time in the process. True when a
    // sound file is open afterwards.
    bool repair(const std::string& reason);

private:
    // Opens the file at m_path (made private, checked when `check`), its journal mode and tables.
    void openFile(bool check);
    void closeFile();
    void finalizeStatements();
    // Whether the file at the path is the one open here.
    bool sameFileAtPath() const;
    // Opens the file now at the path; a batch `depth` deep goes on there.
    bool reopenAfterRepair(int depth);

    const std::string m_path;
    std::recursive_mutex m_mutex;
    sqlite3* m_db = nullptr;
    // The file open here, also read by of() without the lock.
    mutable std::mutex m_identityMutex;
    std::optional<StoreFiles::Identity> m_identity;
    int m_depth = 0;
    bool m_rollback = false;
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    std::unordered_map<std::string, Kept> m_statements;
};
