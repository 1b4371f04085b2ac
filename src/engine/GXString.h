#pragma once
// A text object: one byte string, normally UTF-8.

#include "engine/GXObject.h"

#include <string>
#include <string_view>

namespace gx {

// Size of the scratch buffer of createWithFormat: longer output is cut.
constexpr size_t kMaxStringLen = 100 * 1024;

class GXString : public GXObject {
public:
    GXString() = default;
    // A null text gives the empty text.
    explicit GXString(const char* text) : m_sString(text ? text : "") {}
    explicit GXString(std::string text) : m_sString(std::move(text)) {}

    const char* getCString() const { return m_sString.c_str(); }
    const std::string& getString() const { return m_sString; }
    unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }

    // Leading number of the text (atoi / atof rules); 0 for an empty text.
    int intValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for an empty text, "0" and "false"; true for anything else.
    bool boolValue() const;

    // Byte equality with another string object.
    bool isEqual(const GXObject* other) const override;
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void acceptVisitor(GXDataVisitor& visitor) override;

    // Autoreleased strings.
    static GXString* create(std::string_view text);
    // Copies n bytes and keeps the text up to the first zero byte; null for null bytes.
    static GXString* createWithData(const unsigned char* data, unsigned long nLen);
    // printf rules; the output is cut to kMaxStringLen - 1 bytes.
    static GXString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The file's raw bytes as text (see createWithData); null when it cannot be read.
    static GXString* createWithContentsOfFile(const char* path);

    std::string m_sString;
};

// The engine's version text.
const char* engineVersion();

}  // namespace gx
