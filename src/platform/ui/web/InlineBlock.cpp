#include "platform/ui/web/InlineBlock.h"

#include "platform/foundation/Utf8.h"
#include "platform/ui/web/PageContainer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace platform::ui {

namespace {

// The default body: litehtml's font size and its 8-pixel margin (the block's own top and bottom
// margins are none).
constexpr int kBodyFontSize = 16;
constexpr int kBodyMargin = 8;
constexpr int kNormal = -1;  // a line height of "normal": the font's own

// What a piece is drawn in: what an element gives its children.
struct Style {
    int size = kBodyFontSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    litehtml::web_color color{0, 0, 0};
    int lineHeight = kNormal;
};

bool isSpaceCharacter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpaceCharacter(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpaceCharacter(s.back())) s.remove_suffix(1);
    return s;
}

// `in` with its character references replaced; false at one outside the plain set (the HTML
// parser's legacy references, a reference without its ';').
bool decodeReferences(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out += in[i];
            continue;
        }
        const size_t end = in.find(';', i);
        if (end == std::string_view::npos || end - i > 10) return false;
        const std::string_view name = in.substr(i + 1, end - i - 1);
        i = end;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name == "nbsp")
            out += "\xC2\xA0";
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) return false;
            uint32_t cp = 0;
            for (const char c : digits) {
                const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : hex && std::isxdigit(static_cast<unsigned char>(c))
                                  ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                  : -1;
                if (d < 0 || cp > 0x10FFFF) return false;
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
            }
            // The parser's replacements (for NUL, surrogates, C1 controls) are left to it.
            if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return false;
            platform::appendUtf8(out, cp);
        } else {
            return false;
        }
    }
    return true;
}

bool parsePixels(std::string_view value, bool unitOptional, int& out) {
    std::string v = lower(trim(value));
    if (v.size() > 2 && v.compare(v.size() - 2, 2, "px") == 0)
        v.resize(v.size() - 2);
    else if (!unitOptional)
        return false;
    if (v.empty() || v.size() > 4) return false;
    int n = 0;
    for (const char c : v) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

bool parseColor(std::string_view value, litehtml::web_color& out) {
    const std::string v = lower(trim(value));
    if (v.empty() || v[0] != '#' || (v.size() != 4 && v.size() != 7)) return false;
    int digits[6];
    for (size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits[i - 1] = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
    }
    const auto channel = [&](int k) {
        return static_cast<litehtml::byte>(v.size() == 4 ? digits[k] * 17 : digits[2 * k] * 16 + digits[2 * k + 1]);
    };
    out = litehtml::web_color(channel(0), channel(1), channel(2));
    return true;
}

// Well-formed UTF-8 without control characters (the HTML parser replaces or reports them) and
// without carriage returns (it makes them line feeds, in attribute values too).
bool isCleanText(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const auto cp = nextCodePoint(text, at);
        if (!cp) return false;
        const bool blank = *cp == '\t' || *cp == '\n' || *cp == '\f';
        if ((*cp < 0x20 && !blank) || (*cp >= 0x7F && *cp < 0xA0)) return false;
    }
    return true;
}

}  // namespace

struct InlineBlock::Node {
    enum class Kind : uint8_t { Element, Word, Space, Break, Picture };
    Kind kind = Kind::Element;
    uint32_t parent = 0;
    uint32_t end = 0;  // one past the node's last descendant
    // A text kept in the block's strings, NUL-ended.
    struct Stored {
        uint32_t at = 0, size = 0;
    };
    Stored text;  // a word's or a space's text, a picture's source, an element's tag
    Stored onclick;
    bool hasOnclick = false;
    // A piece's font and colour; an element's, which its pieces of text take.
    litehtml::uint_ptr font = 0;
    litehtml::font_metrics metrics{};
    litehtml::web_color color;
    int lineHeight = 0;
    int width = 0;                // a piece of text's, measured once
    int pictureHeight = kNormal;  // kNormal: the picture's own
    bool middle = false;
    // Laid out.
    litehtml::position box;
    uint32_t line = 0;
    bool skip = true;

    bool isLeaf() const { return kind != Kind::Element; }
    bool isText() const { return kind == Kind::Word || kind == Kind::Space; }
};

namespace {

// Reads one block's HTML into nodes, or finds it is not plain.
class Reader {
public:
    using Node = InlineBlock::Node;

    Reader(std::string_view html, PageContainer& container, std::vector<Node>& nodes, std::string& strings)
        : m_html(html), m_container(container), m_nodes(nodes), m_strings(strings) {}

    bool read() {
        m_strings.reserve(m_html.size() + 16);
        Node body;
        applyFont(body, Style{});
        m_nodes.push_back(body);
        m_open.push_back({0, Style{}});
        while (m_at < m_html.size()) {
            const bool ok = m_html[m_at] == '<' ? tag() : text();
            if (!ok) return false;
        }
        while (!m_open.empty()) close();
        return endsLine();
    }

private:
    struct Open {
        size_t node;
        Style style;
    };
    struct Attribute {
        std::string name, value;
    };

    const Style& style() const { return m_open.back().style; }

    void applyFont(Node& node, const Style& s) {
        const int weight = s.bold ? 700 : 400;
        const auto italic = s.italic ? litehtml::fontStyleItalic : litehtml::fontStyleNormal;
        const unsigned decoration = s.underline ? litehtml::font_decoration_underline : 0;
        for (const Font& f : m_fonts) {
            if (f.size == s.size && f.weight == weight && f.italic == italic && f.decoration == decoration) {
                node.font = f.handle;
                node.metrics = f.metrics;
                break;
            }
        }
        if (node.font == 0) {
            Font f{s.size, weight, italic, decoration, 0, {}};
            f.handle = m_container.create_font(m_container.get_default_font_name(), s.size, weight, italic, decoration,
                                               &f.metrics);
            m_fonts.push_back(f);
            node.font = f.handle;
            node.metrics = f.metrics;
        }
        node.color = s.color;
        node.lineHeight = s.lineHeight == kNormal ? node.metrics.height : s.lineHeight;
    }

    Node::Stored keep(std::string_view text) {
        const Node::Stored stored{static_cast<uint32_t>(m_strings.size()), static_cast<uint32_t>(text.size())};
        m_strings.append(text);
        m_strings += '\0';
        return stored;
    }

    size_t add(Node node) {
        node.parent = static_cast<uint32_t>(m_open.back().node);
        m_nodes.push_back(std::move(node));
        m_nodes.back().end = static_cast<uint32_t>(m_nodes.size());
        return m_nodes.size() - 1;
    }

    void close() {
        m_nodes[m_open.back().node].end = static_cast<uint32_t>(m_nodes.size());
        m_open.pop_back();
    }

    bool text() {
        const size_t end = std::min(m_html.find('<', m_at), m_html.size());
        if (!decodeReferences(m_html.substr(m_at, end - m_at), m_decoded)) return false;
        m_at = end;
        // (A copy: the pieces added move the nodes.)
        const Node owner = m_nodes[m_open.back().node];
        // Text taller than any line it can stand in (its line height, the body's at least) is
        // placed by litehtml in a way of its own.
        bool plain = owner.metrics.height <= std::max(owner.lineHeight, m_nodes[0].lineHeight);
        const auto piece = [&](Node::Kind kind, const char* text) {
            Node node;
            node.kind = kind;
            node.text = keep(text);
            node.font = owner.font;
            node.metrics = owner.metrics;
            node.color = owner.color;
            node.lineHeight = owner.lineHeight;
            node.width = m_container.text_width(text, node.font);
            add(std::move(node));
        };
        m_container.split_text(
            m_decoded.c_str(), [&](const char* word) { piece(Node::Kind::Word, word); },
            [&](const char* space) {
                // Only a blank: litehtml keeps a line feed or a tab as its own kind of space.
                if (std::string_view(space) != " ") plain = false;
                piece(Node::Kind::Space, space);
            });
        return plain;
    }

    bool tag() {
        ++m_at;
        const bool closing = m_at < m_html.size() && m_html[m_at] == '/';
        if (closing) ++m_at;
        const size_t nameStart = m_at;
        while (m_at < m_html.size() && std::isalnum(static_cast<unsigned char>(m_html[m_at]))) ++m_at;
        if (m_at == nameStart || !std::isalpha(static_cast<unsigned char>(m_html[nameStart]))) return false;
        const std::string name = lower(m_html.substr(nameStart, m_at - nameStart));
        std::vector<Attribute> attributes;
        if (!readAttributes(attributes)) return false;
        if (closing) {
            if (!attributes.empty() || m_open.size() < 2 ||
                std::string_view(m_strings.data() + m_nodes[m_open.back().node].text.at) != name)
                return false;
            close();
            return true;
        }
        if (name == "br") return attributes.empty() && (add(leaf(Node::Kind::Break)), true);
        if (name == "img") return picture(attributes);
        return element(name, attributes);
    }

    Node leaf(Node::Kind kind) const {
        Node node;
        node.kind = kind;
        return node;
    }

    // Reads a tag's attributes up to its '>' (a "/>" too: the parser ignores the slash).
    bool readAttributes(std::vector<Attribute>& out) {
        for (;;) {
            while (m_at < m_html.size() && (isSpaceCharacter(m_html[m_at]) || m_html[m_at] == '/')) ++m_at;
            if (m_at >= m_html.size()) return false;
            if (m_html[m_at] == '>') {
                ++m_at;
                return true;
            }
            const size_t nameStart = m_at;
            while (m_at < m_html.size() && !isSpaceCharacter(m_html[m_at]) && m_html[m_at] != '=' &&
                   m_html[m_at] != '>' && m_html[m_at] != '/')
                ++m_at;
            Attribute attribute{lower(m_html.substr(nameStart, m_at - nameStart)), {}};
            while (m_at < m_html.size() && isSpaceCharacter(m_html[m_at])) ++m_at;
            if (m_at < m_html.size() && m_html[m_at] == '=') {
                ++m_at;
                while (m_at < m_html.size() && isSpaceCharacter(m_html[m_at])) ++m_at;
                if (m_at >= m_html.size()) return false;
                size_t valueStart = m_at, valueEnd;
                if (m_html[m_at] == '"' || m_html[m_at] == '\'') {
                    valueEnd = m_html.find(m_html[m_at], m_at + 1);
                    if (valueEnd == std::string_view::npos) return false;
                    ++valueStart;
                    m_at = valueEnd + 1;
                } else {
                    while (m_at < m_html.size() && !isSpaceCharacter(m_html[m_at]) && m_html[m_at] != '>') ++m_at;
                    valueEnd = m_at;
                }
                if (!decodeReferences(m_html.substr(valueStart, valueEnd - valueStart), attribute.value)) return false;
            }
            // The first of two attributes of one name holds.
            const bool again =
                std::any_of(out.begin(), out.end(), [&](const Attribute& a) { return a.name == attribute.name; });
            if (!again) out.push_back(std::move(attribute));
        }
    }

    // Reads a style attribute's declarations into `s`; `picture`: for an <img>.
    bool declarations(std::string_view text, Style& s, Node* picture) {
        while (!text.empty()) {
            const size_t end = std::min(text.find(';'), text.size());
            const std::string_view declaration = trim(text.substr(0, end));
            text.remove_prefix(std::min(end + 1, text.size()));
            if (declaration.empty()) continue;
            const size_t colon = declaration.find(':');
            if (colon == std::string_view::npos) return false;
            const std::string name = lower(trim(declaration.substr(0, colon)));
            const std::string value = lower(trim(declaration.substr(colon + 1)));
            if (value.find('!') != std::string::npos) return false;
            int pixels = 0;
            if (name == "color") {
                if (!parseColor(value, s.color)) return false;
            } else if (name == "font-size") {
                if (!parsePixels(value, false, pixels) || pixels == 0) return false;
                s.size = pixels;
            } else if (name == "line-height") {
                if (value == "normal")
                    s.lineHeight = kNormal;
                else if (parsePixels(value, false, pixels))
                    s.lineHeight = pixels;
                else
                    return false;
            } else if (name == "word-wrap" || name == "overflow-wrap") {
                // litehtml breaks a line only between words (each Chinese character is one).
            } else if (name == "vertical-align" && picture != nullptr && (value == "middle" || value == "baseline")) {
                picture->middle = value == "middle";
            } else {
                return false;
            }
        }
        return true;
    }

    bool element(const std::string& name, const std::vector<Attribute>& attributes) {
        static const char* const kTags[] = {"span", "font", "b", "strong", "i", "em", "u"};
        if (std::none_of(std::begin(kTags), std::end(kTags), [&](const char* t) { return name == t; })) return false;
        Style s = style();
        if (name == "b" || name == "strong") s.bold = true;
        if (name == "i" || name == "em") s.italic = true;
        if (name == "u") s.underline = true;
        Node node;
        node.text = keep(name);
        const Attribute* styleAttribute = nullptr;
        for (const Attribute& a : attributes) {
            if (a.name == "style") {
                styleAttribute = &a;
            } else if (a.name == "onclick") {
                node.onclick = keep(a.value);
                node.hasOnclick = true;
            } else if (!(a.name == "color" && name == "font")) {
                return false;
            }
        }
        // A <font>'s colour yields to its style's.
        for (const Attribute& a : attributes)
            if (a.name == "color" && !parseColor(a.value, s.color)) return false;
        if (styleAttribute != nullptr && !declarations(styleAttribute->value, s, nullptr)) return false;
        applyFont(node, s);
        const size_t index = add(std::move(node));
        m_open.push_back({index, s});
        return true;
    }

    bool picture(const std::vector<Attribute>& attributes) {
        Node node = leaf(Node::Kind::Picture);
        Style ignored = style();
        for (const Attribute& a : attributes) {
            if (a.name == "src") {
                node.text = keep(a.value);
            } else if (a.name == "height") {
                if (!parsePixels(a.value, true, node.pictureHeight)) return false;
            } else if (a.name == "style") {
                if (!declarations(a.value, ignored, &node)) return false;
            } else if (a.name == "onclick") {
                node.onclick = keep(a.value);
                node.hasOnclick = true;
            } else {
                return false;
            }
        }
        if (node.text.size != 0) m_container.load_image(m_strings.data() + node.text.at, nullptr, true);
        add(std::move(node));
        return true;
    }

    // The block ends with a line break, blanks after it aside.
    bool endsLine() const {
        for (size_t i = m_nodes.size(); i-- > 1;) {
            if (m_nodes[i].kind == Node::Kind::Break) return true;
            if (m_nodes[i].kind != Node::Kind::Space && m_nodes[i].kind != Node::Kind::Element) return false;
        }
        return false;
    }

    struct Font {
        int size;
        int weight;
        litehtml::font_style italic;
        unsigned decoration;
        litehtml::uint_ptr handle;
        litehtml::font_metrics metrics;
    };

    std::string_view m_html;
    PageContainer& m_container;
    std::vector<Node>& m_nodes;
    std::string& m_strings;
    std::vector<Open> m_open;
    std::vector<Font> m_fonts;
    std::string m_decoded;
    size_t m_at = 0;
};

}  // namespace

InlineBlock::InlineBlock(PageContainer& container) : m_container(container) {}

InlineBlock::~InlineBlock() = default;

std::unique_ptr<InlineBlock> InlineBlock::parse(std::string_view html, PageContainer& container) {
    if (!isCleanText(html)) return nullptr;
    std::unique_ptr<InlineBlock> block(new InlineBlock(container));
    // Read into nodes kept from the last block, so that a block takes only the room it needs.
    static std::vector<Node> nodes;
    nodes.clear();
    if (!Reader(html, container, nodes, block->m_strings).read()) return nullptr;
    block->m_nodes.assign(nodes.begin(), nodes.end());
    return block;
}

int InlineBlock::layout(int width) {
    // As litehtml lays a body's inline content out: pieces go on a line while they fit (the
    // first on a line whatever its width); a blank starting a line or following a blank is
    // skipped; a line break (a block here) ends the line.
    const Node& body = m_nodes[0];
    const int right = width - 2 * kBodyMargin;
    struct Line {
        int top = 0;
        int width = 0;
        std::vector<size_t> items;
    };
    size_t lines = 0;
    Line line;
    bool open = false;

    const auto finish = [&](Line& l) {
        const bool empty = std::all_of(l.items.begin(), l.items.end(), [&](size_t i) { return m_nodes[i].skip; });
        if (empty) {
            // litehtml places nothing on a line that shows nothing: its blank keeps the block's
            // top left corner.
            for (const size_t i : l.items) m_nodes[i].box.y = 0;
            return l.top;
        }
        for (auto it = l.items.rbegin(); it != l.items.rend() && m_nodes[*it].kind == Node::Kind::Space; ++it)
            m_nodes[*it].skip = true;
        // The line's baseline and height from its text, the body's strut included.
        int baseLine = body.metrics.descent, lineHeight = body.lineHeight, textHeight = 0;
        for (const size_t i : l.items) {
            const Node& n = m_nodes[i];
            if (!n.isText()) continue;
            baseLine = std::max(baseLine, n.metrics.descent);
            lineHeight = std::max(lineHeight, n.lineHeight);
            textHeight = std::max(textHeight, n.metrics.height);
        }
        if (textHeight != 0) baseLine += (lineHeight - textHeight) / 2;
        int y1 = 0, y2 = lineHeight;
        for (const size_t i : l.items) {
            Node& n = m_nodes[i];
            if (n.isText()) {
                n.box.y = lineHeight - baseLine - n.metrics.ascent;
                continue;
            }
            n.box.y = n.middle ? lineHeight - baseLine - body.metrics.x_height / 2 - n.box.height / 2
                               : lineHeight - baseLine - n.box.height;
            // A picture higher than the line makes the line higher.
            y1 = std::min(y1, n.box.y);
            y2 = std::max(y2, n.box.y + n.box.height);
        }
        for (const size_t i : l.items) m_nodes[i].box.y += l.top - y1;
        return l.top + (y2 - y1);
    };

    int top = 0;
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        Node& n = m_nodes[i];
        if (!n.isLeaf()) continue;
        n.skip = true;
        if (n.kind == Node::Kind::Break) {
            if (open) top = finish(line);
            open = false;
            n.skip = false;
            n.box = litehtml::position(kBodyMargin, top, right, 0);
            continue;
        }
        if (n.kind == Node::Kind::Picture) {
            litehtml::size natural;
            m_container.get_image_size(string(n.text.at), nullptr, natural);
            n.box.height = n.pictureHeight == kNormal ? natural.height : n.pictureHeight;
            n.box.width = n.pictureHeight == kNormal || natural.height == 0
                              ? natural.width
                              : n.box.height * natural.width / natural.height;
        } else {
            n.box.width = n.width;
            n.box.height = n.metrics.height;
        }
        if (open && line.width + n.box.width > right) {
            top = finish(line);
            open = false;
        }
        if (!open) {
            line = Line{top, 0, {}};
            open = true;
            ++lines;
        }
        // A skipped blank stays at the line's start; one after a blank, which litehtml never
        // places, at the block's top left corner (where a link holding only it is found).
        n.box.x = kBodyMargin;
        n.box.y = line.top;
        const bool afterBlank = !line.items.empty() && m_nodes[line.items.back()].kind == Node::Kind::Space;
        if (n.kind == Node::Kind::Space && afterBlank) {
            n.box.y = 0;
            continue;
        }
        line.items.push_back(i);
        n.line = static_cast<uint32_t>(lines);
        if (n.kind == Node::Kind::Space && line.items.size() == 1) continue;
        n.skip = false;
        n.box.x = kBodyMargin + line.width;
        line.width += n.box.width;
    }
    if (open) top = finish(line);
    m_height = top;
    return m_height;
}

void InlineBlock::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position& clip) const {
    for (const Node& n : m_nodes) {
        if (n.skip || !n.isLeaf() || n.kind == Node::Kind::Break) continue;
        if (n.kind == Node::Kind::Space && !n.metrics.draw_spaces) continue;
        litehtml::position pos = n.box;
        pos.x += x;
        pos.y += y;
        if (!pos.does_intersect(&clip)) continue;
        if (n.isText()) {
            m_container.draw_text(hdc, string(n.text.at), n.font, n.color, pos);
        } else if (pos.width > 0 && pos.height > 0) {
            litehtml::background_paint picture;
            picture.image = string(n.text.at);
            picture.clip_box = picture.origin_box = picture.border_box = pos;
            picture.repeat = litehtml::background_repeat_no_repeat;
            picture.image_size.width = pos.width;
            picture.image_size.height = pos.height;
            picture.position_x = pos.x;
            picture.position_y = pos.y;
            m_container.draw_background(hdc, picture);
        }
    }
}

std::string InlineBlock::textOf(size_t node) const {
    std::string out;
    for (size_t i = node; i < m_nodes[node].end; ++i) {
        const Node& n = m_nodes[i];
        if (n.isText())
            out.append(string(n.text.at), n.text.size);
        else if (n.kind == Node::Kind::Break)
            out += '\n';
    }
    return out;
}

void InlineBlock::collectText(std::string& out) const {
    // The block's body starts and ends a line, as a block does.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += textOf(0);
    if (!out.empty() && out.back() != '\n') out += '\n';
}

size_t InlineBlock::firstLeaf(size_t node) const { return m_nodes[node].end > node + 1 ? firstLeaf(node + 1) : node; }

std::optional<Rect> InlineBlock::frameOfText(std::string_view text) const {
    if (textOf(0).find(text) == std::string::npos) return std::nullopt;
    size_t el = 0;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (size_t child = el + 1; child < m_nodes[el].end; child = m_nodes[child].end) {
            if (textOf(child).find(text) == std::string::npos) continue;
            el = child;
            deeper = true;
            break;
        }
    }
    const litehtml::position& p = m_nodes[firstLeaf(el)].box;
    return Rect{double(p.x), double(p.y), double(p.width), double(p.height)};
}

void InlineBlock::collectLinks(double top, std::vector<PageDocument::Link>& out) const {
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        const Node& n = m_nodes[i];
        if (!n.hasOnclick) continue;
        // An inline element's own box is empty: its text's box is what is drawn.
        const litehtml::position& p = n.isLeaf() ? n.box : m_nodes[firstLeaf(i)].box;
        if (p.width > 0 && p.height > 0)
            out.push_back({"", std::string(string(n.onclick.at), n.onclick.size),
                           Rect(p.x, p.y, p.width, p.height).offsetBy(0, top)});
    }
}

void InlineBlock::targetAt(Point point, PageDocument::Target& target) const {
    // Edges included, as litehtml takes them.
    const auto inside = [&](const litehtml::position& p) {
        return point.x >= p.x && point.x <= p.x + p.width && point.y >= p.y && point.y <= p.y + p.height;
    };
    // Whether the element's boxes (on each line, from its first piece there to its last) hold it.
    const auto holds = [&](size_t e) {
        for (size_t i = e + 1; i < m_nodes[e].end; ++i) {
            const Node& first = m_nodes[i];
            if (!first.isLeaf() || first.skip || first.kind == Node::Kind::Break) continue;
            litehtml::position box = first.box;
            for (size_t k = i + 1; k < m_nodes[e].end; ++k) {
                const Node& n = m_nodes[k];
                if (!n.isLeaf() || n.skip || n.line != first.line || n.kind == Node::Kind::Break) continue;
                box.width = n.box.x + n.box.width - box.x;
                box.height = std::max(box.height, n.box.y + n.box.height - box.y);
            }
            if (inside(box)) return true;
        }
        return false;
    };
    // As litehtml looks for the element under a point: among an element's children, the last
    // element or picture holding it, then within that one; text is not an element and is passed
    // over (where a name meets the blank after it, the name is tapped).
    size_t hit = 0;
    for (bool deeper = true; deeper;) {
        deeper = false;
        size_t found = 0;
        for (size_t child = hit + 1; child < m_nodes[hit].end; child = m_nodes[child].end) {
            const Node& n = m_nodes[child];
            if (n.kind == Node::Kind::Picture ? !n.skip && inside(n.box)
                                              : n.kind == Node::Kind::Element && holds(child))
                found = child;
        }
        if (found != 0) {
            hit = found;
            deeper = m_nodes[found].kind == Node::Kind::Element;
        }
    }
    for (size_t i = hit; i != 0; i = m_nodes[i].parent)
        if (m_nodes[i].hasOnclick) target.onclicks.emplace_back(string(m_nodes[i].onclick.at), m_nodes[i].onclick.size);
}

}  // namespace platform::ui
