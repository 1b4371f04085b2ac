#pragma once
// Mending a damaged store file, or saving what still reads from it.

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

class StoreRepair {
public:
    // The result codes that say the file is not a sound database (not a lock, a full disk or
    // a missing file, which are not the file's fault).
    static bool isDamage(int code);
    // Why the database of `db` is not sound (PRAGMA quick_check), or nothing when it is
    // sound or cannot be looked at for another reason (a lock, an I/O error).
    static std::optional<std::string> damageOf(sqlite3* db);
    // When every row of every table of the file at `path` still reads and only its indexes
    // are damaged: a copy of the file is kept aside (`asideCopy`), the indexes are built
    // again in place and the file is sound. False (file unchanged) otherwise. No connection
    // may be open on the file.
    static bool mendIndexes(const std::string& path, const std::string& asideCopy);
    // Copies every row that still reads from the damaged file at `damaged` into a new store
    // file at `fresh` (made private, with the store's tables): table by table in row order,
    // stepping over the row ranges of pages that fail; then the rows SQL could not reach (its
    // schema torn, a tree's inner page lost) read from the file's pages (StorePages). The
    // number of rows saved, or -1 when no new file could be made.
    static int64_t copyReadable(const std::string& damaged, const std::string& fresh);
};
