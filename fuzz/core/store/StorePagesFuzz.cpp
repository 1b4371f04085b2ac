// The store's page reader (the repair of a torn store file) on any bytes: the first four bytes
// give the length of a write-ahead log that follows them (little-endian, cut to what is there),
// the rest is the store file.
#include "core/store/StorePages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    const size_t walLength =
        std::min<size_t>(bytes.size(), data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24);
    const StorePages pages(bytes.substr(walLength), bytes.substr(0, walLength));
    // The message table's shape: a row id, integers and texts, nullable columns among them.
    const StorePages::Shape shape = {
        {true, false, true},  {true, true, false},  {true, true, false},  {true, true, false},  {true, true, false},
        {true, true, false},  {false, true, false}, {false, true, false}, {true, false, false}, {false, true, false},
        {false, true, false}, {false, true, false}, {false, false, false}};
    std::set<uint32_t> reached;
    size_t fitting = 0;
    for (const auto& [name, root] : pages.tableRoots()) {
        bool whole = false;
        for (const auto& row : pages.treeRows(root, reached, whole)) fitting += StorePages::fits(row, shape) ? 1 : 0;
    }
    for (const auto& [page, rows] : pages.looseLeaves(reached))
        for (const auto& row : rows) fitting += StorePages::fits(row, shape) ? 1 : 0;
    return fitting > size ? 1 : 0;  // never: a row takes bytes of its own
}
