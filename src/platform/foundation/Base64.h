#pragma once
// Base64 (RFC 4648 alphabet) in the plain form and in the 64-column form whose lines end
// with CR LF, as the phone's encoders wrote it.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Base64Lines { None, Wrap64Crlf };

// What the decoder does with characters outside the alphabet. Blanks (space, tab, CR, LF)
// are always skipped.
enum class Base64Garbage { Reject, Ignore };

std::string base64Encode(std::string_view data, Base64Lines lines = Base64Lines::None);
std::string base64Encode(const void* data, size_t size, Base64Lines lines = Base64Lines::None);

// Padding is optional. Fails on a character outside the alphabet (unless ignored), on data
// after the padding, and on a dangling single character.
std::optional<std::string> base64Decode(std::string_view text, Base64Garbage garbage = Base64Garbage::Reject);

}  // namespace platform
