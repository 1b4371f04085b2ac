/*
 * Looks up members of rapidjson values by key and converts them, with a fallback wherever
 * rapidjson itself would assert on a wrong type. Named lookups pass through findMember, which
 * yields a pointer or null. The scalar getters turn a miss into the caller's default, while
 * getMember and getItem turn it into one shared null value, so lookups can be chained without a
 * test in between. GXData, at the end, is a separate byte buffer that copies its input.
 */
#include "studio/reader/JsonFieldHelper.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace gx::extension {

JsonFieldHelper* JsonFieldHelper::sharedInstance() {
    // Built on the first call and owned by the function, so callers must not delete it.
    static JsonFieldHelper instance;
    return &instance;
}

void JsonFieldHelper::parseDocument(rapidjson::Document& doc, const char* text, size_t size) {
    if (text == nullptr) {
        doc.SetNull();
        return;
    }
    doc.Parse<rapidjson::kParseIterativeFlag>(text, size);
    // rapidjson leaves a document's earlier value in place when a parse fails, so a reused
    // document has to be cleared here or it would show old content.
    if (doc.HasParseError()) doc.SetNull();
}

const rapidjson::Value& JsonFieldHelper::nullValue() {
    static const rapidjson::Value null;
    return null;
}

const rapidjson::Value* JsonFieldHelper::findMember(const Value& root, const char* key) {
    if (!root.IsObject() || key == nullptr) return nullptr;
    const size_t length = std::strlen(key);
    for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it) {
        const Value& name = it->name;
        // The lengths are compared before the bytes, so "size" does not match "sizeX", and memcmp
        // never reads past the shorter name.
        if (name.GetStringLength() == length && std::memcmp(name.GetString(), key, length) == 0) return &it->value;
    }
    return nullptr;
}

int JsonFieldHelper::getIntValue(const Value& root, const char* key, int def) const {
    const Value* v = findMember(root, key);
    if (v == nullptr || !v->IsNumber()) return def;
    // A whole number in range is returned exactly and the rest goes through double: 3.9 gives 3,
    // -3.9 gives -3 and 5000000000 gives INT_MAX.
    if (v->IsInt()) return v->GetInt();
    const double d = v->GetDouble();
    // NaN would slip through both comparisons below, and casting it or an out-of-range double to
    // int is undefined, so these tests must stay ahead of the cast.
    if (std::isnan(d)) return def;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

float JsonFieldHelper::getFloatValue(const Value& root, const char* key, float def) const {
    const Value* v = findMember(root, key);
    return v != nullptr && v->IsNumber() ? static_cast<float>(v->GetDouble()) : def;
}

bool JsonFieldHelper::getBoolValue(const Value& root, const char* key, bool def) const {
    const Value* v = findMember(root, key);
    return v != nullptr && v->IsBool() ? v->GetBool() : def;
}

const char* JsonFieldHelper::getStringValue(const Value& root, const char* key, const char* def) const {
    const Value* v = findMember(root, key);
    return v != nullptr && v->IsString() ? v->GetString() : def;
}

int JsonFieldHelper::getArrayCount(const Value& root, const char* key, int def) const {
    const Value* v = findMember(root, key);
    // An empty array counts 0, so a caller that passes -1 as default can tell it from a missing
    // one.
    return v != nullptr && v->IsArray() ? static_cast<int>(v->Size()) : def;
}

float JsonFieldHelper::getFloatItem(const Value& root, const char* key, int index, float def) const {
    // A missing key, a member that is no array and a bad index all arrive as the null value, which
    // is no number, so one test covers them.
    const Value& item = getMemberItem(root, key, index);
    return item.IsNumber() ? static_cast<float>(item.GetDouble()) : def;
}

const char* JsonFieldHelper::getStringItem(const Value& root, const char* key, int index, const char* def) const {
    const Value& item = getMemberItem(root, key, index);
    return item.IsString() ? item.GetString() : def;
}

const rapidjson::Value& JsonFieldHelper::getMember(const Value& root, const char* key) const {
    const Value* v = findMember(root, key);
    return v != nullptr ? *v : nullValue();
}

const rapidjson::Value& JsonFieldHelper::getMemberItem(const Value& root, const char* key, int index) const {
    return getItem(getMember(root, key), index);
}

const rapidjson::Value& JsonFieldHelper::getArrayMemberItem(const Value& root, const char* key, int index) const {
    return getMemberItem(root, key, index);
}

const rapidjson::Value& JsonFieldHelper::getItem(const Value& array, int index) const {
    return isValidIndex(array, index) ? array[static_cast<rapidjson::SizeType>(index)] : nullValue();
}

bool JsonFieldHelper::hasMember(const Value& root, const char* key) const { return findMember(root, key) != nullptr; }

bool JsonFieldHelper::isValidIndex(const Value& array, int index) const {
    // The sign is tested before the cast, because -1 would turn into a huge unsigned index.
    return array.IsArray() && index >= 0 && static_cast<rapidjson::SizeType>(index) < array.Size();
}

GXData::GXData(const unsigned char* bytes, size_t size) : m_size(bytes != nullptr ? size : 0) {
    // At least one byte is allocated, so getBytes is not null even for an empty buffer. A null
    // source counts as size 0, whatever size was passed.
    m_bytes = new unsigned char[m_size > 0 ? m_size : 1];
    if (m_size > 0) std::memcpy(m_bytes, bytes, m_size);
}

GXData::~GXData() { delete[] m_bytes; }

}  // namespace gx::extension
