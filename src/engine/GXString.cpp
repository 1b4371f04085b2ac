/*
 * Turns bytes, formatted output and file contents into strings, and reads numbers and truth values
 * back out of the text. The factories go through create, which autoreleases the object, so a
 * caller that keeps the result must retain it; copyWithZone instead returns an object the caller
 * owns.
 */
#include "engine/GXString.h"

#include "engine/GXDataVisitor.h"
#include "engine/support/gxFileAccess.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace gx {

int GXString::intValue() const { return m_sString.empty() ? 0 : std::atoi(m_sString.c_str()); }

float GXString::floatValue() const {
    return m_sString.empty() ? 0.0f : static_cast<float>(std::atof(m_sString.c_str()));
}

double GXString::doubleValue() const { return m_sString.empty() ? 0.0 : std::atof(m_sString.c_str()); }

bool GXString::boolValue() const {
    if (m_sString.empty()) return false;
    // The match is exact and case-sensitive, so "False", "00" and " 0" are all true.
    return !(std::strcmp(m_sString.c_str(), "0") == 0 || std::strcmp(m_sString.c_str(), "false") == 0);
}

bool GXString::isEqual(const GXObject* other) const {
    // The cast gives null for a null argument or another type, so both compare unequal.
    const auto* text = dynamic_cast<const GXString*>(other);
    return text != nullptr && text->m_sString == m_sString;
}

GXObject* GXString::copyWithZone(GXCopyZone*) { return new GXString(m_sString); }

void GXString::acceptVisitor(GXDataVisitor& visitor) { visitor.visit(this); }

GXString* GXString::create(std::string_view text) {
    auto* string = new GXString(std::string(text));
    string->autorelease();
    return string;
}

GXString* GXString::createWithData(const unsigned char* data, unsigned long nLen) {
    if (data == nullptr) return nullptr;
    // The scan stops at nLen, so the data needs no terminator: bytes a, b, 0, c with nLen 4 give
    // length 2.
    const void* zero = std::memchr(data, 0, nLen);
    const size_t length = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : nLen;
    return create(std::string_view(reinterpret_cast<const char*>(data), length));
}

GXString* GXString::createWithFormat(const char* format, ...) {
    // Made first, so a null format or a failed buffer allocation still returns an empty string,
    // not null.
    GXString* string = create("");
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kMaxStringLen]);
    if (!buffer || format == nullptr) return string;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.get(), kMaxStringLen, format, args);
    va_end(args);
    string->m_sString = buffer.get();
    return string;
}

GXString* GXString::createWithContentsOfFile(const char* path) {
    unsigned long size = 0;
    unsigned char* data = readFileData(path, "rb", &size);
    if (data == nullptr) return nullptr;
    GXString* string = createWithData(data, size);
    // The string has its own copy of the bytes by now, so the file buffer can go.
    delete[] data;
    return string;
}

const char* engineVersion() { return "gx 1.0"; }

}  // namespace gx
