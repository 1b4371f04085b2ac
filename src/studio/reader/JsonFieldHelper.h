#pragma once
// Typed reads of the editor's JSON documents (rapidjson's document model). Every accessor
// takes the caller's default for a member that is absent, null or of another kind than the
// one it converts; the getters of whole values give one shared null value for anything that
// is not there, so readers never trip over a malformed document. Of two members with the
// same key only the first is seen. Strings point into the document and live as long as it.
//
// Documents are parsed with `parseDocument`: by byte count (file buffers have no terminator),
// iteratively (deep nesting cannot exhaust the stack), numbers in rapidjson's normal
// precision. Main thread only, like the readers that use it.

#include "engine/GXObject.h"

#include <rapidjson/document.h>

#include <cstddef>

namespace gx::extension {

class JsonFieldHelper {
public:
    using Value = rapidjson::Value;

    static JsonFieldHelper* sharedInstance();

    // Parses `size` bytes; a text that is not one JSON document leaves `doc` a null value.
    static void parseDocument(rapidjson::Document& doc, const char* text, size_t size);

    // A number, truncated toward zero and clamped to the int range.
    int getIntValue(const Value& root, const char* key, int def = 0) const;
    float getFloatValue(const Value& root, const char* key, float def = 0.0f) const;
    bool getBoolValue(const Value& root, const char* key, bool def = false) const;
    const char* getStringValue(const Value& root, const char* key, const char* def = nullptr) const;
    int getArrayCount(const Value& root, const char* key, int def = 0) const;
    float getFloatItem(const Value& root, const char* key, int index, float def = 0.0f) const;
    const char* getStringItem(const Value& root, const char* key, int index, const char* def = nullptr) const;

    const Value& getMember(const Value& root, const char* key) const;
    const Value& getMemberItem(const Value& root, const char* key, int index) const;
    const Value& getArrayMemberItem(const Value& root, const char* key, int index) const;
    const Value& getItem(const Value& array, int index) const;

    bool isValid(const Value& value) const { return !value.IsNull(); }
    // True for a member whose value is null too.
    bool hasMember(const Value& root, const char* key) const;
    bool isValidIndex(const Value& array, int index) const;

    // The shared null value.
    static const Value& nullValue();

private:
    // The first member named `key`, or null when `root` is no object or has none.
    static const Value* findMember(const Value& root, const char* key);
};

// An owned copy of a file's bytes.
class GXData : public GXObject {
public:
    GXData(const unsigned char* bytes, size_t size);
    ~GXData() override;
    GXData(const GXData&) = delete;
    GXData& operator=(const GXData&) = delete;

    unsigned char* getBytes() const { return m_bytes; }
    size_t getSize() const { return m_size; }

private:
    unsigned char* m_bytes = nullptr;
    size_t m_size = 0;
};

}  // namespace gx::extension
