/*
 * Builds stripped copies of a text in one forward pass, byte by byte; the characters dropped
 * singly are ASCII, so UTF-8 sequences stay whole.
 */
#include "shell/common/TextCategory.h"

namespace textcat {

std::string stringByStrippingHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            // A "<" with no ">" after it is kept as text: "a<b" stays, while "1<2>3" becomes "13".
            const auto close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        if (text[i] != '\n' && text[i] != '\r') out.push_back(text[i]);
        ++i;
    }
    return out;
}

std::string clearWhiteSpaceAndNewLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    return out;
}

}  // namespace textcat
