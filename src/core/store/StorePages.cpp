/*
 * Reads table rows straight out of the bytes of an SQLite file and its write-ahead log, without
 * going through SQLite. The constructor checks the file header, settles the page geometry and then
 * lays the log's committed pages over the file, and page() serves either source to the rest as
 * views rather than copies. From there treeRows() follows a table from its root, while
 * looseLeaves() scans for leaf pages that are neither known to the caller nor free. Both decode
 * through leafRows(), readCell(), payload() and readRecord(), which report failure instead of
 * reading out of bounds, and fits() tells whether a decoded row matches a table's columns.
 */
#include "core/store/StorePages.h"

#include <cstring>
#include <functional>

namespace {

// The length is given because the closing NUL belongs to the magic; a view built from the bare
// literal would stop before it.
constexpr std::string_view kMagic("SQLite format 3\0", 16);
constexpr uint8_t kInteriorTable = 5;
constexpr uint8_t kLeafTable = 13;
// SQLite's trees are at most 20 deep; a deeper one loops.
constexpr int kMaxDepth = 40;
// No value of the store is longer (SQLite's own bound on a text or blob).
constexpr uint64_t kMaxPayload = 1000000000;

// Big-endian, as the file format's numbers are. Neither this nor u32() checks bounds, so callers
// make sure the bytes exist first.
uint32_t u16(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8 | static_cast<uint8_t>(b[at + 1]);
}

uint32_t u32(std::string_view b, size_t at) { return u16(b, at) << 16 | u16(b, at + 2); }

// A varint of SQLite's (1 to 9 bytes, big-endian, 7 bits a byte but all 8 of the ninth) at
// `at`, not read past `end`.
bool varint(std::string_view b, size_t& at, size_t end, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end || at >= b.size()) return false;
        // Seven bits arrive per byte, high ones first: 0x81 0x00 gives 1 << 7 | 0 = 128. Eight
        // such bytes and the full ninth make 64 bits.
        const auto byte = static_cast<uint8_t>(b[at++]);
        if (i == 8) {
            value = value << 8 | byte;
            return true;
        }
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) return true;
    }
    return true;
}

// The bytes of a value of serial type `type`; false for the reserved types.
bool serialSize(uint64_t type, uint64_t& size) {
    static constexpr uint8_t kIntegerSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type == 10 || type == 11) return false;
    // From 12 on the type carries the length, even for blobs and odd for text: 18 is a blob and 19
    // a text, both of 3 bytes.
    size = type < 10 ? kIntegerSizes[type] : (type - (type % 2 == 0 ? 12 : 13)) / 2;
    return true;
}

// The values of a record (header of serial types, then the values).
bool readRecord(std::string_view record, std::vector<StorePages::Value>& values) {
    using Kind = StorePages::Value::Kind;
    size_t at = 0;
    uint64_t headerSize = 0;
    // The header size counts its own varint, so it cannot be less than what was just read. In 03
    // 01 13 05 61 62 63 the header is 3 bytes, types 1 and 19 follow, and the values are 5 and
    // "abc".
    if (!varint(record, at, record.size(), headerSize) || headerSize < at || headerSize > record.size()) return false;
    size_t body = static_cast<size_t>(headerSize);
    while (at < headerSize) {
        uint64_t type = 0;
        uint64_t size = 0;
        // The size is compared with what is left, not added to `body`, so a huge size cannot
        // overflow the sum; `body` stays within the record throughout.
        if (!varint(record, at, static_cast<size_t>(headerSize), type) || !serialSize(type, size) ||
            size > record.size() - body)
            return false;
        StorePages::Value v;
        const std::string_view bytes = record.substr(body, static_cast<size_t>(size));
        if (type == 0) {
            v.kind = Kind::Null;
        } else if (type <= 6) {
            // Big-endian two's complement of 1 to 8 bytes.
            uint64_t x = static_cast<uint8_t>(bytes[0]) & 0x80 ? ~uint64_t{0} : 0;
            // Starting from all ones when the top bit is set extends the sign of short values: the
            // single byte 0xFE ends as -2, while 0x01 0x00 gives 256.
            for (char c : bytes) x = x << 8 | static_cast<uint8_t>(c);
            v.kind = Kind::Integer;
            v.integer = static_cast<int64_t>(x);
        } else if (type == 7) {
            uint64_t x = 0;
            for (char c : bytes) x = x << 8 | static_cast<uint8_t>(c);
            v.kind = Kind::Real;
            std::memcpy(&v.real, &x, sizeof x);
        } else if (type == 8 || type == 9) {
            // Types 8 and 9 are the constants 0 and 1 and take no bytes in the body.
            v.kind = Kind::Integer;
            v.integer = type == 9 ? 1 : 0;
        } else {
            v.kind = type % 2 == 0 ? Kind::Blob : Kind::Text;
            v.bytes.assign(bytes);
        }
        values.push_back(std::move(v));
        body += static_cast<size_t>(size);
    }
    return at == headerSize;
}

}  // namespace

StorePages::StorePages(std::string_view file, std::string_view wal) : m_file(file) {
    if (file.size() < 100 || file.substr(0, kMagic.size()) != kMagic) return;
    uint32_t size = u16(file, 16);
    // 65536 does not fit the two-byte field, so the format stores it as 1.
    if (size == 1) size = 65536;
    const auto reserved = static_cast<uint8_t>(file[20]);
    // The lower bound on the usable size keeps the subtractions in payload() and freePages() from
    // wrapping below zero.
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0 || size - reserved < 480) return;
    m_pageSize = size;
    m_usable = size - reserved;
    // Counted from the bytes present, not from the header's own page count; a partial page at the
    // end is left out. A commit in the log replaces this number.
    m_pageCount = static_cast<uint32_t>(std::min<size_t>(file.size() / size, UINT32_MAX));
    if (!wal.empty()) overlayWal(wal);
}

void StorePages::overlayWal(std::string_view wal) {
    if (wal.size() < 32) return;
    const uint32_t magic = u32(wal, 0);
    // The low bit of the magic only selects the byte order of the checksum words; the log's other
    // fields are big-endian either way.
    if ((magic & ~1u) != 0x377f0682 || u32(wal, 8) != m_pageSize) return;
    const bool bigEndian = (magic & 1) != 0;
    const auto word = [&](std::string_view b, size_t at) {
        return bigEndian ? u32(b, at)
                         : static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
    };
    uint32_t s0 = 0;
    uint32_t s1 = 0;
    // The sums carry over from call to call, so each frame's checksum covers everything before it,
    // and the calls must follow the log's order. From zero, the words 1, 2 give s0 = 1, s1 = 3;
    // then 3, 4 give s0 = 7, s1 = 14.
    const auto sum = [&](std::string_view b) {
        for (size_t i = 0; i + 8 <= b.size(); i += 8) {
            s0 += word(b, i) + s1;
            s1 += word(b, i + 4) + s0;
        }
    };
    sum(wal.substr(0, 24));
    if (s0 != u32(wal, 24) || s1 != u32(wal, 28)) return;
    const uint32_t salt1 = u32(wal, 16);
    const uint32_t salt2 = u32(wal, 20);
    // Frames count when their salts are this log's and their running checksum holds; their
    // pages when a commit frame closes them.
    std::map<uint32_t, std::string_view> pending;
    for (size_t at = 32; at + 24 + m_pageSize <= wal.size(); at += 24 + m_pageSize) {
        const std::string_view head = wal.substr(at, 24);
        const std::string_view data = wal.substr(at + 24, m_pageSize);
        // SQLite restarts a log at its beginning with new salts, so frames of an earlier round can
        // remain behind the current ones. The first mismatch ends the reading.
        if (u32(head, 8) != salt1 || u32(head, 12) != salt2) break;
        sum(head.substr(0, 8));
        sum(data);
        if (s0 != u32(head, 16) || s1 != u32(head, 20)) break;
        const uint32_t number = u32(head, 0);
        if (number == 0) break;
        // A later frame of the same page replaces the earlier one.
        pending[number] = data;
        // The field is non-zero only in a commit frame, where it is the database's size in pages
        // after the commit. Pages still pending when the loop ends belong to no finished
        // transaction and are dropped.
        if (const uint32_t pages = u32(head, 4); pages != 0) {
            for (const auto& [n, bytes] : pending) m_walPages[n] = bytes;
            pending.clear();
            m_pageCount = pages;
        }
    }
}

// Page numbers start at 1, and the log's copy goes before the file's. The view is empty for a
// number out of range, or for a page that the log's page count includes but the file is too short
// to hold.
std::string_view StorePages::page(uint32_t number) const {
    if (number < 1 || number > m_pageCount) return {};
    if (const auto it = m_walPages.find(number); it != m_walPages.end()) return it->second;
    const uint64_t at = static_cast<uint64_t>(number - 1) * m_pageSize;
    if (at + m_pageSize > m_file.size()) return {};
    return m_file.substr(static_cast<size_t>(at), m_pageSize);
}

bool StorePages::payload(std::string_view page, size_t at, uint64_t size, std::string& out) const {
    const uint64_t usable = m_usable;
    const uint64_t most = usable - 35;  // on the page itself when the payload is no longer
    if (size <= most) {
        if (at + size > usable) return false;
        out.assign(page.substr(at, static_cast<size_t>(size)));
        return true;
    }
    // How much of a long payload stays on the leaf. With 4096 usable bytes, `most` is 4061 and
    // `least` is 489. A size of 5000 gives spill 489 + 4511 % 4092 = 908, which stays here, and
    // the other 4092 bytes fill one overflow page exactly. A size of 4062 gives spill 4062, above
    // `most`, so only 489 stay.
    const uint64_t least = (usable - 12) * 32 / 255 - 23;
    const uint64_t spill = least + (size - least) % (usable - 4);
    const uint64_t local = spill <= most ? spill : least;
    if (at + local + 4 > usable) return false;
    out.assign(page.substr(at, static_cast<size_t>(local)));
    uint32_t next = u32(page, at + static_cast<size_t>(local));
    // Overflow pages form a linked list, each starting with the next page's number; a repeated
    // page means a loop and fails the read. So does a chain that ends early, since page(0) is
    // empty.
    std::set<uint32_t> seen;
    while (out.size() < size) {
        const std::string_view overflow = this->page(next);
        if (overflow.empty() || !seen.insert(next).second) return false;
        const uint64_t chunk = std::min<uint64_t>(usable - 4, size - out.size());
        out.append(overflow.substr(4, static_cast<size_t>(chunk)));
        next = u32(overflow, 0);
    }
    return true;
}

// A cell is the payload size, the rowid and then the payload. `at` moves past both varints, so
// payload() starts at the record itself.
bool StorePages::readCell(uint32_t number, size_t at, Row& row) const {
    const std::string_view p = page(number);
    uint64_t size = 0;
    uint64_t rowid = 0;
    if (!varint(p, at, m_usable, size) || !varint(p, at, m_usable, rowid)) return false;
    // A payload cannot be longer than every page of the file together.
    if (size > kMaxPayload || size > static_cast<uint64_t>(m_pageCount) * m_usable) return false;
    std::string record;
    if (!payload(p, at, size, record)) return false;
    row.rowid = static_cast<int64_t>(rowid);
    row.values.clear();
    return readRecord(record, row.values);
}

// All or nothing: one cell that does not decode rejects the whole page. A sound page without cells
// gives an empty vector, not nullopt.
std::optional<std::vector<StorePages::Row>> StorePages::leafRows(uint32_t number) const {
    const std::string_view p = page(number);
    // On page 1 the 100-byte file header comes before the tree's own header.
    const size_t header = number == 1 ? 100 : 0;
    if (p.size() < header + 8 || static_cast<uint8_t>(p[header]) != kLeafTable) return std::nullopt;
    const uint32_t cells = u16(p, header + 3);
    const size_t pointers = header + 8;
    if (pointers + 2 * static_cast<size_t>(cells) > m_usable) return std::nullopt;
    std::vector<Row> rows(cells);
    for (uint32_t i = 0; i < cells; ++i) {
        const uint32_t at = u16(p, pointers + 2 * i);
        // Cells lie behind the pointer array, so an offset into the header or the array is damage.
        if (at < pointers + 2 * cells || at >= m_usable || !readCell(number, at, rows[i])) return std::nullopt;
    }
    return rows;
}

// Keeps the rows that read even when parts of the tree are lost, and clears `whole` to say so.
// `pages` is added to, not emptied, and also keeps pages that then failed to read.
std::vector<StorePages::Row> StorePages::treeRows(uint32_t root, std::set<uint32_t>& pages, bool& whole) const {
    std::vector<Row> rows;
    whole = true;
    std::function<void(uint32_t, int)> walk = [&](uint32_t number, int depth) {
        // A page met twice is a loop or is shared with a tree already recorded in `pages`;
        // refusing it keeps its rows from being returned again.
        if (depth > kMaxDepth || !pages.insert(number).second) {
            whole = false;
            return;
        }
        const std::string_view p = page(number);
        const size_t header = number == 1 ? 100 : 0;
        if (p.size() < header + 12) {
            whole = false;
            return;
        }
        const auto type = static_cast<uint8_t>(p[header]);
        if (type == kLeafTable) {
            auto leaf = leafRows(number);
            if (!leaf) {
                whole = false;
                return;
            }
            for (Row& row : *leaf) rows.push_back(std::move(row));
            return;
        }
        if (type != kInteriorTable) {
            whole = false;
            return;
        }
        const uint32_t cells = u16(p, header + 3);
        const size_t pointers = header + 12;
        if (pointers + 2 * static_cast<size_t>(cells) > m_usable) {
            whole = false;
            return;
        }
        for (uint32_t i = 0; i < cells; ++i) {
            const uint32_t at = u16(p, pointers + 2 * i);
            if (at < pointers + 2 * cells || at + 4 > m_usable) {
                whole = false;
                // A bad pointer costs only this child; its siblings are still walked.
                continue;
            }
            walk(u32(p, at), depth + 1);
        }
        // An interior page has one child more than it has cells. The last is in the header and
        // holds the highest rowids, so walking it last keeps the rows in tree order.
        walk(u32(p, header + 8), depth + 1);
    };
    walk(root, 0);
    return rows;
}

std::map<std::string, uint32_t> StorePages::tableRoots() const {
    std::map<std::string, uint32_t> roots;
    if (!readable()) return roots;
    std::set<uint32_t> pages;
    bool whole = false;
    // Page 1 is the root of the schema table, whose five columns are type, name, table name, root
    // page and SQL. `whole` is not looked at: a damaged schema still yields the tables that read.
    for (const Row& row : treeRows(1, pages, whole)) {
        const auto& v = row.values;
        if (v.size() != 5 || v[0].kind != Value::Kind::Text || v[0].bytes != "table" ||
            v[1].kind != Value::Kind::Text || v[3].kind != Value::Kind::Integer || v[3].integer < 1 ||
            v[3].integer > UINT32_MAX)
            continue;
        roots[v[1].bytes] = static_cast<uint32_t>(v[3].integer);
    }
    return roots;
}

std::set<uint32_t> StorePages::freePages() const {
    std::set<uint32_t> free;
    const std::string_view first = page(1);
    if (first.size() < 40) return free;
    // Each trunk page holds the next trunk's number, a count and that many free page numbers. A
    // trunk already seen ends the walk.
    for (uint32_t trunk = u32(first, 32); trunk != 0 && free.size() <= m_pageCount;) {
        const std::string_view p = page(trunk);
        if (p.empty() || !free.insert(trunk).second) break;
        // The count is capped at what fits a page: 1022 numbers with 4096 usable bytes.
        const uint32_t leaves = std::min<uint32_t>(u32(p, 4), m_usable / 4 - 2);
        for (uint32_t i = 0; i < leaves; ++i) free.insert(u32(p, 8 + 4 * i));
        trunk = u32(p, 0);
    }
    return free;
}

std::map<uint32_t, std::vector<StorePages::Row>> StorePages::looseLeaves(const std::set<uint32_t>& known) const {
    std::map<uint32_t, std::vector<Row>> leaves;
    if (!readable()) return leaves;
    const std::set<uint32_t> free = freePages();
    for (uint32_t n = 2; n <= m_pageCount; ++n) {
        // Free pages can still hold the cells of deleted rows, which would otherwise come back as
        // live ones.
        if (known.count(n) != 0 || free.count(n) != 0) continue;
        if (auto rows = leafRows(n); rows && !rows->empty()) leaves[n] = std::move(*rows);
    }
    return leaves;
}

bool StorePages::fits(const Row& row, const Shape& shape) {
    using Kind = Value::Kind;
    if (row.values.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const Value& v = row.values[i];
        const Column& c = shape[i];
        if (c.rowid) {
            // SQLite stores NULL in the record for a column that stands for the rowid; the value
            // itself is in row.rowid.
            if (v.kind != Kind::Null) return false;
        } else if (v.kind == Kind::Null) {
            if (c.notNull) return false;
        } else if (v.kind != (c.integer ? Kind::Integer : Kind::Text)) {
            return false;
        }
    }
    return true;
}
