/*
 * Reduces HTML to plain lines of text in one left-to-right scan, without building a tree. The scan
 * tells tags, entities and plain characters apart and feeds a Collector, which holds the line
 * being built and the finished ones; tags decide when a line is closed. Wrapping to a width is a
 * separate step over the finished paragraphs.
 */
#include "platform/ui/render/WebText.h"

#include "platform/ui/text/TextMetrics.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform::ui {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The tag's name in lower case, without a leading '/' ("br" for "<BR/>").
std::string tagName(std::string_view tag) {
    size_t i = tag.empty() || tag[0] != '/' ? 0 : 1;
    size_t end = i;
    while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end])) != 0) ++end;
    return lower(tag.substr(i, end - i));
}

// Start and end tags arrive under the same name, so a block breaks the line both where it opens
// and where it closes.
bool breaksLine(const std::string& name) {
    static const std::array<std::string_view, 12> kBlocks = {"br", "p", "div", "li", "tr", "h1", "h2", "h3", "h4", "ul", "table", "hr"};
    return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// Decodes the entity at `i` into `out`; the length it took, or 0 when there is none.
size_t entity(std::string_view html, size_t i, std::string& out) {
    static const std::array<std::pair<std::string_view, std::string_view>, 6> kEntities = {
        {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}, {"&quot;", "\""}, {"&#39;", "'"}}};
    for (const auto& [name, value] : kEntities) {
        // The match is case-sensitive and needs the semicolon; near the end of the text substr
        // yields a shorter piece, which does not match.
        if (html.substr(i, name.size()) == name) {
            out += value;
            return name.size();
        }
    }
    return 0;
}

class Collector {
public:
    void text(char c) {
        if (c == '\n' || c == '\t' || c == '\r' || c == ' ') {
            if (!m_line.empty() && m_line.back() != ' ') m_line += ' ';
            return;
        }
        m_line += c;
    }
    // Bypasses the folding in text(), so two nbsp entities in a row both stay.
    void append(const std::string& decoded) { m_line += decoded; }
    // With `always` an empty line is kept: a, br, br, b gives "a", "", "b". Without it, one
    // block's end meeting the next one's start adds no empty line.
    void lineBreak(bool always) {
        while (!m_line.empty() && m_line.back() == ' ') m_line.pop_back();
        if (always || !m_line.empty()) m_out.push_back(m_line);
        m_line.clear();
    }
    std::vector<std::string> finish() {
        // Picks up text after the last tag. m_out is moved out below, so a collector is finished
        // once.
        lineBreak(false);
        while (!m_out.empty() && m_out.back().empty()) m_out.pop_back();
        return std::move(m_out);
    }

private:
    std::string m_line;
    std::vector<std::string> m_out;
};

}  // namespace

std::vector<std::string> WebText::paragraphs(std::string_view html) {
    Collector out;
    for (size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const size_t close = html.find('>', i);
            // An unclosed '<' ends the scan; the text gathered before it is still returned.
            if (close == std::string_view::npos) break;
            const std::string name = tagName(html.substr(i + 1, close - i - 1));
            i = close + 1;
            if ((name == "script" || name == "style" || name == "head" || name == "title") && html[i - 2] != '/') {
                // Everything up to the matching end tag is not text.
                const size_t end = lower(html.substr(i)).find("</" + name);
                i = end == std::string::npos ? html.size() : html.find('>', i + end) + 1;
                // npos + 1 wraps to 0, which marks an end tag without its '>': the rest is
                // skipped.
                if (i == 0) i = html.size();
                continue;
            }
            if (breaksLine(name)) out.lineBreak(name == "br");
            continue;
        }
        if (c == '&') {
            std::string decoded;
            if (const size_t used = entity(html, i, decoded); used > 0) {
                out.append(decoded);
                i += used;
                continue;
            }
        }
        out.text(c);
        ++i;
    }
    return out.finish();
}

std::vector<std::string> WebText::lines(std::string_view html, const Font& font, double width) {
    std::vector<std::string> out;
    for (const std::string& paragraph : paragraphs(html)) {
        if (paragraph.empty()) {
            out.emplace_back();
            continue;
        }
        for (std::string& line : TextMetrics::lines(paragraph, font, width)) out.push_back(std::move(line));
    }
    return out;
}

Font WebText::font() { return Font::systemFontOfSize(14); }

}  // namespace platform::ui
