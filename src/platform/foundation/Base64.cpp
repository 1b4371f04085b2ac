/*
 * Converts bytes to Base64 text and back. The encoder takes three bytes at a time and sends each
 * character through one lambda that breaks the lines. The decoder gathers four characters into 24
 * bits through a reverse table built at compile time, then settles the remainder and its padding
 * at the end.
 */
#include "platform/foundation/Base64.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> t{};
    // -1 marks characters outside the alphabet, since 0 is the value of 'A'.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr std::array<int8_t, 256> kTable = makeTable();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string base64Encode(const void* data, size_t size, Base64Lines lines) {
    const auto* in = static_cast<const uint8_t*>(data);
    const size_t encoded = (size + 2) / 3 * 4;
    std::string out;
    out.reserve(encoded + (lines == Base64Lines::Wrap64Crlf ? encoded / 64 * 2 : 0));
    size_t column = 0;
    auto put = [&](char c) {
        // The break is written before character 65, not after 64, so the text never ends with CR
        // LF: 48 bytes give 64 characters and no break, 49 give 68 and one.
        if (lines == Base64Lines::Wrap64Crlf && column == 64) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    if (size - i == 1) {
        // The single byte's 8 bits fill two characters, the second completed with zero bits: "M"
        // becomes "TQ==".
        const uint32_t v = uint32_t(in[i]) << 16;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (size - i == 2) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put('=');
    }
    return out;
}

std::string base64Encode(std::string_view data, Base64Lines lines) {
    return base64Encode(data.data(), data.size(), lines);
}

std::optional<std::string> base64Decode(std::string_view text, Base64Garbage garbage) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int have = 0;     // sextets in acc
    int padding = 0;  // '=' seen
    for (const char c : text) {
        if (isBlank(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // The cast keeps characters above 127 from giving a negative index where char is signed.
        const int8_t v = kTable[static_cast<uint8_t>(c)];
        if (v < 0) {
            if (garbage == Base64Garbage::Ignore) continue;
            return std::nullopt;
        }
        if (padding > 0) return std::nullopt;  // data after the padding
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (++have == 4) {
            out += static_cast<char>((acc >> 16) & 0xFF);
            out += static_cast<char>((acc >> 8) & 0xFF);
            out += static_cast<char>(acc & 0xFF);
            acc = 0;
            have = 0;
        }
    }
    switch (have) {
        case 0:
            // Padding after complete groups is an error, as in "TWFu=".
            if (padding != 0) return std::nullopt;
            break;
        case 1: return std::nullopt;  // six bits cannot make a byte
        case 2:
            if (padding != 0 && padding != 2) return std::nullopt;
            // Two characters hold 12 bits, and the low 4 are dropped unchecked: "TQ" is 19 and 16,
            // so acc is 1232, and 1232 >> 4 is 77, "M".
            out += static_cast<char>((acc >> 4) & 0xFF);
            break;
        case 3:
            if (padding != 0 && padding != 1) return std::nullopt;
            out += static_cast<char>((acc >> 10) & 0xFF);
            out += static_cast<char>((acc >> 2) & 0xFF);
            break;
    }
    return out;
}

}  // namespace platform
