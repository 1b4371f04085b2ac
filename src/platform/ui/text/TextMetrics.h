#pragma once
// The one fixed text metric of the screens, so that wrapping and row heights are the same
// on every machine:
//   - a CJK or full-width character (and the ellipsis "…") advances by the font size, any
//     other by half of it;
//   - a line is 1.2 × the font size high.
// Text is broken into lines at "\n", then wrapped to the width by word (a CJK character is
// a word of its own, blanks at a line end take no room, a word longer than the line is
// broken by character) or by character. Either way a line neither starts with closing
// punctuation ("，", "。", "）", "」", ","…) nor ends with opening punctuation ("（", "「", "“"…):
// such a mark goes to the next line with the character before it, or takes the character
// after it onto its own, unless that would leave a line with nothing else.

#include "platform/ui/text/Font.h"
#include "platform/ui/views/Geometry.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class LineBreakMode {
    WordWrapping = 0,
    CharWrapping = 1,
    Clipping = 2,
    TruncatingHead = 3,
    TruncatingTail = 4,
    TruncatingMiddle = 5,
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class TextMetrics {
public:
    static constexpr double kUnlimited = std::numeric_limits<double>::max();

    static bool isWide(char32_t codePoint);
    // Punctuation that does not start a line, and punctuation that does not end one.
    static bool isClosingPunctuation(char32_t codePoint);
    static bool isOpeningPunctuation(char32_t codePoint);
    static double advance(char32_t codePoint, double fontSize) { return isWide(codePoint) ? fontSize : fontSize / 2; }
    // Width of `text` on one line (line breaks ignored).
    static double widthOf(std::string_view text, const Font& font);

    // The lines `text` takes in `width` (kUnlimited: only "\n" breaks). Truncating and
    // clipping modes wrap by word, as multi-line labels do. At most `maxLines` lines when
    // it is not 0.
    static std::vector<std::string> lines(std::string_view text, const Font& font, double width,
                                          LineBreakMode mode = LineBreakMode::WordWrapping, size_t maxLines = 0);

    // `line` as it shows in `width` on one line: whole when it fits; otherwise, in a truncating
    // mode, with "…" in place of its end (or its start, or its middle), and in the other modes
    // cut after the last word (word wrapping) or character that fits. With `cutShort` (text
    // follows that does not show) a truncating mode ends the line in "…" even when it fits.
    static std::string fitLine(std::string_view line, const Font& font, double width, LineBreakMode mode,
                               bool cutShort = false);
    // The lines a label shows of `text` in `width`: one line (`maxLines` 1) is the text's first
    // line fitted to the width; more are wrapped, and when the text does not end on the last one
    // a truncating mode ends it in "…" (as far as the rest of its paragraph fits).
    static std::vector<std::string> shownLines(std::string_view text, const Font& font, double width,
                                               LineBreakMode mode, size_t maxLines);

    // Exact size of the wrapped text: the widest line by the number of lines that fit in
    // `size.height` (at least one). Empty text measures 0 × 0.
    static Size measure(std::string_view text, const Font& font, Size size, LineBreakMode mode, size_t maxLines = 0);

    // The phone's older measuring calls, rounded up to whole points.
    static Size sizeWithFont(std::string_view text, const Font& font);
    static Size sizeWithFontConstrainedToSizeLineBreakMode(std::string_view text, const Font& font, Size size,
                                                           LineBreakMode mode);
    // Its newer call: exact, word-wrapped.
    static Rect boundingRectWithSize(std::string_view text, const Font& font, Size size);
};

}  // namespace platform::ui
