/*
 * Turns CUserInfo objects into the dictionary records that the room's lists show, and puts such
 * records in display order. The builders share a common set of keys and differ in what they add.
 * Sorting reduces each record to a small key, based on its levels, flags and a snapshot of the
 * public seats, and compares only those keys.
 */
#include "room/users/RoomUserLists.h"

#include "base/CAutoLock.h"
#include "protocol/room/CUserInfo.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <tuple>
#include <vector>

using platform::Value;

namespace roomusers {

namespace {

Value::Dictionary common(const CUserInfo& user) {
    return Value::Dictionary{{"USER_ID", Value(user.m_sID)},
                             {"USER_NAME", Value(user.m_sName)},
                             {"USER_GENDER", Value(user.m_sSex)},
                             {"USER_POPEDOM_LEVEL", Value(user.m_nLevel)},
                             {"USER_FROG_LEVEL", Value(user.m_nFrogLevel)},
                             {"USER_IS_VIP", Value(user.m_nVip)},
                             {"USER_MANAGER_LEVEL", Value(user.m_nManagerLevel)}};
}

void addFlags(Value::Dictionary& d, const CUserInfo& user) {
    d.set("USER_IS_GUEST", Value(user.m_bGuest));
    d.set("USER_IS_KING", Value(user.m_nKing));
}

void addStateAndBadges(Value::Dictionary& d, const CUserInfo& user) {
    d.set("USER_STATE", Value(user.m_nState));
    d.set("USER_VP", Value(user.m_nVP));
}

// What decides the place of one record: the first rule it falls under, and that rule's
// tie-breaks. Records of different categories are ordered by category alone, so the order
// is a strict weak ordering whatever the values.
struct SortKey {
    // Compared from left to right: the category decides first, then the two tie-breaks, then the
    // smaller id.
    int category = 0;
    int64_t first = 0, second = 0;  // smaller first
    int64_t id = 0;
    bool operator<(const SortKey& o) const {
        return std::tie(category, first, second, id) < std::tie(o.category, o.first, o.second, o.id);
    }
};

int64_t number(const Value& v) { return v.longLongValue(); }

// The first matching rule wins, so the order of the tests matters. A record with p 36 and m 110
// falls into category 4 and never reaches the test for 36.
SortKey keyOf(const Value& record, const PublicSeats& seats) {
    SortKey key;
    // An id that is not a whole number falls back to the value's own number conversion, so a key
    // always has an id.
    key.id = userIdNumber(record["USER_ID"].stringValue()).value_or(number(record["USER_ID"]));
    const int64_t p = number(record["USER_POPEDOM_LEVEL"]);
    const int64_t m = number(record["USER_MANAGER_LEVEL"]);
    const int64_t k = number(record["USER_IS_KING"]);
    const bool guest = number(record["USER_IS_GUEST"]) == 1;
    int seat = 0;
    // Seat numbers start at 1, leaving 0 for no seat: an id in the second seat gives {1, 2, 0,
    // id}. Seats below 1 do not match.
    for (int i = 0; i < 3; ++i)
        if (seats[static_cast<size_t>(i)] >= 1 && seats[static_cast<size_t>(i)] == key.id) seat = i + 1;
    if (seat > 0) return {1, seat, 0, key.id};
    if (k == 9999) return {2, 0, 0, key.id};
    // Levels are negated because smaller keys come first: p 200 becomes -200 and stands before p
    // 40 with -40.
    if (p >= 30 && p <= 299 && p != 36) return {3, -p, 0, key.id};
    if (m >= 100 && m <= 120) return {4, -m, -p, key.id};
    if (p == 36) return {5, 0, 0, key.id};
    if (p >= 21 && p <= 26) return {6, -p, -m, key.id};
    if (p == 300) return {7, 0, 0, key.id};
    if (p == 500) return {8, 0, 0, key.id};
    if (p >= 11 && p <= 14) return {9, -p, -m, key.id};
    if (!guest) return {10, -p, -m, key.id};
    return {11, 0, 0, key.id};
}

}  // namespace

// The whole text must be one number in range. An empty text, "12a", a leading space or an overflow
// gives nullopt, while "-5" is accepted.
std::optional<int64_t> userIdNumber(const std::string& id) {
    int64_t n = 0;
    const auto [ptr, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    if (id.empty() || ec != std::errc() || ptr != id.data() + id.size()) return std::nullopt;
    return n;
}

Value enterRecord(const CUserInfo& user) {
    Value::Dictionary d = common(user);
    addFlags(d, user);
    d.set("GIFT_SEND_COUNT", Value(Value::Dictionary{}));
    return Value(std::move(d));
}

Value onlineRecord(const CUserInfo& user) {
    Value::Dictionary d = common(user);
    addFlags(d, user);
    d.set("GIFT_SEND_COUNT", Value(Value::Dictionary{}));
    addStateAndBadges(d, user);
    return Value(std::move(d));
}

Value adminRecord(const CUserInfo& user) {
    Value::Dictionary d = common(user);
    addFlags(d, user);
    addStateAndBadges(d, user);
    return Value(std::move(d));
}

// The caller's sortField is only stored; keyOf does not read it.
Value macRecord(const CUserInfo& user, int64_t sortField) {
    Value::Dictionary d = common(user);
    d.set("SORT_FIELD", Value(sortField));
    addFlags(d, user);
    addStateAndBadges(d, user);
    return Value(std::move(d));
}

// Copies the seats under g_MicMutex, so a sort works on one unchanging snapshot.
PublicSeats currentPublicSeats() {
    PublicSeats seats{};
    CAutoLock lock(&g_MicMutex);
    for (size_t i = 0; i < seats.size(); ++i) seats[i] = g_AnchorIDList[i];
    return seats;
}

bool showsBefore(const Value& a, const Value& b, const PublicSeats& seats) { return keyOf(a, seats) < keyOf(b, seats); }

Value::Array sortPersons(Value::Array records, const PublicSeats& seats) {
    // Keys are computed once per record, and indices are sorted instead of records. Each index
    // occurs once in the order, so every record is moved out exactly once; records with equal keys
    // keep their input order.
    std::vector<SortKey> keys;
    keys.reserve(records.size());
    for (const Value& r : records) keys.push_back(keyOf(r, seats));
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    Value::Array out;
    out.reserve(records.size());
    for (size_t i : order) out.push_back(std::move(records[i]));
    return out;
}

}  // namespace roomusers
