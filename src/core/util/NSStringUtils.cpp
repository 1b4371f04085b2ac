/*
 * Tests whether a text consists of blank characters, decoding it one code point at a time and
 * giving each to a predicate that accepts blanks alone or line breaks as well.
 */
#include "core/util/NSStringUtils.h"

#include "platform/foundation/Utf8.h"

namespace {

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

template <typename Pred>
bool all(std::string_view text, Pred pred) {
    size_t pos = 0;
    while (pos < text.size()) {
        auto c = platform::nextCodePoint(text, pos);
        // nextCodePoint moves pos forward. Where it yields no code point the answer is false, so
        // such a text counts as having content.
        if (!c || !pred(*c)) return false;
    }
    return true;
}

}  // namespace

bool NSStringUtils::isWhitespaceAndNewlines(std::string_view text) {
    return all(text, [](char32_t c) { return isBlank(c) || isLineBreak(c); });
}

bool NSStringUtils::isEmptyOrWhitespace(std::string_view text) {
    return all(text, [](char32_t c) { return isBlank(c); });
}
