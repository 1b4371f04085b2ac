#pragma once
// Percent-escaping of texts for addresses and form bodies, as the phone's
// CFURLCreateStringByAddingPercentEscapes-style callers produced it.
//
// Left as they are: A-Z a-z 0-9 and  - _ . ! ~ * ' ( ) ; / ? : @ & = + $ , #
// Everything else (blanks, % " < > [ ] \ ^ ` { | }, control characters and every byte of a
// non-ASCII character in the chosen encoding) becomes %XX with upper-case hex digits; CR LF
// becomes %0D%0A. Callers that escape a single query value pass the reserved characters in
// `alsoEscape` (kUrlReservedCharacters).

#include "platform/foundation/Charset.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kUrlReservedCharacters = "!*'();:@&=+$,/?%#[]";

// The bytes of `text` escaped as they are (UTF-8 text stays UTF-8).
std::string percentEscape(std::string_view text, std::string_view alsoEscape = {});

// `utf8` converted to `encoding` first (GB18030 for the old form posts); nullopt when the
// text cannot be converted.
std::optional<std::string> percentEscape(std::string_view utf8, TextEncoding encoding,
                                         std::string_view alsoEscape = {});

// Replaces every %XX and reads the bytes in `encoding`, giving UTF-8. Fails on a broken
// escape ("%4", "%zz") or bytes that are not valid text in the encoding. '+' stays '+'.
std::optional<std::string> percentUnescape(std::string_view text, TextEncoding encoding = TextEncoding::Utf8);

}  // namespace platform
