/*
 * Converts byte text between character sets chosen by name, with UTF-8 as the pivot between the
 * others. The strict conversion tries the whole input first and goes character by character just
 * to save the prefix before the first bad one. The tolerant conversion is built on the strict one,
 * feeding it one or two bytes at a time and skipping what fails.
 */
#include "protocol/base/CodeConvert.h"

#include "platform/foundation/Charset.h"

#include <strings.h>
#include <optional>
#include <string_view>

namespace {

using platform::TextEncoding;

std::optional<TextEncoding> encodingOf(const char* name) {
    if (name == nullptr) return std::nullopt;
    if (::strcasecmp(name, "UTF-8") == 0 || ::strcasecmp(name, "UTF8") == 0) return TextEncoding::Utf8;
    if (::strcasecmp(name, "GBK") == 0 || ::strcasecmp(name, "CP936") == 0) return TextEncoding::Gbk;
    if (::strcasecmp(name, "GB2312") == 0) return TextEncoding::Gb2312;
    if (::strcasecmp(name, "GB18030") == 0) return TextEncoding::Gb18030;
    return std::nullopt;
}

// The platform calls have UTF-8 on one side, so GBK to GB18030 takes two steps, and a failure in
// either gives nullopt.
std::optional<std::string> convert(std::string_view in, TextEncoding from, TextEncoding to) {
    if (from == TextEncoding::Utf8) return platform::fromUtf8(in, to);
    if (to == TextEncoding::Utf8) return platform::toUtf8(in, from);
    std::optional<std::string> utf8 = platform::toUtf8(in, from);
    if (!utf8) return std::nullopt;
    return platform::fromUtf8(*utf8, to);
}

// Length of the character starting at `p` by the shape of its bytes (what a converter of
// the set reads as one character when it is valid).
size_t characterLength(const unsigned char* p, size_t left, TextEncoding set) {
    const unsigned char lead = p[0];
    size_t length = 1;
    if (set == TextEncoding::Utf8) {
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
    } else if (lead >= 0x80) {
        // In GB18030 a second byte from 0x30 to 0x39 marks a four-byte character: 0x81 0x30 gives
        // 4, while 0x81 0x40 gives 2.
        length = set == TextEncoding::Gb18030 && left >= 2 && p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
    }
    // A character cut off by the end of the input is clamped to what is left; the result stays at
    // least 1, so the caller's loop moves on.
    return length < left ? length : left;
}

}  // namespace

int CodeConvert(const char* szFrom, const char* szTo, const char* pIn, size_t nInLen, std::string& strOut,
                size_t /*nMinOut*/) {
    const std::optional<TextEncoding> from = encodingOf(szFrom);
    const std::optional<TextEncoding> to = encodingOf(szTo);
    if (!from || !to) return -1;
    strOut.clear();
    if (pIn == nullptr || nInLen == 0) return 0;
    const std::string_view input(pIn, nInLen);
    if (std::optional<std::string> whole = convert(input, *from, *to)) {
        strOut = std::move(*whole);
        return 0;
    }
    // Keep what converts before the first bad character. The sets are stateless, so the
    // characters convert one by one as they do together.
    const auto* bytes = reinterpret_cast<const unsigned char*>(pIn);
    size_t at = 0;
    while (at < nInLen) {
        const size_t length = characterLength(bytes + at, nInLen - at, *from);
        const std::optional<std::string> piece = convert(input.substr(at, length), *from, *to);
        if (!piece) break;
        strOut += *piece;
        at += length;
    }
    return -1;
}

int CodeConvertByChar(const char* szFrom, const char* szTo, const char* pIn, size_t nInLen, std::string& strOut,
                      size_t nMinOut) {
    strOut.clear();
    if (pIn == nullptr) return -1;
    std::string piece;
    size_t at = 0;
    while (at < nInLen) {
        // GBK bytes 41 D6 D0 go as 41 alone, then D6 fails alone and D6 D0 converts as a pair.
        if (CodeConvert(szFrom, szTo, pIn + at, 1, piece, nMinOut) == 0) {
            strOut += piece;
            at += 1;
        } else if (at + 1 < nInLen && CodeConvert(szFrom, szTo, pIn + at, 2, piece, nMinOut) == 0) {
            strOut += piece;
            at += 2;
        } else {
            // Moving one byte, not two, lets the byte after a bad one start a character of its
            // own.
            at += 1;
        }
    }
    return strOut.empty() ? -1 : 0;
}
