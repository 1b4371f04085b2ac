#pragma once
// The rows of a store file read page by page, without SQLite: for a file SQLite cannot read as
// a whole (cut short, its schema or an inner page of a table torn), every row on a table page
// that still reads. The bytes are untrusted: every offset is checked against its page, every
// chain of pages is bounded and visited once, and nothing is read past the bytes given.
//
// The file's pages are the whole pages of the bytes (a part page at the end does not read),
// with the committed pages of its write-ahead log, when one is given, in place of theirs.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class StorePages {
public:
    struct Value {
        enum class Kind { Null, Integer, Real, Text, Blob };
        Kind kind = Kind::Null;
        int64_t integer = 0;
        double real = 0;
        std::string bytes;  // text (UTF-8 as stored) or blob
    };
    struct Row {
        int64_t rowid = 0;
        std::vector<Value> values;
    };
    // What a table's rows look like, from its columns: a page's rows are the table's when each
    // has as many values as the table has columns and each value fits its column.
    struct Column {
        bool integer = false;  // declared integer (else text)
        bool notNull = false;
        bool rowid = false;  // "integer primary key": stored as NULL, the row id is the value
    };
    using Shape = std::vector<Column>;

    // `file` and `wal` must outlive this object.
    explicit StorePages(std::string_view file, std::string_view wal = {});

    // The file starts with a database header of a page size SQLite can write.
    bool readable() const { return m_pageSize != 0; }
    uint32_t pageSize() const { return m_pageSize; }
    // Pages that read, counted from 1 (past it nothing is there).
    uint32_t pageCount() const { return m_pageCount; }

    // The tables of the schema rows that read: name -> root page.
    std::map<std::string, uint32_t> tableRoots() const;

    // The rows of the table tree at `root` on the pages that read, in tree order. `pages`
    // gets every page of the tree reached; `whole` says whether every page of it read.
    std::vector<Row> treeRows(uint32_t root, std::set<uint32_t>& pages, bool& whole) const;

    // The table leaf pages outside `known` and outside the free list, each with its rows.
    std::map<uint32_t, std::vector<Row>> looseLeaves(const std::set<uint32_t>& known) const;

    // Whether `row` can be a row of a table of this shape.
    static bool fits(const Row& row, const Shape& shape);

private:
    // The page's bytes (pageSize() of them), or empty when it does not read.
    std::string_view page(uint32_t number) const;
    // The rows of a table leaf page; none when the page is not one or a cell fails.
    std::optional<std::vector<Row>> leafRows(uint32_t number) const;
    bool readCell(uint32_t number, size_t at, Row& row) const;
    // The payload of a cell whose first `local` bytes are at `at`, continued on overflow pages.
    bool payload(std::string_view page, size_t at, uint64_t size, std::string& out) const;
    std::set<uint32_t> freePages() const;
    void overlayWal(std::string_view wal);

    std::string_view m_file;
    uint32_t m_pageSize = 0;
    uint32_t m_usable = 0;
    uint32_t m_pageCount = 0;
    // Pages whose latest committed version is in the write-ahead log.
    std::map<uint32_t, std::string_view> m_walPages;
};
