#pragma once
// The eighteen tables of the local store and the indexes of their lookups.

#include <string_view>
#include <vector>

struct sqlite3;

class StoreSchema {
public:
    // Makes what is missing on `db`: the tables in their order, each by itself (a failure is
    // logged and the next runs), then the indexes. Changes no row.
    static void ensure(sqlite3* db);
    // The table names in the order they are made.
    static const std::vector<std::string_view>& tables();
};
