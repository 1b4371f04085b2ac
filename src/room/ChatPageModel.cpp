/*
 * Answers the scripts sent to a web view without running JavaScript. The evaluator set by install
 * tries each script as a write call first: the literal is checked, decoded and appended to the
 * document, and the scroll content height is then set from a line count. A query for the scroll
 * height reads the same count, and other scripts get an empty string. The count comes from a
 * simplified reading of the markup, in which scripts are cut out, the rest is split at line
 * breaks, and the visible text of each piece is wrapped at the view's width.
 */
#include "room/ChatPageModel.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr double kLineHeight = 20;
// Added once per page, not once per write, which is why the running total is kept in lines and
// turned into points last.
constexpr double kBodyMargins = 16;
constexpr double kFontSize = 15;

// Encodes one code point as one to four UTF-8 bytes, the lead byte giving the length and each
// later byte carrying six bits. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads the whole view as hexadecimal; an empty view or one foreign character gives nothing.
std::optional<char32_t> hexValue(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    char32_t value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                                 : std::tolower(c) - 'a' + 10);
        if (value > 0x10FFFF) return std::nullopt;
    }
    return value;
}

// Only `text` is lowered, so `word` must be given in lower case. A word that would run past the
// end does not match.
bool startsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

// The visible text of one line of markup: tags dropped, the common entities read.
std::string visibleText(std::string_view markup, bool& hasPicture) {
    std::string out;
    for (size_t i = 0; i < markup.size();) {
        if (markup[i] == '<') {
            if (startsWithNoCase(markup, i + 1, "img")) hasPicture = true;
            const size_t close = markup.find('>', i);
            // A tag that is never closed hides the rest of the piece.
            if (close == std::string_view::npos) break;
            i = close + 1;
            continue;
        }
        if (markup[i] == '&') {
            static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
                {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
            bool matched = false;
            for (const auto& [entity, value] : kEntities) {
                // Entities match in lower case only and are read in a single pass: "&amp;lt;"
                // gives "&lt;", not "<". An ampersand that starts none of them is kept as it
                // stands.
                if (markup.substr(i, entity.size()) == entity) {
                    out += value;
                    i += entity.size();
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        out.push_back(markup[i++]);
    }
    return out;
}

}  // namespace

std::string ChatPageModel::escapeScriptString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8. Other characters that share the
        // first byte, such as the euro sign, pass through unchanged.
        case '\xE2':
            // U+2028 and U+2029 end a line inside a script.
            if (i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
                out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                i += 2;
                break;
            }
            out.push_back(c);
            break;
        default: out.push_back(c); break;
        }
    }
    return out;
}

std::optional<std::string> ChatPageModel::decodeScriptString(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash with nothing after it is a broken escape, and the whole literal is refused.
        if (++i >= body.size()) return std::nullopt;
        const char e = body[i];
        switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'v': out.push_back('\v'); break;
        case '0': out.push_back('\0'); break;
        case '\n': break;  // line continuation
        case 'x': {
            if (i + 2 >= body.size()) return std::nullopt;
            const auto v = hexValue(body.substr(i + 1, 2));
            if (!v) return std::nullopt;
            // The two digits name a code point, not a raw byte: \xE9 is written as the two bytes
            // C3 A9.
            appendUtf8(out, *v);
            i += 2;
            break;
        }
        case 'u': {
            if (i + 1 < body.size() && body[i + 1] == '{') {
                const size_t close = body.find('}', i + 2);
                if (close == std::string_view::npos) return std::nullopt;
                const auto v = hexValue(body.substr(i + 2, close - i - 2));
                if (!v) return std::nullopt;
                appendUtf8(out, *v);
                i = close;
                break;
            }
            if (i + 4 >= body.size()) return std::nullopt;
            auto v = hexValue(body.substr(i + 1, 4));
            if (!v) return std::nullopt;
            i += 4;
            // A high surrogate followed by its low half is one character.
            if (*v >= 0xD800 && *v <= 0xDBFF && i + 6 < body.size() && body[i + 1] == '\\' && body[i + 2] == 'u') {
                const auto low = hexValue(body.substr(i + 3, 4));
                // If the second escape is not a low half, `i` stays before it, so the loop decodes
                // it on its own.
                if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                    v = 0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00);
                    i += 6;
                }
            }
            if (*v >= 0xD800 && *v <= 0xDFFF) v = 0xFFFD;  // a lone surrogate
            appendUtf8(out, *v);
            break;
        }
        default: out.push_back(e); break;  // \" \\ \' \/ and any other character stand for themselves
        }
    }
    return out;
}

std::optional<std::string> ChatPageModel::writtenText(std::string_view script) {
    constexpr std::string_view kHead = "Onwrite(\"";
    constexpr std::string_view kTail = "\")";
    // The length test keeps head and tail from sharing a quote: the ten characters Onwrite(")
    // match both ends, yet hold no complete literal.
    if (script.size() < kHead.size() + kTail.size() || script.substr(0, kHead.size()) != kHead ||
        script.substr(script.size() - kTail.size()) != kTail)
        return std::nullopt;
    const std::string_view body = script.substr(kHead.size(), script.size() - kHead.size() - kTail.size());
    // The body must be one literal: an unescaped quote would end it early.
    for (size_t i = 0; i < body.size(); ++i) {
        // Stepping over the character after a backslash lets \" and line continuations through. A
        // backslash at the very end also passes here, and decodeScriptString then refuses it.
        if (body[i] == '\\') ++i;
        else if (body[i] == '"' || body[i] == '\n' || body[i] == '\r') return std::nullopt;
    }
    return decodeScriptString(body);
}

namespace {

// The number of 20-point lines `html` takes at `width` points.
double lineCount(std::string_view html, double width) {
    // Scripts show nothing.
    std::string shown;
    shown.reserve(html.size());
    for (size_t i = 0; i < html.size();) {
        if (startsWithNoCase(html, i, "<script")) {
            size_t end = i;
            while (end < html.size() && !startsWithNoCase(html, end, "</script>")) ++end;
            // Nine is the length of "</script>". An unclosed script runs to the end of the markup,
            // where the minimum stops the index.
            i = std::min(html.size(), end + 9);
            continue;
        }
        shown.push_back(html[i++]);
    }
    const platform::ui::Font font = platform::ui::Font::systemFontOfSize(kFontSize);
    double lines = 0;
    size_t start = 0;
    while (start <= shown.size()) {
        size_t br = start;
        while (br < shown.size() && !startsWithNoCase(shown, br, "<br")) ++br;
        const std::string_view piece = std::string_view(shown).substr(start, br - start);
        bool picture = false;
        std::string text = visibleText(piece, picture);
        // True for empty text too, and for a piece of nothing but "&nbsp;", which has become
        // spaces by now.
        const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        // A piece ended by a break counts even when blank, but a blank remainder counts only if it
        // holds a picture. With text short enough not to wrap, "a<br>" is one line, "a<br>b" two
        // and "<br><br>" two.
        if (br < shown.size() || !blank || picture) {
            const size_t wrapped = blank ? 1 : platform::ui::TextMetrics::lines(text, font, std::max(1.0, width)).size();
            lines += static_cast<double>(std::max<size_t>(1, wrapped));
        }
        if (br >= shown.size()) break;
        const size_t close = shown.find('>', br);
        if (close == std::string::npos) break;
        start = close + 1;
    }
    return lines;
}

}  // namespace

// Measures from scratch. The evaluator in install applies the same formula to its kept count, so
// the two must change together: two lines give 2 * 20 + 16 = 56 points.
double ChatPageModel::contentHeight(std::string_view html, double width) {
    return lineCount(html, width) * kLineHeight + kBodyMargins;
}

void ChatPageModel::install(platform::ui::WebView& webView) {
    // The page only grows by writes between loads: the lines of the document measured so
    // far are kept, and a write measures only what it adds.
    struct Measured {
        size_t length = 0;
        double width = -1;
        double lines = 0;
        std::string tail;  // the last bytes measured: a page loaded since does not end with them at that place
    };
    // Shared because the height lambda is copied into the evaluator; each install call starts a
    // count of its own, which lives as long as that evaluator.
    auto measured = std::make_shared<Measured>();
    const auto height = [measured](platform::ui::WebView& view, std::string_view added) {
        const std::string& document = view.documentHTML();
        const double width = view.frame().size.width;
        // The kept count is reused only if the width is unchanged and the document is exactly the
        // measured part plus `added`. The length test must come before the comparisons, since it
        // ensures that their offsets lie inside the document. With 100 bytes measured and 20
        // added, the document must have 120, the tail is checked at 36 to 99 and the addition from
        // 100.
        if (measured->width == width && measured->length + added.size() == document.size() &&
            document.compare(measured->length - measured->tail.size(), measured->tail.size(), measured->tail) == 0 &&
            document.compare(measured->length, added.size(), added) == 0) {
            measured->lines += lineCount(added, width);
        } else {
            // Also taken on the first call, as the initial width of -1 matches no real view, and
            // after a resize, since wrapping depends on the width.
            measured->lines = lineCount(document, width);
        }
        measured->length = document.size();
        measured->width = width;
        // At most 64 bytes and never more than the stored length, so subtracting the tail's size
        // from the length above cannot wrap below zero.
        measured->tail = document.substr(document.size() - std::min<size_t>(document.size(), 64));
        return measured->lines * kLineHeight + kBodyMargins;
    };
    webView.setScriptEvaluator([height](platform::ui::WebView& view, const std::string& script) -> std::string {
        if (auto text = writtenText(script)) {
            // The write has to come before the measurement, because height expects to find the
            // added text already at the end of the document.
            view.writeToDocument(*text);
            view.scrollView()->setContentSize({view.frame().size.width, height(view, *text)});
            return {};
        }
        // With nothing added, an unchanged document keeps its count, and one replaced in the
        // meantime is normally measured anew. An empty document answers "16", the margins alone.
        if (script == "document.body.scrollHeight") return std::to_string(static_cast<long>(std::lround(height(view, {}))));
        return {};
    });
}
