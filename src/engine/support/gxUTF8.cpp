#include "engine/support/gxUTF8.h"

#include "engine/GXMacros.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

using UTF8 = unsigned char;
using UTF16 = uint16_t;
using UTF32 = uint32_t;

enum ConversionResult { conversionOK, sourceExhausted, targetExhausted, sourceIllegal };
enum ConversionFlags { strictConversion = 0, lenientConversion };

constexpr UTF32 UNI_REPLACEMENT_CHAR = 0x0000FFFD;
constexpr UTF32 UNI_MAX_BMP = 0x0000FFFF;
constexpr UTF32 UNI_MAX_UTF16 = 0x0010FFFF;
constexpr UTF32 UNI_MAX_LEGAL_UTF32 = 0x0010FFFF;
constexpr UTF32 UNI_SUR_HIGH_START = 0xD800;
constexpr UTF32 UNI_SUR_LOW_START = 0xDC00;
constexpr UTF32 UNI_SUR_LOW_END = 0xDFFF;

int trailingBytes(UTF8 lead) {
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

constexpr UTF32 offsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                      0x03C82080UL, 0xFA082080UL, 0x82082080UL};

bool isLegalUTF8(const UTF8* source, int length) {
    UTF8 a;
    const UTF8* srcptr = source + length;
    switch (length) {
        default: return false;
        case 4:
            if ((a = (*--srcptr)) < 0x80 || a > 0xBF) return false;
            [[fallthrough]];
        case 3:
            if ((a = (*--srcptr)) < 0x80 || a > 0xBF) return false;
            [[fallthrough]];
        case 2:
            if ((a = (*--srcptr)) > 0xBF) return false;
            switch (*source) {
                case 0xE0: if (a < 0xA0) return false; break;
                case 0xED: if (a > 0x9F) return false; break;
                case 0xF0: if (a < 0x90) return false; break;
                case 0xF4: if (a > 0x8F) return false; break;
                default: if (a < 0x80) return false;
            }
            [[fallthrough]];
        case 1:
            if (*source >= 0x80 && *source < 0xC2) return false;
    }
    return *source <= 0xF4;
}

// Reads one code point; on success advances `source`.
ConversionResult readCodePoint(const UTF8*& source, const UTF8* sourceEnd, UTF32& ch) {
    const int extra = trailingBytes(*source);
    if (extra >= sourceEnd - source) return sourceExhausted;
    if (!isLegalUTF8(source, extra + 1)) return sourceIllegal;
    ch = 0;
    for (int i = 0; i <= extra; ++i) {
        ch += *source++;
        if (i < extra) ch <<= 6;
    }
    ch -= offsetsFromUTF8[extra];
    return conversionOK;
}

// Decodes UTF-8 into 16- or 32-bit units. A surrogate code point is refused in strict mode and
// becomes the replacement character otherwise. For UTF-16, code points above the basic plane
// take a surrogate pair; for UTF-32 they are stored as they are.
template <class Unit>
ConversionResult convertFromUTF8(const UTF8** sourceStart, const UTF8* sourceEnd, Unit** targetStart,
                                 Unit* targetEnd, ConversionFlags flags) {
    constexpr bool kToUTF16 = sizeof(Unit) == sizeof(UTF16);
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    Unit* target = *targetStart;
    while (source < sourceEnd) {
        const UTF8* start = source;
        UTF32 ch = 0;
        result = readCodePoint(source, sourceEnd, ch);
        if (result != conversionOK) break;
        if (target >= targetEnd) {
            source = start;
            result = targetExhausted;
            break;
        }
        if (ch >= UNI_SUR_HIGH_START && ch <= UNI_SUR_LOW_END) {
            if (flags == strictConversion) {
                source = start;
                result = sourceIllegal;
                break;
            }
            *target++ = UNI_REPLACEMENT_CHAR;
        } else if (ch <= (kToUTF16 ? UNI_MAX_BMP : UNI_MAX_LEGAL_UTF32)) {
            *target++ = static_cast<Unit>(ch);
        } else if (!kToUTF16) {
            result = sourceIllegal;
            *target++ = UNI_REPLACEMENT_CHAR;
        } else if (ch > UNI_MAX_UTF16) {
            if (flags == strictConversion) {
                source = start;
                result = sourceIllegal;
                break;
            }
            *target++ = UNI_REPLACEMENT_CHAR;
        } else {
            if (target + 1 >= targetEnd) {
                source = start;
                result = targetExhausted;
                break;
            }
            ch -= 0x0010000UL;
            *target++ = static_cast<Unit>((ch >> 10) + UNI_SUR_HIGH_START);
            *target++ = static_cast<Unit>((ch & 0x3FFUL) + UNI_SUR_LOW_START);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags) {
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
                                    UTF32* targetEnd, ConversionFlags flags) {
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

// The first illegal sequence of the text, or null when all of it is legal.
const UTF8* firstIllegal(const UTF8* source, const UTF8* sourceEnd) {
    while (source < sourceEnd) {
        const int length = trailingBytes(*source) + 1;
        if (length > sourceEnd - source || !isLegalUTF8(source, length)) return source;
        source += length;
    }
    return nullptr;
}

}  // namespace

bool ConvertUTF8toWide(unsigned wideCharWidth, const std::string& source, char*& resultPtr,
                       const unsigned char*& errorPtr) {
    GX_ASSERT(wideCharWidth == 1 || wideCharWidth == 2 || wideCharWidth == 4,
              "WideCharWidth == 1 || WideCharWidth == 2 || WideCharWidth == 4");
    const UTF8* sourceStart = reinterpret_cast<const UTF8*>(source.data());
    const UTF8* sourceEnd = sourceStart + source.size();
    ConversionResult result = conversionOK;
    if (wideCharWidth == 1) {
        if (const UTF8* bad = firstIllegal(sourceStart, sourceEnd)) {
            errorPtr = bad;
            return false;
        }
        std::memcpy(resultPtr, source.data(), source.size());
        resultPtr += source.size();
        return true;
    }
    if (wideCharWidth == 2) {
        auto* targetStart = reinterpret_cast<UTF16*>(resultPtr);
        result = ConvertUTF8toUTF16(&sourceStart, sourceEnd, &targetStart, targetStart + source.size(),
                                    strictConversion);
        if (result == conversionOK)
            resultPtr = reinterpret_cast<char*>(targetStart);
        else
            errorPtr = sourceStart;
    } else {
        auto* targetStart = reinterpret_cast<UTF32*>(resultPtr);
        result = ConvertUTF8toUTF32(&sourceStart, sourceEnd, &targetStart, targetStart + source.size(),
                                    strictConversion);
        if (result == conversionOK)
            resultPtr = reinterpret_cast<char*>(targetStart);
        else
            errorPtr = sourceStart;
    }
    GX_ASSERT(result != targetExhausted, "ConvertUTF8toUTFXX exhausted target buffer");
    return result == conversionOK;
}

namespace gx {

unsigned short* gx_utf8_to_utf16(const char* str, int* outLength) {
    if (str == nullptr) return nullptr;
    const size_t length = std::strlen(str);
    auto* buffer = new (std::nothrow) unsigned short[length + 1]();
    if (buffer == nullptr) return nullptr;
    if (length > 0) {
        char* target = reinterpret_cast<char*>(buffer);
        const unsigned char* error = nullptr;
        if (!ConvertUTF8toWide(2, std::string(str, length), target, error)) {
            delete[] buffer;
            return nullptr;
        }
    }
    if (outLength != nullptr) *outLength = gx_utf16_length(buffer);
    return buffer;
}

int gx_utf16_length(const unsigned short* str) {
    if (str == nullptr) return 0;
    int length = 0;
    while (str[length] != 0) ++length;
    return length;
}

std::vector<unsigned short> gx_utf16_vector_from_text(const unsigned short* str) {
    return std::vector<unsigned short>(str, str + gx_utf16_length(str));
}

bool gx_is_unicode_space(unsigned short ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

void gx_utf16_trim_trailing_whitespace(std::vector<unsigned short>* str) {
    if (str == nullptr || str->empty()) return;
    size_t end = str->size();
    while (end > 0 && gx_is_unicode_space((*str)[end - 1])) --end;
    str->erase(str->begin() + static_cast<std::ptrdiff_t>(end), str->end());
}

int gx_utf16_find_last_not_char(const std::vector<unsigned short>& str, unsigned short ch) {
    for (size_t i = str.size(); i-- > 0;)
        if (str[i] != ch) return static_cast<int>(i);
    return -1;
}

}  // namespace gx
