/*
 * Turns bytes into %XX form and back. The overload with an encoding converts the text first and
 * hands the bytes to the plain one; percentUnescape() gathers all bytes before it converts them,
 * since one character may span several escapes. Escaping twice changes the text again: '%' is not
 * a kept character, so "%41" becomes "%2541".
 */
#include "platform/foundation/PercentEscape.h"

namespace platform {

namespace {
bool keptUnescaped(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '_':
        case '.':
        case '!':
        case '~':
        case '*':
        case '\'':
        case '(':
        case ')':
        case ';':
        case '/':
        case '?':
        case ':':
        case '@':
        case '&':
        case '=':
        case '+':
        case '$':
        case ',':
        case '#': return true;
        default: return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string percentEscape(std::string_view text, std::string_view alsoEscape) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char ch : text) {
        // Unsigned, because a negative char shifted right would index before the start of kHex.
        // Byte 0xE9 gives 14 and 9, hence "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (keptUnescaped(c) && alsoEscape.find(ch) == std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> percentEscape(std::string_view utf8, TextEncoding encoding, std::string_view alsoEscape) {
    const auto bytes = fromUtf8(utf8, encoding);
    if (!bytes) return std::nullopt;
    return percentEscape(*bytes, alsoEscape);
}

std::optional<std::string> percentUnescape(std::string_view text, TextEncoding encoding) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so i + 2 reaches the end and
        // fails, while "%41" has size 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return toUtf8(bytes, encoding);
}

}  // namespace platform
