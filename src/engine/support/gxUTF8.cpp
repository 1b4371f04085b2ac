/*
 * Converts UTF-8 into wider units and offers small helpers for UTF-16 text. gx_utf8_to_utf16
 * allocates a zeroed buffer and lets ConvertUTF8toWide fill it, one decoded sequence at a time.
 * The length and vector helpers rely on the terminating zero, while trimming and searching go by
 * the vector's size.
 */
#include "engine/support/gxUTF8.h"

#include "engine/GXMacros.h"
#include "platform/foundation/Utf8.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Stores one unit of `Unit`'s width at `target` and advances it.
template <class Unit>
void put(char*& target, Unit unit) {
    // Copied bytewise, since a char pointer need not be aligned for Unit.
    std::memcpy(target, &unit, sizeof unit);
    target += sizeof unit;
}

}  // namespace

bool ConvertUTF8toWide(unsigned wideCharWidth, const std::string& source, char*& resultPtr,
                       const unsigned char*& errorPtr) {
    GX_ASSERT(wideCharWidth == 1 || wideCharWidth == 2 || wideCharWidth == 4,
              "WideCharWidth == 1 || WideCharWidth == 2 || WideCharWidth == 4");
    // The foundation's decoder refuses malformed, overlong, surrogate, out-of-range and cut
    // sequences, as a strict conversion does.
    char* target = resultPtr;
    size_t pos = 0;
    while (pos < source.size()) {
        // nextCodePoint moves pos, so the start is kept for the error pointer and the one-byte
        // copy.
        const size_t start = pos;
        const auto cp = platform::nextCodePoint(source, pos);
        if (!cp) {
            // Points into source's own storage, so it is good only while that string lives.
            // resultPtr stays unmoved here, though earlier units may already be written.
            errorPtr = reinterpret_cast<const unsigned char*>(source.data()) + start;
            return false;
        }
        // At width 1 decoding only validates; the original bytes are copied.
        if (wideCharWidth == 1) {
            std::memcpy(target, source.data() + start, pos - start);
            target += pos - start;
        } else if (wideCharWidth == 4) {
            put(target, static_cast<uint32_t>(*cp));
        } else if (*cp < 0x10000) {
            put(target, static_cast<uint16_t>(*cp));
        } else {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
            // and 0xDE00.
            const char32_t v = *cp - 0x10000;
            put(target, static_cast<uint16_t>(0xD800 + (v >> 10)));
            put(target, static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    resultPtr = target;
    return true;
}

namespace gx {

unsigned short* gx_utf8_to_utf16(const char* str, int* outLength) {
    if (str == nullptr) return nullptr;
    const size_t length = std::strlen(str);
    // One unit per byte is enough: sequences of one to three bytes make one unit, four bytes make
    // two. The extra zeroed unit is the terminator.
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
    // Null counts as length 0 and gives an empty vector.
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
    // The test comes before the decrement, so the unsigned index runs from size - 1 to 0 without
    // wrapping in the body.
    for (size_t i = str.size(); i-- > 0;)
        if (str[i] != ch) return static_cast<int>(i);
    return -1;
}

}  // namespace gx
