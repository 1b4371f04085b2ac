#pragma once
// Blank tests of texts.

#include <string_view>

class NSStringUtils {
public:
    // Every character is white space or a line break (true for the empty text).
    static bool isWhitespaceAndNewlines(std::string_view text);
    // Empty, or only spaces and tabs (line breaks count as content).
    static bool isEmptyOrWhitespace(std::string_view text);
};
