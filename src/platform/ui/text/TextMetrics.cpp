/*
 * Breaks text into lines and measures it with the fixed advances. wrap() decodes the text, splits
 * it into paragraphs at line breaks and hands each to one Wrapper, which collects the lines until
 * the limit is reached. lines(), shownLines() and measure() build on that, while fitLine()
 * shortens a single line to a width. Results are cut from the original bytes at the offsets of
 * decoded characters, so a cut falls between characters.
 */
#include "platform/ui/text/TextMetrics.h"

#include "platform/ui/text/Utf16.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace platform::ui {

namespace {

// Slack for rounding in summed advances, so that text exactly as wide as the limit still fits.
constexpr double kEpsilon = 1e-9;

// The ideographic space U+3000 is a blank for wrapping, although isWide() gives it a whole size of
// width.
bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

struct Line {
    std::string text;
    size_t begin = 0;  // byte offset of its first character in the text
    double width = 0;  // without trailing blanks
};

// The line being built is the characters from m_begin up to m_end, with width m_w; it is empty
// when the two are equal. m_pending is the width of blanks seen after m_end, which count only once
// another word follows. The text and the decoded characters are borrowed and must outlive the
// wrapper's work.
class Wrapper {
public:
    Wrapper(std::string_view text, double fontSize, double width, size_t maxLines)
        : m_text(text), m_size(fontSize), m_width(width), m_max(maxLines) {}

    // A limit of 0 means any number of lines.
    bool full() const { return m_max != 0 && m_lines.size() >= m_max; }

    // Lays out one paragraph (no "\n" inside).
    void paragraph(const std::vector<Utf16::Char>& chars, size_t from, size_t to, bool byChar) {
        m_begin = m_end = from;
        m_w = m_pending = 0;
        m_chars = &chars;
        const size_t linesBefore = m_lines.size();
        size_t i = from;
        while (i < to && !full()) {
            const Utf16::Char& c = chars[i];
            const double adv = TextMetrics::advance(c.codePoint, m_size);
            if (byChar) {
                // An empty line takes its first character even when that is wider than the width,
                // so the loop moves on at any width.
                if (m_end > m_begin && m_w + adv > m_width + kEpsilon) breakBefore(i);
                m_end = i + 1;
                m_w += adv;
                ++i;
                continue;
            }
            if (isBlank(c.codePoint)) {
                // Blanks after a word are only noted here. If the line or paragraph ends first,
                // they are left out of its text and width.
                if (m_end > m_begin)
                    m_pending += adv;
                else if (m_lines.size() == linesBefore)
                    appendWord(i, i + 1, adv);  // the paragraph's own indent stays
                else
                    m_begin = i + 1;  // blanks at a wrapped line's start are dropped
                ++i;
                continue;
            }
            double ww = 0;
            const size_t j = wordEnd(chars, i, to, &ww);
            // At size 10 and width 30, "ab cd ef" puts "ab cd" on the line (10 + 5 + 10 = 25).
            // Adding "ef" would need 25 + 5 + 10 = 40, so the line is flushed and "ef" starts the
            // next one.
            if (m_end > m_begin && m_w + m_pending + ww > m_width + kEpsilon) flush();
            // Tested after the flush, so an overlong word starts on a line of its own instead of
            // filling up the one before.
            if (m_end == m_begin && ww > m_width + kEpsilon)
                breakByChar(chars, i, j);
            else
                appendWord(i, j, ww);
            i = j;
        }
        // The last line is written even when empty, which is how an empty paragraph keeps its
        // line: "a\n\nb" gives three.
        if (!full()) flush(true);
    }

    // The end of the word at i: one wide character, or a run of narrow non-blank ones, with
    // the opening punctuation before it and the closing punctuation after it (neither is left
    // alone at a line's end or start); its width into `width`.
    size_t wordEnd(const std::vector<Utf16::Char>& chars, size_t i, size_t to, double* width) const {
        // For a non-blank start at least one character is taken, which keeps the caller's loop
        // moving. "「你好」" splits into "「你" and "好」", and "ok。" stays one word because the closing
        // mark is taken after the narrow run.
        double ww = 0;
        size_t j = i;
        auto take = [&] {
            ww += TextMetrics::advance(chars[j].codePoint, m_size);
            ++j;
        };
        while (j < to && TextMetrics::isOpeningPunctuation(chars[j].codePoint)) take();
        if (j < to && !isBlank(chars[j].codePoint)) {
            const bool wide = TextMetrics::isWide(chars[j].codePoint);
            take();
            if (!wide)
                while (j < to && !isBlank(chars[j].codePoint) && !TextMetrics::isWide(chars[j].codePoint)) take();
        }
        while (j < to && TextMetrics::isClosingPunctuation(chars[j].codePoint)) take();
        *width = ww;
        return j;
    }

    // Character wrapping: the line ends before character i, which does not fit; a closing mark
    // at i, or an opening mark ending the line, takes the characters before it down with it
    // (as long as the line keeps one).
    void breakBefore(size_t i) {
        const auto& chars = *m_chars;
        // At size 10 and width 30, "你好吗。" has no room for the full stop at i = 3. It is a closing
        // mark, so k steps back to 2: the line becomes "你好", and "吗" is carried over to stand
        // before "。".
        size_t k = i;
        while (k > m_begin + 1 && (TextMetrics::isClosingPunctuation(chars[k].codePoint) ||
                                   TextMetrics::isOpeningPunctuation(chars[k - 1].codePoint)))
            --k;
        // Marks all the way back: nothing to take down with them.
        if (TextMetrics::isClosingPunctuation(chars[k].codePoint) ||
            TextMetrics::isOpeningPunctuation(chars[k - 1].codePoint))
            k = i;
        double carried = 0;
        for (size_t c = k; c < i; ++c) carried += TextMetrics::advance(chars[c].codePoint, m_size);
        // The line must be cut back to k, in both end and width, before flush() stores it. flush()
        // then clears the state, so the carried characters are put back afterwards as the start of
        // the next line.
        m_end = k;
        m_w -= carried;
        flush();
        m_begin = k;
        m_end = i;
        m_w = carried;
    }

    // A word longer than a line, broken by character.
    void breakByChar(const std::vector<Utf16::Char>& chars, size_t i, size_t j) {
        // The line is empty on entry, and blanks dropped before the word must not be included. The
        // word's last piece is not flushed, so the next word can still join it. The punctuation
        // rules are not applied inside such a word.
        m_begin = i;
        for (size_t k = i; k < j && !full(); ++k) {
            const double a = TextMetrics::advance(chars[k].codePoint, m_size);
            if (m_end > m_begin && m_w + a > m_width + kEpsilon) flush();
            if (m_end == m_begin) m_begin = k;
            m_end = k + 1;
            m_w += a;
        }
    }

    // A word onto the current line, after the blanks before it.
    void appendWord(size_t i, size_t j, double ww) {
        // An empty line starts at this word, which skips the blanks between it and the previous
        // line.
        if (m_end == m_begin) m_begin = i;
        m_w += m_pending + ww;
        m_pending = 0;
        m_end = j;
    }

    // Moves the lines out, so it is called once, after the last paragraph.
    std::vector<Line> take() { return std::move(m_lines); }

private:
    void flush(bool last = false) {
        // Once the limit is reached, whatever is still gathered is dropped here.
        if (full()) return;
        Line line;
        if (m_end > m_begin) {
            const auto& chars = *m_chars;
            // The text runs from the first character's offset to the end of the last one, so
            // blanks between words are kept as written.
            const size_t a = chars[m_begin].offset;
            const size_t b = chars[m_end - 1].offset + chars[m_end - 1].size;
            line.text.assign(m_text.substr(a, b - a));
            line.begin = a;
        } else if (!last) {
            // Nothing gathered in the middle of a paragraph makes no line; only the paragraph's
            // final flush may write an empty one.
            return;
        } else {
            // An empty line still needs a position, as shownLines() searches the text from there.
            // After a trailing line break no character is left, so it is the end of the text.
            line.begin = m_begin < m_chars->size() ? (*m_chars)[m_begin].offset : m_text.size();
        }
        line.width = m_w;
        m_lines.push_back(std::move(line));
        m_begin = m_end;
        m_w = m_pending = 0;
    }

    std::string_view m_text;
    double m_size;
    double m_width;
    size_t m_max;
    const std::vector<Utf16::Char>* m_chars = nullptr;
    size_t m_begin = 0, m_end = 0;
    double m_w = 0, m_pending = 0;
    std::vector<Line> m_lines;
};

}  // namespace

// A code point outside these ranges advances by half a size, control and zero-width characters
// included.
bool TextMetrics::isWide(char32_t c) {
    // The ellipsis is as wide as the phone's fonts draw it, a whole size.
    return c == 0x2026 || (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The ellipsis is both wide and closing, so it stays with the word before it.
bool TextMetrics::isClosingPunctuation(char32_t c) {
    // Western closing marks, then the CJK and full-width ones (comma, full stop, brackets,
    // quotes, ellipsis, the small and half-width forms).
    static constexpr std::u32string_view kClosing =
        U",.;:!?)]}%\u2019\u201D\u2025\u2026\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019"
        U"\u301B\uFE50\uFE51\uFE52\uFE54\uFE55\uFE56\uFE57\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B"
        U"\uFF1F\uFF3D\uFF5D\uFF60\uFF61\uFF63\uFF64";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Straight quotes are in neither set, so a line may start or end with one.
bool TextMetrics::isOpeningPunctuation(char32_t c) {
    static constexpr std::u32string_view kOpening =
        U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301A\uFF08\uFF3B\uFF5B"
        U"\uFF5F\uFF62";
    return kOpening.find(c) != std::u32string_view::npos;
}

// Blanks count here, trailing ones too; callers that do not want them trim first.
double TextMetrics::widthOf(std::string_view text, const Font& font) {
    double w = 0;
    for (const Utf16::Char& c : Utf16::decode(text))
        if (c.codePoint != '\n' && c.codePoint != '\r') w += advance(c.codePoint, font.pointSize());
    return w;
}

namespace {

std::vector<Line> wrap(std::string_view text, const Font& font, double width, LineBreakMode mode, size_t maxLines) {
    // Empty text has no lines at all, whereas a lone line break gives two empty ones.
    if (text.empty()) return {};
    const std::vector<Utf16::Char> chars = Utf16::decode(text);
    // A negative width is taken as 0, which puts each character or word piece on a line by itself.
    Wrapper wrapper(text, font.pointSize(), std::max(width, 0.0), maxLines);
    // A line ends at a line feed, a carriage return, or the two together (one break).
    size_t start = 0;
    // i runs one past the last character so that the end of the text closes the final paragraph,
    // including the empty one after a trailing break: "a\n" gives "a" and "".
    for (size_t i = 0; i <= chars.size() && !wrapper.full(); ++i) {
        if (i == chars.size() || chars[i].codePoint == '\n' || chars[i].codePoint == '\r') {
            wrapper.paragraph(chars, start, i, mode == LineBreakMode::CharWrapping);
            // Steps over the line feed of a pair, which would otherwise end a second, empty
            // paragraph.
            if (i + 1 < chars.size() && chars[i].codePoint == '\r' && chars[i + 1].codePoint == '\n') ++i;
            start = i + 1;
        }
    }
    return wrapper.take();
}

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingHead || mode == LineBreakMode::TruncatingTail ||
           mode == LineBreakMode::TruncatingMiddle;
}

constexpr std::string_view kEllipsis = "\u2026";

// The start (or the end) of `text`, decoded as `chars`, that fits in `room`.
std::string_view fittingFront(std::string_view text, const std::vector<Utf16::Char>& chars, double size, double room) {
    // Stops at the first character that does not fit, even if a narrower one follows, so the
    // result is one unbroken piece. It is empty when nothing fits.
    size_t end = 0;
    double w = 0;
    for (const Utf16::Char& c : chars) {
        w += TextMetrics::advance(c.codePoint, size);
        if (w > room + kEpsilon) break;
        end = c.offset + c.size;
    }
    return text.substr(0, end);
}

// Works like fittingFront() but from the last character backwards; `begin` stays at the end of the
// text when nothing fits.
std::string_view fittingBack(std::string_view text, const std::vector<Utf16::Char>& chars, double size, double room) {
    size_t begin = text.size();
    double w = 0;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        w += TextMetrics::advance(it->codePoint, size);
        if (w > room + kEpsilon) break;
        begin = it->offset;
    }
    return text.substr(begin);
}

// Trimming byte by byte is enough, because in UTF-8 a space or tab byte cannot be part of a longer
// character.
std::string_view trimmedBack(std::string_view v) {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

std::string_view trimmedFront(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return v;
}

}  // namespace

std::vector<std::string> TextMetrics::lines(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                            size_t maxLines) {
    std::vector<Line> wrapped = wrap(text, font, width, mode, maxLines);
    std::vector<std::string> out;
    out.reserve(wrapped.size());
    for (Line& l : wrapped) out.push_back(std::move(l.text));
    return out;
}

std::string TextMetrics::fitLine(std::string_view line, const Font& font, double width, LineBreakMode mode,
                                 bool cutShort) {
    const double size = font.pointSize();
    // With cutShort the fit test is skipped, since the ellipsis is needed even when the line
    // itself fits.
    if (!cutShort && widthOf(line, font) <= width + kEpsilon) return std::string(line);
    if (!isTruncating(mode)) {
        if (cutShort) return std::string(line);
        // Clipping keeps what fits character by character; the wrapping modes break as a wrapped
        // line would.
        const auto first =
            lines(line, font, width, mode == LineBreakMode::WordWrapping ? mode : LineBreakMode::CharWrapping, 1);
        // A wrapped line holds at least one character even if that is too wide, so the width is
        // checked again. At size 10 and width 4, "a" needs 5 and the result is empty.
        if (first.empty() || widthOf(first.front(), font) > width + kEpsilon) return {};
        return first.front();
    }
    const double ellipsis = advance(U'\u2026', size);
    const double room = width - ellipsis;
    // Not even the ellipsis fits, so nothing is shown.
    if (room < -kEpsilon) return {};
    const std::vector<Utf16::Char> chars = Utf16::decode(line);
    std::string out;
    if (mode == LineBreakMode::TruncatingHead && !cutShort) {
        out = kEllipsis;
        out += trimmedFront(fittingBack(line, chars, size, room));
    } else if (mode == LineBreakMode::TruncatingMiddle && !cutShort) {
        // At size 10 and width 40, "abcdefghij" leaves a room of 30 beside the ellipsis. The front
        // gets half, "abc"; the back gets the 15 left over, "hij", giving "abc…hij". Room the
        // front cannot use goes to the back, which is taken only from the text after the front, so
        // no character shows twice.
        const std::string_view front = fittingFront(line, chars, size, room / 2);
        const double rest = room - widthOf(front, font);
        const std::string_view back =
            fittingBack(line.substr(front.size()), Utf16::decode(line.substr(front.size())), size, rest);
        out = trimmedBack(front);
        out += kEllipsis;
        out += trimmedFront(back);
    } else {
        // Tail truncation, and any truncating mode when cutShort is set. At size 10 and width 40,
        // "abcdefghij" becomes "abcdef…". Blanks before the ellipsis are dropped, so the result
        // can be narrower than the width.
        out = trimmedBack(fittingFront(line, chars, size, room));
        out += kEllipsis;
    }
    return out;
}

std::vector<std::string> TextMetrics::shownLines(std::string_view text, const Font& font, double width,
                                                 LineBreakMode mode, size_t maxLines) {
    if (maxLines == 1) {
        // The unlimited width leaves only line breaks to split at, so fitLine() gets the whole
        // first paragraph. Later paragraphs do not bring an ellipsis: "ab\ncd" shows as "ab" if
        // that fits.
        std::vector<std::string> first = lines(text, font, kUnlimited, mode, 1);
        if (!first.empty()) first.front() = fitLine(first.front(), font, width, mode);
        return first;
    }
    std::vector<Line> wrapped = wrap(text, font, width, mode, maxLines);
    // Cut short: more than blanks and line breaks follow the last line.
    const bool cut =
        maxLines != 0 && wrapped.size() == maxLines && isTruncating(mode) &&
        text.find_first_not_of(" \t\r\n", wrapped.back().begin + wrapped.back().text.size()) != std::string_view::npos;
    // The cut test reads the last line's text, so it has to come before the texts are moved out.
    // From here on only `begin` of a wrapped line is still of use.
    std::vector<std::string> out;
    out.reserve(wrapped.size());
    for (Line& l : wrapped) out.push_back(std::move(l.text));
    if (cut) {
        // The last line takes the rest of its paragraph, cut short at the width.
        const Line& last = wrapped.back();
        // At size 10, width 30 and two lines, "ab cd ef gh ij" wraps to "ab cd" and "ef gh" with
        // "ij" left over. The rest from the last line's start is "ef gh ij", and the room of 20
        // beside the ellipsis makes it "ef g…". Head and middle modes end this way too.
        std::string_view rest = text.substr(last.begin);
        rest = rest.substr(0, rest.find_first_of("\r\n"));
        out.back() = fitLine(rest, font, width, LineBreakMode::TruncatingTail, true);
    }
    return out;
}

Size TextMetrics::measure(std::string_view text, const Font& font, Size size, LineBreakMode mode, size_t maxLines) {
    if (text.empty()) return {};
    const double lineHeight = font.lineHeight();
    size_t fit = maxLines;
    // An unlimited height sets no line limit and must stay out of the cast, as the quotient would
    // not fit in size_t. The other test avoids dividing by a zero line height.
    if (lineHeight > 0 && size.height < kUnlimited) {
        // At size 10 a line is 12 high, so a height of 30 holds two lines. A height below one line
        // still counts as one.
        const auto byHeight = static_cast<size_t>(std::max(1.0, std::floor(size.height / lineHeight + kEpsilon)));
        fit = fit == 0 ? byHeight : std::min(fit, byHeight);
    }
    const std::vector<std::string> all = lines(text, font, size.width, mode, fit);
    double widest = 0;
    for (const std::string& l : all) {
        // Character wrapping leaves blanks at line ends, and these must not widen the result.
        std::string_view v = l;
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        widest = std::max(widest, widthOf(v, font));
    }
    // A single character wider than the limit still has its line, so the width is capped at the
    // one asked for.
    return {std::min(widest, size.width), lineHeight * static_cast<double>(all.size())};
}

Size TextMetrics::sizeWithFont(std::string_view text, const Font& font) {
    if (text.empty()) return {};
    // The small amount taken off before rounding up keeps a rounding error from adding a whole
    // point. At size 17, "abc" is 25.5 by 20.4 and becomes 26 by 21.
    return {std::ceil(widthOf(text, font) - 1e-6), std::ceil(font.lineHeight() - 1e-6)};
}

Size TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(std::string_view text, const Font& font, Size size,
                                                             LineBreakMode mode) {
    const Size s = measure(text, font, size, mode);
    // Rounded after the cap, so a fractional size.width can come back as the next whole point.
    return {std::ceil(s.width - 1e-6), std::ceil(s.height - 1e-6)};
}

Rect TextMetrics::boundingRectWithSize(std::string_view text, const Font& font, Size size) {
    // The origin is zero, and only the height in `size` limits the number of lines.
    return {Point{}, measure(text, font, size, LineBreakMode::WordWrapping)};
}

}  // namespace platform::ui
