// JSON reading and writing of Value, through rapidjson's SAX reader and writers.
#include "platform/foundation/Value.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/DateFormatter.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

namespace platform {

namespace {
// Matches the property-list reader, so whatever one reads the other can too.
constexpr size_t kMaxDepth = 200;
// Values (containers included) one text may hold: far above any reply of the service, and
// small enough that a hostile reply cannot make the tree take hundreds of megabytes.
constexpr size_t kMaxElements = 250'000;

// Whether a number whose conversion is out of range lies below 1 in magnitude (it then
// underflows) rather than above the largest double. `text` has JSON number syntax.
bool belowOne(std::string_view text) {
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    int64_t scale = 0;  // decimal exponent of the first non-zero digit, before the exponent part
    bool seen = false;
    bool fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.') {
            fraction = true;
        } else if (!seen && c != '0') {
            seen = true;
            if (fraction) --scale;
        } else if (!seen && fraction) {
            --scale;
        } else if (seen && !fraction) {
            ++scale;
        }
    }
    if (!seen) return true;  // zero never overflows
    int64_t exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        for (; i < text.size(); ++i) exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), INT64_C(1) << 40);
        if (negative) exponent = -exponent;
    }
    return scale + exponent < 0;
}

// A JSON number to a value: integers that fit in 64 bits stay integers; everything else is
// the nearest double, with numbers too small for a double read as zero of their sign. A
// number beyond the largest double gives nothing.
std::optional<Value> readNumber(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.find_first_of(".eE") == std::string_view::npos) {
        int64_t i = 0;
        const auto [end, ec] = std::from_chars(first, last, i);
        if (ec == std::errc() && end == last) return Value(i);
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
        if (!belowOne(text)) return std::nullopt;
        return Value(text[0] == '-' ? -0.0 : 0.0);
    }
    if (ec != std::errc() || end != last) return std::nullopt;
    return Value(d);
}

// A UTF-16 surrogate written as a "\u" escape without its partner: the position of its
// backslash in `text`, or npos when every surrogate escape is paired. Backslashes outside
// strings are syntax errors anyway, so escapes can be walked without tracking strings.
size_t loneSurrogate(std::string_view text, size_t from) {
    auto hexUnit = [&](size_t at, unsigned* out) {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
        unsigned v = 0;
        for (size_t k = at + 2; k < at + 6; ++k) {
            const char c = text[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            v = v * 16 + static_cast<unsigned>(digit);
        }
        *out = v;
        return true;
    };
    for (size_t i = text.find('\\', from); i != std::string_view::npos; i = text.find('\\', i)) {
        unsigned v = 0;
        if (!hexUnit(i, &v)) {
            i += 2;  // any other escape, or a broken one the reader reports
            continue;
        }
        if (v >= 0xD800 && v <= 0xDBFF) {
            unsigned low = 0;
            if (hexUnit(i + 6, &low) && low >= 0xDC00 && low <= 0xDFFF) {
                i += 12;
                continue;
            }
        }
        if (v >= 0xD800 && v <= 0xDFFF) return i;
        i += 6;
    }
    return std::string_view::npos;
}

// The text with every lone surrogate escape replaced by "\uFFFD", or nothing when there is none.
std::optional<std::string> withoutLoneSurrogates(std::string_view text) {
    size_t at = loneSurrogate(text, 0);
    if (at == std::string_view::npos) return std::nullopt;
    std::string out;
    out.reserve(text.size());
    size_t done = 0;
    while (at != std::string_view::npos) {
        out.append(text, done, at - done);
        out.append("\\uFFFD");
        done = at + 6;
        at = loneSurrogate(text, done);
    }
    out.append(text, done);
    return out;
}

class Builder {
public:
    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    // Numbers arrive as their text (the reader only checks the syntax); see readNumber.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        std::optional<Value> number = readNumber(std::string_view(s, n));
        if (!number) {
            m_tooBig = true;
            return false;
        }
        return add(std::move(*number));
    }
    bool String(const char* s, rapidjson::SizeType n, bool) { return add(Value(std::string(s, n))); }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        m_keys.back().assign(s, n);
        return true;
    }
    bool StartObject() { return open(Value::dictionary()); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Value::array()); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool tooDeep() const { return m_tooDeep; }
    bool tooBig() const { return m_tooBig; }
    bool tooMany() const { return m_tooMany; }
    Value take() { return std::move(m_root); }

private:
    bool open(Value container) {
        if (!count()) return false;
        if (m_stack.size() >= kMaxDepth) {
            m_tooDeep = true;
            return false;
        }
        m_stack.push_back(std::move(container));
        m_keys.emplace_back();
        return true;
    }
    bool close() {
        Value done = std::move(m_stack.back());
        m_stack.pop_back();
        m_keys.pop_back();
        return add(std::move(done), true);
    }
    bool count() {
        if (++m_elements <= kMaxElements) return true;
        m_tooMany = true;
        return false;
    }
    bool add(Value v, bool counted = false) {
        if (!counted && !count()) return false;
        if (m_stack.empty()) {
            m_root = std::move(v);
            return true;
        }
        Value& top = m_stack.back();
        if (top.isArray())
            top.append(std::move(v));
        else
            top.set(m_keys.back(), std::move(v));
        return true;
    }

    std::vector<Value> m_stack;
    std::vector<std::string> m_keys;
    Value m_root;
    bool m_tooDeep = false;
    bool m_tooBig = false;
    bool m_tooMany = false;
    size_t m_elements = 0;
};

template <typename Writer>
void write(Writer& w, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
        case Value::Type::Object: w.Null(); break;
        case Value::Type::Bool: w.Bool(v.boolValue()); break;
        case Value::Type::Integer: w.Int64(v.longLongValue()); break;
        case Value::Type::Real: {
            const double d = v.doubleValue();
            if (std::isfinite(d))
                w.Double(d);
            else
                w.Null();
            break;
        }
        case Value::Type::String: {
            const std::string& s = v.string();
            w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            break;
        }
        case Value::Type::Bytes: {
            const auto& b = v.bytesValue();
            const std::string s = base64Encode(b.data(), b.size());
            w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            break;
        }
        case Value::Type::Date: {
            const std::string s = formatIso8601(*v.dateValue());
            w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            break;
        }
        case Value::Type::Array:
            w.StartArray();
            for (const Value& item : v.arrayValue()) write(w, item);
            w.EndArray();
            break;
        case Value::Type::Dictionary:
            w.StartObject();
            for (const auto& [key, item] : v.dictionaryValue()) {
                w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
                write(w, item);
            }
            w.EndObject();
            break;
    }
}
}  // namespace

std::optional<Value> Value::fromJson(std::string_view text, std::string* error) {
    // A surrogate without its partner cannot be written as UTF-8: it reads as U+FFFD.
    const std::optional<std::string> mended = withoutLoneSurrogates(text);
    if (mended) text = *mended;
    rapidjson::MemoryStream stream(text.data(), text.size());
    Builder builder;
    rapidjson::Reader reader;
    // Numbers come as text and are converted here: the reader's own conversion is not exact
    // and, in its full-precision mode, reads outside its tables on some inputs.
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    if (result.IsError()) {
        if (error != nullptr) {
            const char* what = builder.tooDeep()   ? "nesting too deep"
                               : builder.tooBig()  ? "number too big for a double"
                               : builder.tooMany() ? "too many elements"
                                                   : rapidjson::GetParseError_En(result.Code());
            *error = fmt::format("JSON: {} at offset {}", what, result.Offset());
        }
        return std::nullopt;
    }
    return builder.take();
}

std::string Value::toJson(bool pretty) const {
    rapidjson::StringBuffer buffer;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
        w.SetIndent(' ', 2);
        write(w, *this);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        write(w, *this);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace platform
