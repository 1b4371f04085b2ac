#pragma once
// A written block of plain inline HTML laid out here, the way litehtml lays the same HTML out,
// without building a litehtml document for it. A busy room's chat panels write a line every few
// frames, and litehtml styles every element of a line (every Chinese character is one) through
// its string-keyed property look-ups: that costs more than the rest of the line together.
//
// Plain means: text in <span>, <font>, <b>, <strong>, <i>, <em> and <u>, styled by a colour
// (#rgb or #rrggbb), a font size and a line height in pixels; <br>; pictures (<img>) with a height
// and aligned on the baseline or in the middle; onclick handlers on any of them; the character
// references &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric ones. It starts from the default
// body's style and ends with a line break. Anything else is not taken (`parse` gives nothing) and
// goes to litehtml. Main thread only.

#include "platform/ui/views/Geometry.h"
#include "platform/ui/web/PageDocument.h"

#include <litehtml/litehtml.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class PageContainer;

class InlineBlock {
public:
    // The block `html` makes in a page drawn through `container`, or nothing when it is not plain.
    static std::unique_ptr<InlineBlock> parse(std::string_view html, PageContainer& container);

    // Lays the block out in a page `width` wide (the body's margins inside); its height.
    int layout(int width);
    int height() const { return m_height; }
    // Draws the block with its top at `y`, what meets `clip`.
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position& clip) const;

    // The text the block shows, added to `out` as a page adds a block of its own.
    void collectText(std::string& out) const;
    // What a tap at `point` (block coordinates) reaches.
    void targetAt(Point point, PageDocument::Target& target) const;
    // The block's links, their boxes moved down by `top`.
    void collectLinks(double top, std::vector<PageDocument::Link>& out) const;
    // The box of the first piece of text within the deepest element holding `text`.
    std::optional<Rect> frameOfText(std::string_view text) const;

    // One element or piece of the block, in document order.
    struct Node;
    ~InlineBlock();
    InlineBlock(const InlineBlock&) = delete;
    InlineBlock& operator=(const InlineBlock&) = delete;

private:
    explicit InlineBlock(PageContainer& container);

    std::string textOf(size_t node) const;
    const char* string(uint32_t at) const { return m_strings.data() + at; }
    size_t firstLeaf(size_t node) const;

    PageContainer& m_container;
    std::vector<Node> m_nodes;  // [0] is the body; an element's descendants follow it
    std::string m_strings;      // the nodes' texts, each ended by a NUL
    int m_height = 0;
};

}  // namespace platform::ui
