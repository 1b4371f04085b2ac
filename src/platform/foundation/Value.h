#pragma once
// The one dynamic value of the program: what the phone kept in dictionaries and arrays
// (notification user info, user defaults, JSON replies, property lists).
//
// Kinds: null, bool, integer (64-bit), real, string (UTF-8), bytes, date (wall time),
// array, dictionary (keeps insertion order) and an opaque object handle.
//
// Readers are lenient, as the callers rely on: intValue() of a number or of a decimal
// text ("  12abc" reads 12), a missing key or a wrong kind reads null, 0 or empty, and
// no reader ever throws.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;

// Insertion-ordered string-keyed map. Small dictionaries are searched linearly; larger
// ones keep a hash index so lookup stays O(1).
class ValueDictionary {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    ValueDictionary();
    ValueDictionary(std::initializer_list<Entry> entries);
    ValueDictionary(const ValueDictionary& other);
    ValueDictionary(ValueDictionary&& other) noexcept;
    ValueDictionary& operator=(const ValueDictionary& other);
    ValueDictionary& operator=(ValueDictionary&& other) noexcept;
    ~ValueDictionary();

    size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const { return indexOf(key) != npos; }

    // nullptr when absent.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // The value for `key`, or a null value when absent.
    const Value& get(std::string_view key) const;
    const Value& operator[](std::string_view key) const { return get(key); }

    // Replaces the value in place (keeping its position) or appends a new entry.
    Value& set(std::string_view key, Value value);
    // The value for `key`, inserting a null value at the end when absent.
    Value& slot(std::string_view key);
    bool remove(std::string_view key);
    void clear();

    std::vector<std::string> keys() const;
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const Entry& entryAt(size_t i) const;

    // Same keys with equal values; the order of entries does not matter.
    bool operator==(const ValueDictionary& other) const;

private:
    static constexpr size_t npos = static_cast<size_t>(-1);
    static constexpr size_t kIndexThreshold = 8;
    size_t indexOf(std::string_view key) const;
    void rebuildIndex();

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Index = std::unordered_map<std::string, size_t, Hash, std::equal_to<>>;

    std::vector<Entry> m_entries;
    std::unique_ptr<Index> m_index;  // present once the dictionary has grown past the threshold
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Bytes, Date, Array, Dictionary, Object };

    using Array = std::vector<Value>;
    using Dictionary = ValueDictionary;
    using Bytes = std::vector<uint8_t>;
    using Date = std::chrono::system_clock::time_point;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_data(b) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) Value(T i)
        : m_data(static_cast<int64_t>(i)) {}
    template <typename T>
    requires std::is_floating_point_v<T> Value(T d) : m_data(static_cast<double>(d)) {}
    Value(const char* s) : m_data(std::string(s != nullptr ? s : "")) {}
    Value(std::string s) : m_data(std::move(s)) {}
    Value(std::string_view s) : m_data(std::string(s)) {}
    Value(Bytes b) : m_data(std::move(b)) {}
    Value(Date d) : m_data(d) {}
    Value(Array a) : m_data(std::move(a)) {}
    Value(Dictionary d) : m_data(std::move(d)) {}

    static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }
    static Value dictionary(std::initializer_list<Dictionary::Entry> entries = {}) {
        return Value(Dictionary(entries));
    }
    static Value bytes(std::string_view raw) { return Value(Bytes(raw.begin(), raw.end())); }
    // An opaque handle to any shared object; object<T>() gives it back only as the same T.
    template <typename T>
    static Value object(std::shared_ptr<T> p) {
        Value v;
        v.m_data = ObjectHandle{std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(p)),
                                std::type_index(typeid(std::remove_const_t<T>))};
        return v;
    }

    Type type() const { return static_cast<Type>(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    // Lenient readers. Numbers convert (reals truncate toward zero, saturating); texts read
    // their leading decimal number after blanks ("  -12.5x" → -12 / -12.5); anything else
    // reads 0. A date reads as seconds since 1970.
    int intValue() const;
    int64_t longLongValue() const;
    int64_t integerValue() const { return longLongValue(); }
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // Numbers: non-zero. Texts: true when, after blanks, a sign and leading zeros, the text
    // starts with Y, y, T, t or a digit 1-9 ("YES", "true", "1").
    bool boolValue() const;
    // Texts as they are; numbers in decimal (reals in shortest form, "0.5", "3"); bools
    // "1"/"0"; dates in ISO-8601 UTC; anything else "".
    std::string stringValue() const;
    // The date of a date, or of a number read as seconds since 1970.
    std::optional<Date> dateValue() const;

    // References to the stored item; an empty item for another kind.
    const std::string& string() const;
    const Bytes& bytesValue() const;
    const Array& arrayValue() const;
    const Dictionary& dictionaryValue() const;
    template <typename T>
    std::shared_ptr<T> object() const {
        const auto* h = std::get_if<ObjectHandle>(&m_data);
        if (h == nullptr || h->type != std::type_index(typeid(std::remove_const_t<T>))) return nullptr;
        return std::static_pointer_cast<T>(h->ptr);
    }

    // Element / entry access; a null value when absent or when this is another kind.
    const Value& get(std::string_view key) const;
    const Value& operator[](std::string_view key) const { return get(key); }
    const Value& operator[](const char* key) const { return get(key); }
    const Value& at(size_t index) const;
    template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) const Value& operator[](I index) const {
        return index < 0 ? null() : at(static_cast<size_t>(index));
    }
    bool contains(std::string_view key) const;
    // Elements of an array or entries of a dictionary; 0 otherwise.
    size_t size() const;
    bool empty() const { return size() == 0; }

    // Writers. A null value becomes a dictionary (set) or an array (append) on first use;
    // on a value of another kind they do nothing and return false.
    bool set(std::string_view key, Value value);
    bool remove(std::string_view key);
    bool append(Value value);
    // The stored container for in-place changes; nullptr for another kind.
    Array* mutableArray();
    Dictionary* mutableDictionary();

    // Kind and content equal. Integers and reals compare by number; dictionaries ignore order.
    bool operator==(const Value& other) const;

    // JSON (UTF-8). Parsing failures give nullopt and, when asked, the reason with its offset.
    // Integers stay integers; keys keep their order; nesting is bounded.
    static std::optional<Value> fromJson(std::string_view text, std::string* error = nullptr);
    // Bytes are written as Base64 text, dates as ISO-8601 text, objects and non-finite
    // reals as null.
    std::string toJson(bool pretty = false) const;

    // XML property list 1.0.
    static std::optional<Value> fromPlist(std::string_view xml, std::string* error = nullptr);
    // Null values and objects have no property-list form and are left out; text that XML
    // cannot carry (control characters, broken UTF-8) is written as U+FFFD.
    std::string toPlist() const;

    static const Value& null();

private:
    struct ObjectHandle {
        std::shared_ptr<void> ptr;
        std::type_index type;
        bool operator==(const ObjectHandle& o) const { return ptr == o.ptr; }
    };
    // Order matches Type.
    std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, Date, Array, Dictionary, ObjectHandle>
        m_data;
};

inline size_t ValueDictionary::size() const { return m_entries.size(); }
inline bool ValueDictionary::empty() const { return m_entries.empty(); }
inline const ValueDictionary::Entry& ValueDictionary::entryAt(size_t i) const { return m_entries[i]; }

// Longest leading decimal number of `text` after blanks, as NSString's readers take it.
int64_t leadingInteger(std::string_view text);
double leadingReal(std::string_view text);

}  // namespace platform
