/*
 * Implements the dynamic value and the insertion-ordered dictionary it can hold. The dictionary
 * keeps its entries in a vector and, once large enough, a hash index from key to position that
 * each insertion and removal must keep in step. The value's readers switch on the stored kind and
 * convert; texts go through a small scanner that cuts out the leading number before it is parsed.
 * Readers that return references fall back to shared static empty items, while writers turn a null
 * value into a container first.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/DateFormatter.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

// ---- ValueDictionary ----

ValueDictionary::ValueDictionary() = default;
ValueDictionary::~ValueDictionary() = default;

// Entries go through set(), so a repeated key keeps its first position and takes its last value.
ValueDictionary::ValueDictionary(std::initializer_list<Entry> entries) {
    m_entries.reserve(entries.size());
    for (const auto& e : entries) set(e.first, e.second);
}

// The index stores its own key strings and positions, not pointers into the entries, so a plain
// copy of it fits the copied entries.
ValueDictionary::ValueDictionary(const ValueDictionary& other) : m_entries(other.m_entries) {
    if (other.m_index) m_index = std::make_unique<Index>(*other.m_index);
}

ValueDictionary::ValueDictionary(ValueDictionary&& other) noexcept
    : m_entries(std::move(other.m_entries)), m_index(std::move(other.m_index)) {
    // The moved index pointer is already null. Clearing the entries as well leaves the source a
    // consistent empty dictionary that can be filled again.
    other.m_entries.clear();
}

ValueDictionary& ValueDictionary::operator=(const ValueDictionary& other) {
    if (this != &other) {
        m_entries = other.m_entries;
        m_index = other.m_index ? std::make_unique<Index>(*other.m_index) : nullptr;
    }
    return *this;
}

ValueDictionary& ValueDictionary::operator=(ValueDictionary&& other) noexcept {
    if (this != &other) {
        m_entries = std::move(other.m_entries);
        m_index = std::move(other.m_index);
        other.m_entries.clear();
    }
    return *this;
}

// With an index present the entries are not searched at all, so it must name each key at its
// current position. For that reason keys must not be changed through the mutable iterators; values
// may be.
size_t ValueDictionary::indexOf(std::string_view key) const {
    if (m_index) {
        const auto it = m_index->find(key);
        return it == m_index->end() ? npos : it->second;
    }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key) return i;
    return npos;
}

// Drops the index at 8 entries or fewer, otherwise fills it from scratch with the current
// positions.
void ValueDictionary::rebuildIndex() {
    if (m_entries.size() <= kIndexThreshold) {
        m_index.reset();
        return;
    }
    if (!m_index) m_index = std::make_unique<Index>();
    m_index->clear();
    m_index->reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) m_index->emplace(m_entries[i].first, i);
}

// The pointer leads into the entry vector and holds only until an entry is added or removed.
const Value* ValueDictionary::find(std::string_view key) const {
    const size_t i = indexOf(key);
    return i == npos ? nullptr : &m_entries[i].second;
}

Value* ValueDictionary::find(std::string_view key) {
    const size_t i = indexOf(key);
    return i == npos ? nullptr : &m_entries[i].second;
}

const Value& ValueDictionary::get(std::string_view key) const {
    const Value* v = find(key);
    return v != nullptr ? *v : Value::null();
}

// The returned reference, like the one from slot(), can be invalidated by the next insertion, when
// the vector grows.
Value& ValueDictionary::set(std::string_view key, Value value) {
    Value& s = slot(key);
    s = std::move(value);
    return s;
}

Value& ValueDictionary::slot(std::string_view key) {
    const size_t i = indexOf(key);
    if (i != npos) return m_entries[i].second;
    m_entries.emplace_back(std::string(key), Value());
    // An existing index only needs the new last position. Without one, the ninth entry is the
    // first to pass the threshold and builds the index for all nine.
    if (m_index) {
        m_index->emplace(m_entries.back().first, m_entries.size() - 1);
    } else if (m_entries.size() > kIndexThreshold) {
        rebuildIndex();
    }
    return m_entries.back().second;
}

bool ValueDictionary::remove(std::string_view key) {
    const size_t i = indexOf(key);
    if (i == npos) return false;
    // Erasing from the vector keeps the order of the remaining entries, at the cost of moving
    // those behind the gap.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_index) {
        // The entries after the removed one moved down by one; no rehashing.
        if (m_entries.size() <= kIndexThreshold) {
            // Going from 9 entries to 8 returns to linear search; the next insertion builds the
            // index anew.
            m_index.reset();
        } else {
            // Removing position 3 of 10 leaves the old positions 4 to 9 to become 3 to 8. A
            // position left unshifted would make lookups return the neighbour's value.
            if (const auto it = m_index->find(key); it != m_index->end()) m_index->erase(it);
            for (auto& [name, position] : *m_index)
                if (position > i) --position;
        }
    }
    return true;
}

void ValueDictionary::clear() {
    m_entries.clear();
    m_index.reset();
}

std::vector<std::string> ValueDictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries) out.push_back(e.first);
    return out;
}

// Keys are unique on both sides, so with equal sizes it is enough to find each of these keys in
// the other dictionary.
bool ValueDictionary::operator==(const ValueDictionary& other) const {
    if (size() != other.size()) return false;
    for (const auto& [key, value] : m_entries) {
        const Value* o = other.find(key);
        if (o == nullptr || !(*o == value)) return false;
    }
    return true;
}

// ---- leading numbers ----

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The extent of [sign]digits[.digits][e[sign]digits] after leading blanks.
std::string_view leadingNumberText(std::string_view text, bool allowFraction) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    bool any = i > digitsStart;
    if (allowFraction) {
        if (i < text.size() && text[i] == '.') {
            size_t j = i + 1;
            while (j < text.size() && isDigit(text[j])) ++j;
            // A point counts only with digits on at least one side: "12." and ".5" are numbers,
            // "." alone is not.
            if (any || j > i + 1) {
                any = true;
                i = j;
            }
        }
        if (any && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            const size_t expDigits = j;
            while (j < text.size() && isDigit(text[j])) ++j;
            // The exponent is taken only when digits follow it, so "3em" ends after the 3.
            if (j > expDigits) i = j;
        }
    }
    if (!any) return {};
    return text.substr(start, i - start);
}

// Converting a double outside the int64_t range is undefined behaviour, so the ends are handled
// first. The upper constant rounds to 2^63 as a double, one past the largest integer, hence >=
// rather than >.
int64_t saturate(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}
}  // namespace

// Reads digits into an unsigned accumulator, whose limit for negative numbers is one higher
// because int64_t reaches one further below zero than above.
int64_t leadingInteger(std::string_view text) {
    std::string_view n = leadingNumberText(text, false);
    if (n.empty()) return 0;
    const bool negative = n.front() == '-';
    if (n.front() == '+' || n.front() == '-') n.remove_prefix(1);
    // Accumulate with saturation, as NSString's readers clamp on overflow.
    uint64_t acc = 0;
    const uint64_t limit =
        negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    for (const char c : n) {
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests whether acc * 10 + d would pass the limit without computing it. With acc at
        // 922337203685477580 and the positive limit, a 7 still fits exactly and an 8 clamps.
        if (acc > (limit - d) / 10) {
            acc = limit;
            break;
        }
        acc = acc * 10 + d;
    }
    // The magnitude 2^63 has no positive int64_t form to negate, so the minimum is returned
    // directly.
    if (negative) return acc == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(acc);
    return static_cast<int64_t>(acc);
}

double leadingReal(std::string_view text) {
    std::string_view n = leadingNumberText(text, true);
    if (n.empty()) return 0.0;
    // std::from_chars accepts a leading minus but no plus.
    if (n.front() == '+') n.remove_prefix(1);
    double d = 0.0;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves d untouched on overflow; read the sign and go to the limit.
        const bool negative = n.front() == '-';
        // The exponent's sign tells the two directions apart: "1e400" becomes infinity and
        // "1e-400" becomes 0.
        const auto e = n.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < n.size() && n[e + 1] == '-';
        d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) d = -d;
    }
    return d;
}

// ---- Value ----

const Value& Value::null() {
    // One shared object stands for each absent item, so the lookups can return a reference without
    // creating anything.
    static const Value kNull;
    return kNull;
}

int64_t Value::longLongValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(m_data) ? 1 : 0;
        case Type::Integer: return std::get<int64_t>(m_data);
        case Type::Real: return saturate(std::get<double>(m_data));
        case Type::String: {
            const std::string& s = std::get<std::string>(m_data);
            // "12.9" reads 12 and "1e3" reads 1, as NSString's integer readers do.
            return leadingInteger(s);
        }
        // Whole seconds since 1970, with the fraction cut toward zero.
        case Type::Date: return saturate(doubleValue());
        default: return 0;
    }
}

// Clamps instead of wrapping: with a 32-bit int, 3000000000 reads 2147483647.
int Value::intValue() const {
    const int64_t v = longLongValue();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(m_data) ? 1.0 : 0.0;
        // Integers beyond 2^53 in size may be rounded here; longLongValue() gives them exactly.
        case Type::Integer: return static_cast<double>(std::get<int64_t>(m_data));
        case Type::Real: return std::get<double>(m_data);
        case Type::String: return leadingReal(std::get<std::string>(m_data));
        case Type::Date: return std::chrono::duration<double>(std::get<Date>(m_data).time_since_epoch()).count();
        default: return 0.0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(m_data);
        case Type::Integer: return std::get<int64_t>(m_data) != 0;
        case Type::Real: return std::get<double>(m_data) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(m_data);
            size_t i = 0;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            while (i < s.size() && s[i] == '0') ++i;
            // Nothing but blanks, a sign and zeros, or an empty text, is false.
            if (i >= s.size()) return false;
            const char c = s[i];
            // Only this one character decides. "-007" is true through its 7, while "0.5" is false
            // because the point follows the skipped zero.
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        default: return false;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(m_data) ? "1" : "0";
        case Type::Integer: return std::to_string(std::get<int64_t>(m_data));
        case Type::Real: {
            const double d = std::get<double>(m_data);
            // Non-finite reals get fixed spellings here, so a NaN's sign never shows in the text.
            if (std::isnan(d)) return "nan";
            if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
            // The shortest form of a double takes at most 24 characters, so to_chars cannot run
            // out of room and its error code needs no check.
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, d);
            return std::string(buf, r.ptr);
        }
        case Type::String: return std::get<std::string>(m_data);
        case Type::Date: return formatIso8601(std::get<Date>(m_data));
        default: return {};
    }
}

std::optional<Value::Date> Value::dateValue() const {
    if (const auto* d = std::get_if<Date>(&m_data)) return *d;
    // Bools are left out on purpose of the test, unlike in isNumber(), and a numeric text gives no
    // date either.
    if (isInteger() || isReal()) {
        const double s = doubleValue();
        if (!std::isfinite(s) || std::fabs(s) > 1e13) return std::nullopt;
        return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(s)));
    }
    return std::nullopt;
}

// The reference points into this value, or to the static empty text for another kind. The former
// lasts only until this value is changed or destroyed; the three readers below work the same way.
const std::string& Value::string() const {
    static const std::string kEmpty;
    const auto* s = std::get_if<std::string>(&m_data);
    return s != nullptr ? *s : kEmpty;
}

const Value::Bytes& Value::bytesValue() const {
    static const Bytes kEmpty;
    const auto* b = std::get_if<Bytes>(&m_data);
    return b != nullptr ? *b : kEmpty;
}

const Value::Array& Value::arrayValue() const {
    static const Array kEmpty;
    const auto* a = std::get_if<Array>(&m_data);
    return a != nullptr ? *a : kEmpty;
}

const Value::Dictionary& Value::dictionaryValue() const {
    static const Dictionary kEmpty;
    const auto* d = std::get_if<Dictionary>(&m_data);
    return d != nullptr ? *d : kEmpty;
}

const Value& Value::get(std::string_view key) const {
    const auto* d = std::get_if<Dictionary>(&m_data);
    return d != nullptr ? d->get(key) : null();
}

// An index past the end reads null, like another kind, so nested lookups can be chained without
// checks.
const Value& Value::at(size_t index) const {
    const auto* a = std::get_if<Array>(&m_data);
    return a != nullptr && index < a->size() ? (*a)[index] : null();
}

bool Value::contains(std::string_view key) const {
    const auto* d = std::get_if<Dictionary>(&m_data);
    return d != nullptr && d->contains(key);
}

size_t Value::size() const {
    if (const auto* a = std::get_if<Array>(&m_data)) return a->size();
    if (const auto* d = std::get_if<Dictionary>(&m_data)) return d->size();
    return 0;
}

bool Value::set(std::string_view key, Value value) {
    Dictionary* d = mutableDictionary();
    if (d == nullptr) return false;
    d->set(key, std::move(value));
    return true;
}

// Goes to the stored dictionary directly rather than through mutableDictionary(), so removing from
// a null value leaves it null.
bool Value::remove(std::string_view key) {
    auto* d = std::get_if<Dictionary>(&m_data);
    return d != nullptr && d->remove(key);
}

bool Value::append(Value value) {
    Array* a = mutableArray();
    if (a == nullptr) return false;
    a->push_back(std::move(value));
    return true;
}

// Asking is enough to turn a null value into an empty array, even if nothing is added afterwards.
// The pointer holds until this value is given other contents.
Value::Array* Value::mutableArray() {
    if (isNull()) m_data = Array();
    return std::get_if<Array>(&m_data);
}

Value::Dictionary* Value::mutableDictionary() {
    if (isNull()) m_data = Dictionary();
    return std::get_if<Dictionary>(&m_data);
}

// An integer and a real compare as doubles, so 1 equals 1.0. A bool is not numeric here, so true
// differs from 1. For equal kinds the variant compares contents, which keeps two integers exact
// and compares object handles by pointer.
bool Value::operator==(const Value& other) const {
    const bool numeric = (isInteger() || isReal()) && (other.isInteger() || other.isReal());
    if (numeric && type() != other.type()) return doubleValue() == other.doubleValue();
    return m_data == other.m_data;
}

}  // namespace platform
