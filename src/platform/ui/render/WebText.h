#pragma once
// The text of an HTML document as a web view without a layout engine shows it: the text of the
// body without tags, scripts and style sheets, the common entities decoded, blanks folded, and a
// line break at each <br> and at the end of each block (paragraph, division, list item, table
// row, heading). Lines are wrapped by the one text metric.

#include "platform/ui/text/Font.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class WebText {
public:
    // The document's paragraphs, in order (an empty one for an empty line).
    static std::vector<std::string> paragraphs(std::string_view html);
    // The paragraphs wrapped to `width` points.
    static std::vector<std::string> lines(std::string_view html, const Font& font, double width);
    // The font and inset a web view's text is drawn with.
    static Font font();
    static constexpr double kInset = 8;
};

}  // namespace platform::ui
