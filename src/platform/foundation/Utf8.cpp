/*
 * Decodes, checks, measures, cuts and repairs UTF-8 text. The scanning functions all walk the text
 * through one strict decoder, so they agree on what counts as a character and what counts as a
 * malformed byte. The decoder moves the position forward on success and on failure alike, which is
 * what makes those loops end. Encoding goes the other way and is used by the repair step to write
 * replacement characters.
 */
#include "platform/foundation/Utf8.h"

#include <cstdint>

namespace platform {

// `pos` must be below text.size(): the first byte is read without a check, and the callers' loop
// conditions guarantee it.
std::optional<char32_t> nextCodePoint(std::string_view text, size_t& pos) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    const uint8_t b0 = s[pos];
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    // Smallest code point that needs this length; a smaller result means an overlong form.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    // A sequence cut by the end of the text gives up one byte, not the rest. The bytes E2 82 at
    // the end therefore fail twice and count as two characters.
    if (pos + static_cast<size_t>(len) > n) {
        ++pos;
        return std::nullopt;
    }
    for (int i = 1; i < len; ++i) {
        const uint8_t b = s[pos + static_cast<size_t>(i)];
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum of 0x80, and are refused here.
    // Surrogate halves and values above 0x10FFFF have no valid UTF-8 form either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += static_cast<size_t>(len);
    return cp;
}

bool isValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size())
        if (!nextCodePoint(text, pos)) return false;
    return true;
}

size_t utf16Length(std::string_view text) {
    size_t pos = 0, units = 0;
    while (pos < text.size()) {
        const auto cp = nextCodePoint(text, pos);
        // A failed decode counts one unit, like the single U+FFFD that sanitizeUtf8 would put
        // there.
        units += cp && *cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

size_t utf8CharacterCount(std::string_view text) {
    size_t pos = 0, count = 0;
    while (pos < text.size()) {
        nextCodePoint(text, pos);
        ++count;
    }
    return count;
}

// The result is a view into the caller's buffer, not a copy. For "aé" (61 C3 A9) and a budget of
// 2, the second character would end at 3, so only "a" is kept.
std::string_view truncateUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t pos = 0, keep = 0;
    while (pos < text.size()) {
        size_t next = pos;
        nextCodePoint(text, next);
        if (next > maxBytes) break;
        pos = keep = next;
    }
    return text.substr(0, keep);
}

// Expects a code point up to 0x10FFFF that is no surrogate; the value is not checked here. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Valid sequences are copied byte for byte. The output can be longer than the input, since one
// malformed byte becomes the three bytes of U+FFFD.
std::string sanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        if (nextCodePoint(text, pos))
            out.append(text.substr(start, pos - start));
        else
            appendUtf8(out, 0xFFFD);
    }
    return out;
}

}  // namespace platform
