#pragma once
// UTF-8 text addressed in UTF-16 code units, as the text delegates count it. Malformed
// UTF-8 bytes count as one unit each and are never split.

#include "platform/ui/views/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class Utf16 {
public:
    // One decoded character: its code point (U+FFFD for a malformed byte) and its bytes.
    struct Char {
        char32_t codePoint;
        size_t offset;
        size_t size;
    };
    static std::vector<Char> decode(std::string_view text);
    static size_t length(std::string_view text);
    // Byte offset of UTF-16 index `index`; nothing when it is past the end or inside a
    // surrogate pair.
    static std::optional<size_t> byteOffset(std::string_view text, size_t index);
    // `text` with `range` replaced; nothing when the range is out of bounds or splits a
    // character.
    static std::optional<std::string> replace(std::string_view text, Range range, std::string_view replacement);
};

}  // namespace platform::ui
