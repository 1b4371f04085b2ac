#pragma once
// UTF-8 helpers: validation, character counts as the phone counted them (UTF-16 units),
// and cutting a text to a byte budget without splitting a character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Decodes the character at `pos` and moves `pos` past it. Returns nullopt (and moves `pos`
// by one byte) on a malformed, overlong, surrogate or cut sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, size_t& pos);

bool isValidUtf8(std::string_view text);

// UTF-16 code units of the text: characters beyond the basic plane count twice. A malformed
// byte counts as one unit (it would read as U+FFFD).
size_t utf16Length(std::string_view text);

// Characters (code points); a malformed byte counts as one.
size_t utf8CharacterCount(std::string_view text);

// The longest prefix of at most `maxBytes` bytes that does not end inside a character.
std::string_view truncateUtf8(std::string_view text, size_t maxBytes);

// Replaces every malformed sequence with U+FFFD.
std::string sanitizeUtf8(std::string_view text);

void appendUtf8(std::string& out, char32_t cp);

}  // namespace platform
