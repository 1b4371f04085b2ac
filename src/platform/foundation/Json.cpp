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

#include <cmath>
#include <fmt/format.h>

namespace platform {

namespace {
// Matches the property-list reader, so whatever one reads the other can too.
constexpr size_t kMaxDepth = 200;

class Builder {
public:
    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    bool Int(int i) { return add(Value(i)); }
    bool Uint(unsigned u) { return add(Value(u)); }
    bool Int64(int64_t i) { return add(Value(i)); }
    bool Uint64(uint64_t u) {
        if (u > static_cast<uint64_t>(INT64_MAX)) return add(Value(static_cast<double>(u)));
        return add(Value(static_cast<int64_t>(u)));
    }
    bool Double(double d) { return add(Value(d)); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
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
    Value take() { return std::move(m_root); }

private:
    bool open(Value container) {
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
        return add(std::move(done));
    }
    bool add(Value v) {
        if (m_stack.empty()) {
            m_root = std::move(v);
            return true;
        }
        Value& top = m_stack.back();
        if (top.isArray()) top.append(std::move(v));
        else top.set(m_keys.back(), std::move(v));
        return true;
    }

    std::vector<Value> m_stack;
    std::vector<std::string> m_keys;
    Value m_root;
    bool m_tooDeep = false;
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
            if (std::isfinite(d)) w.Double(d);
            else w.Null();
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
    rapidjson::MemoryStream stream(text.data(), text.size());
    Builder builder;
    rapidjson::Reader reader;
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    if (result.IsError()) {
        if (error != nullptr) {
            const char* what = builder.tooDeep() ? "nesting too deep" : rapidjson::GetParseError_En(result.Code());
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
