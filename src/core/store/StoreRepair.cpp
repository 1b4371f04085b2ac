#include "core/store/StoreRepair.h"

#include "core/store/StoreFiles.h"
#include "core/store/StorePages.h"
#include "core/store/StoreSchema.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using platform::logf;

namespace {

// A connection of the repair's own; the file's write-ahead log is read but never folded
// into a damaged file when it closes.
class Handle {
public:
    explicit Handle(const std::string& path, bool create = false) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 10000);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    ~Handle() { sqlite3_close(m_db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return m_db; }
    bool exec(const char* sql) const { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_db = nullptr;
};

class Query {
public:
    Query(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr); }
    ~Query() { sqlite3_finalize(m_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    bool ok() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

std::string sqlName(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The tables of the file as its schema names them; empty when the schema does not read.
std::vector<std::string> tablesOf(sqlite3* db) {
    std::vector<std::string> names;
    Query q(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (q.ok() && sqlite3_step(q.get()) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
    return names;
}

// Whether every row of every table reads, without any index.
bool allRowsRead(sqlite3* db) {
    const auto tables = tablesOf(db);
    if (tables.empty()) return false;
    for (const auto& table : tables) {
        Query q(db, "SELECT * FROM " + sqlName(table) + " NOT INDEXED");
        if (!q.ok()) return false;
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

struct Column {
    std::string name;
    bool key = false;
};

std::vector<Column> columnsOf(sqlite3* db, std::string_view table) {
    std::vector<Column> columns;
    Query q(db, "SELECT name, pk FROM pragma_table_info(" + std::string("'") + std::string(table) + "')");
    while (q.ok() && sqlite3_step(q.get()) == SQLITE_ROW)
        columns.push_back(
            {reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)), sqlite3_column_int(q.get(), 1) > 0});
    return columns;
}

// Copies one table's readable rows from `in` to `out`, in row order; the count.
class TableCopy {
public:
    TableCopy(sqlite3* in, sqlite3* out, std::string_view table) {
        const auto theirs = columnsOf(in, table);
        std::string names;
        std::string marks;
        bool keyed = false;
        for (const Column& c : columnsOf(out, table)) {
            bool present = false;
            for (const Column& t : theirs) present = present || t.name == c.name;
            if (!present) continue;
            keyed = keyed || c.key;
            names += (names.empty() ? "" : ", ") + sqlName(c.name);
            marks += marks.empty() ? "?" : ", ?";
        }
        if (names.empty()) return;
        // A table without a key of its own keeps its row order through the row id.
        m_first = keyed ? 1 : 0;
        const std::string from = " FROM " + sqlName(table) + " WHERE rowid >= ? ORDER BY rowid";
        m_read = std::make_unique<Query>(in, "SELECT rowid, " + names + from);
        m_probe = std::make_unique<Query>(in, "SELECT rowid" + from + " LIMIT 1");
        m_write =
            std::make_unique<Query>(out, "INSERT OR IGNORE INTO " + sqlName(table) + " (" + (keyed ? "" : "rowid, ") +
                                             names + ") VALUES (" + (keyed ? "" : "?, ") + marks + ")");
    }

    int64_t run() {
        if (!m_read || !m_read->ok() || !m_probe->ok() || !m_write->ok()) return 0;
        int64_t copied = 0;
        int64_t from = std::numeric_limits<int64_t>::min();
        for (;;) {
            sqlite3_stmt* read = m_read->get();
            sqlite3_bind_int64(read, 1, from);
            int rc;
            int64_t last = from;
            bool any = false;
            while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
                last = sqlite3_column_int64(read, 0);
                any = true;
                copied += copyRow(read);
            }
            sqlite3_reset(read);
            if (rc == SQLITE_DONE || !StoreRepair::isDamage(rc)) break;
            // The rows from `from` up to `last` were read; the next page fails.
            if (any && last == std::numeric_limits<int64_t>::max()) break;
            const auto resume = readableFrom(any ? last + 1 : from);
            if (!resume) break;
            from = *resume;
        }
        return copied;
    }

private:
    int copyRow(sqlite3_stmt* read) {
        sqlite3_stmt* write = m_write->get();
        const int columns = sqlite3_column_count(read);
        for (int c = m_first; c < columns; ++c)
            sqlite3_bind_value(write, c - m_first + 1, sqlite3_column_value(read, c));
        const bool done = sqlite3_step(write) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(write)) > 0;
        sqlite3_reset(write);
        return done ? 1 : 0;
    }

    // Whether the rows from `rowid` on start to read (no failing page on the way to it).
    bool readsFrom(int64_t rowid) {
        sqlite3_stmt* probe = m_probe->get();
        sqlite3_bind_int64(probe, 1, rowid);
        const int rc = sqlite3_step(probe);
        sqlite3_reset(probe);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    // The least row id past `failed` (whose reading failed) from which rows read again: a
    // doubling stride finds one past the failing pages, halving finds the first.
    std::optional<int64_t> readableFrom(int64_t failed) {
        constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
        int64_t bad = failed;
        uint64_t stride = 1;
        int64_t good;
        for (;;) {
            const uint64_t room = static_cast<uint64_t>(kMax) - static_cast<uint64_t>(failed);
            const int64_t probe = room <= stride ? kMax : static_cast<int64_t>(static_cast<uint64_t>(failed) + stride);
            if (readsFrom(probe)) {
                good = probe;
                break;
            }
            if (probe == kMax) return std::nullopt;
            bad = probe;
            stride = stride >= room / 2 ? room : stride * 2;
        }
        while (static_cast<uint64_t>(good) - static_cast<uint64_t>(bad) > 1) {
            const int64_t mid = static_cast<int64_t>(static_cast<uint64_t>(bad) +
                                                     (static_cast<uint64_t>(good) - static_cast<uint64_t>(bad)) / 2);
            (readsFrom(mid) ? good : bad) = mid;
        }
        return good;
    }

    int m_first = 0;
    std::unique_ptr<Query> m_read;
    std::unique_ptr<Query> m_probe;
    std::unique_ptr<Query> m_write;
};

// The shape of a table of the new file, from its columns.
StorePages::Shape shapeOf(sqlite3* db, std::string_view table, std::vector<std::string>& names) {
    StorePages::Shape shape;
    Query q(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('" + std::string(table) + "')");
    while (q.ok() && sqlite3_step(q.get()) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
        StorePages::Column c;
        c.integer = type == "integer" || type == "INTEGER";
        c.notNull = sqlite3_column_int(q.get(), 2) != 0;
        c.rowid = c.integer && sqlite3_column_int(q.get(), 3) == 1;
        shape.push_back(c);
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
    }
    return shape;
}

// Adds the rows read from the pages of the damaged file that are not in the new one yet.
class PageCopy {
public:
    PageCopy(sqlite3* out, std::string_view table) : m_table(table) {
        std::vector<std::string> names;
        m_shape = shapeOf(out, table, names);
        std::string columns = "rowid";
        std::string marks = "?";
        for (size_t i = 0; i < names.size(); ++i) {
            if (m_shape[i].rowid) continue;
            columns += ", " + sqlName(names[i]);
            marks += ", ?";
        }
        m_insert = std::make_unique<Query>(
            out, "INSERT OR IGNORE INTO " + sqlName(table) + " (" + columns + ") VALUES (" + marks + ")");
    }
    const StorePages::Shape& shape() const { return m_shape; }
    const std::string& table() const { return m_table; }

    int64_t add(const std::vector<StorePages::Row>& rows) {
        int64_t added = 0;
        sqlite3_stmt* insert = m_insert->get();
        if (insert == nullptr) return 0;
        for (const StorePages::Row& row : rows) {
            if (!StorePages::fits(row, m_shape)) continue;
            sqlite3_bind_int64(insert, 1, row.rowid);
            int mark = 2;
            for (size_t i = 0; i < row.values.size(); ++i) {
                if (m_shape[i].rowid) continue;
                const StorePages::Value& v = row.values[i];
                using Kind = StorePages::Value::Kind;
                if (v.kind == Kind::Integer) {
                    sqlite3_bind_int64(insert, mark, v.integer);
                } else if (v.kind == Kind::Text) {
                    sqlite3_bind_text(insert, mark, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                } else {
                    sqlite3_bind_null(insert, mark);
                }
                ++mark;
            }
            if (sqlite3_step(insert) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(insert)) > 0) ++added;
            sqlite3_reset(insert);
            sqlite3_clear_bindings(insert);
        }
        return added;
    }

private:
    std::string m_table;
    StorePages::Shape m_shape;
    std::unique_ptr<Query> m_insert;
};

// The rows on the pages of the damaged file that still read, added to `out` where SQL did not
// reach them: the tables' trees from the roots its schema gives, and the table pages no tree
// reached (a tree whose inner page is lost, a table whose schema row is lost) to the one table
// whose shape every row of the page fits. The rows added.
int64_t copyFromPages(const std::string& damaged, sqlite3* out) {
    const auto file = platform::readFile(damaged);
    if (!file) return 0;
    std::error_code ec;
    const auto wal = fs::exists(damaged + "-wal", ec) ? platform::readFile(damaged + "-wal") : std::nullopt;
    const StorePages pages(*file, wal ? std::string_view(*wal) : std::string_view());
    if (!pages.readable()) return 0;
    const auto roots = pages.tableRoots();
    std::set<uint32_t> reached;
    std::vector<std::unique_ptr<PageCopy>> partial;
    int64_t added = 0;
    for (std::string_view table : StoreSchema::tables()) {
        auto copy = std::make_unique<PageCopy>(out, table);
        bool whole = false;
        if (const auto root = roots.find(std::string(table)); root != roots.end())
            added += copy->add(pages.treeRows(root->second, reached, whole));
        if (!whole) partial.push_back(std::move(copy));
    }
    if (partial.empty()) return added;
    for (const auto& [number, rows] : pages.looseLeaves(reached)) {
        PageCopy* owner = nullptr;
        int owners = 0;
        for (const auto& copy : partial) {
            bool all = true;
            for (const auto& row : rows) all = all && StorePages::fits(row, copy->shape());
            if (all) {
                owner = copy.get();
                ++owners;
            }
        }
        if (owners == 1) added += owner->add(rows);
    }
    return added;
}

// Copies the file and its write-ahead log to `aside`, private.
bool copyAside(const std::string& path, const std::string& aside) {
    std::error_code ec;
    fs::copy_file(path, aside, ec);
    if (ec) return false;
    fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (fs::exists(path + "-wal", ec)) {
        fs::copy_file(path + "-wal", aside + "-wal", ec);
        fs::permissions(aside + "-wal", fs::perms::owner_read | fs::perms::owner_write, ec);
    }
    return true;
}

}  // namespace

bool StoreRepair::isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::optional<std::string> StoreRepair::damageOf(sqlite3* db) {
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

bool StoreRepair::mendIndexes(const std::string& path, const std::string& asideCopy) {
    {
        Handle db(path);
        if (db.get() == nullptr || !allRowsRead(db.get()) || !copyAside(path, asideCopy)) return false;
        if (db.exec("REINDEX;") && !damageOf(db.get())) {
            logf("{}: only its indexes were damaged; built again, every row kept (a copy as it was: {})", path,
                 asideCopy);
            return true;
        }
        // An index whose pages do not read cannot be rebuilt or dropped: it leaves the
        // schema, the file is written anew without its pages, and it is made again.
        if (!db.exec("PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL; "
                     "PRAGMA writable_schema = OFF;"))
            return false;
    }
    Handle db(path);
    const bool mended =
        db.get() != nullptr && db.exec("VACUUM;") && (StoreSchema::ensure(db.get()), !damageOf(db.get()));
    if (mended)
        logf("{}: only its indexes were damaged; built again, every row kept (a copy as it was: {})", path, asideCopy);
    return mended;
}

int64_t StoreRepair::copyReadable(const std::string& damaged, const std::string& fresh) {
    StoreFiles::remove(fresh);
    if (!StoreFiles::privateFile(fresh)) return -1;
    Handle out(fresh, true);
    if (out.get() == nullptr) return -1;
    StoreSchema::ensure(out.get());
    Handle in(damaged);
    int64_t rows = 0;
    out.exec("BEGIN;");
    if (in.get() != nullptr)
        for (std::string_view table : StoreSchema::tables()) rows += TableCopy(in.get(), out.get(), table).run();
    const int64_t fromPages = copyFromPages(damaged, out.get());
    if (!out.exec("COMMIT;")) return -1;
    if (fromPages > 0) logf("{}: {} rows SQL could not reach were read from its pages", damaged, fromPages);
    return rows + fromPages;
}
