/*
 * Maps between UTF-16 indexes and byte offsets in UTF-8 text. One decoder yields the characters
 * with their byte positions; length, offset lookup and replacement all build on it, so they count
 * malformed bytes alike.
 */
#include "platform/ui/text/Utf16.h"

namespace platform::ui {

std::vector<Utf16::Char> Utf16::decode(std::string_view s) {
    std::vector<Char> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            n = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4;
            cp = c & 0x07;
        }
        // A byte that cannot lead a sequence leaves n at 0; a sequence cut short by the end fails
        // before it is read.
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) {
            // Smallest code point that needs n bytes, to refuse overlong forms: C0 80 decodes to
            // 0, below 0x80.
            static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            out.push_back({0xFFFD, i, 1});
            ++i;
        } else {
            out.push_back({cp, i, n});
            i += n;
        }
    }
    return out;
}

size_t Utf16::length(std::string_view text) {
    size_t n = 0;
    for (const Char& c : decode(text)) n += c.codePoint >= 0x10000 ? 2 : 1;
    return n;
}

std::optional<size_t> Utf16::byteOffset(std::string_view text, size_t index) {
    size_t units = 0;
    for (const Char& c : decode(text)) {
        if (units == index) return c.offset;
        units += c.codePoint >= 0x10000 ? 2 : 1;
        // For an ASCII letter and a four-byte character, index 1 gives byte 1, index 2 falls
        // inside the pair and index 3 gives 5, the end.
        if (units > index) return std::nullopt;
    }
    if (units == index) return text.size();
    return std::nullopt;
}

std::optional<std::string> Utf16::replace(std::string_view text, Range range, std::string_view replacement) {
    const auto begin = byteOffset(text, range.location);
    const auto end = byteOffset(text, range.location + range.length);
    // A sum below the location has wrapped round; the end could then lie before the beginning and
    // the size below would underflow.
    if (!begin || !end || range.location + range.length < range.location) return std::nullopt;
    std::string out;
    out.reserve(text.size() - (*end - *begin) + replacement.size());
    out.append(text.substr(0, *begin));
    out.append(replacement);
    out.append(text.substr(*end));
    return out;
}

}  // namespace platform::ui
