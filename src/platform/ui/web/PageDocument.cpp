/*
 * Keeps a page as one loaded litehtml document followed by blocks for the text written to it
 * afterwards, so that a new write need not lay out the whole page again. A write either joins the
 * last unfinished line or becomes a block, held as a light `InlineBlock` where possible and as a
 * litehtml document otherwise. `layout` renders what has changed and stacks the blocks under the
 * body's content; drawing, hit testing and the searches rely on the tops and heights it leaves.
 * Every block works in coordinates that start at its own top, and the methods here convert to and
 * from page coordinates.
 */
#include "platform/ui/web/PageDocument.h"

#include "platform/ui/web/InlineBlock.h"
#include "platform/ui/web/PageContainer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::ui {

namespace {

// The styles every page starts from: the usual display of the elements the program's pages
// use, a browser's body margin and paragraph spacing, links blue and underlined.
constexpr const char* kMasterStyles = R"(
html, address, blockquote, body, center, dd, div, dl, dt, form, h1, h2, h3, h4, h5, h6, hr, ol, p, pre, ul { display: block; }
head, script, style, title, meta, link, base, noscript, template { display: none; }
li { display: list-item; list-style-type: disc; }
ul, ol { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
body { margin: 8px; }
p { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; font-weight: bold; margin-top: 1em; margin-bottom: 1em; }
h4, h5, h6 { font-weight: bold; margin-top: 1.33em; margin-bottom: 1.33em; }
b, strong, th { font-weight: bold; }
i, em, cite { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a:link { color: #0000ee; text-decoration: underline; }
center { text-align: center; }
pre { white-space: pre; }
img { display: inline-block; }
br { display: block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
hr { border-top: 1px solid #808080; margin-top: 0.5em; margin-bottom: 0.5em; }
)";

// Decides where text gets a line break and whether a write has ended its line. Table cells and
// inline-blocks are not in the list, so the cells of one row run together on a line.
bool isBlock(litehtml::style_display display) {
    switch (display) {
        case litehtml::display_block:
        case litehtml::display_list_item:
        case litehtml::display_table:
        case litehtml::display_table_row: return true;
        default: return false;
    }
}

// Adds to `out` and looks at its last character, so the breaks come out right across calls that
// share one string. A block asks for a break before and after itself only if there isn't one yet:
// a <p> holding "a" inside a <div>, followed by a <p> holding "b", gives "a", "b" and one break
// after each. A <br> always adds its own.
void collectText(const litehtml::element::ptr& el, std::string& out) {
    if (el->get_display() == litehtml::display_none) return;
    if (el->is_break()) {
        out += '\n';
        return;
    }
    const size_t count = el->get_children_count();
    if (count == 0) {
        el->get_text(out);
        return;
    }
    const bool block = isBlock(el->get_display());
    if (block && !out.empty() && out.back() != '\n') out += '\n';
    for (size_t i = 0; i < count; ++i) collectText(el->get_child(static_cast<int>(i)), out);
    if (block && !out.empty() && out.back() != '\n') out += '\n';
}

std::string textOf(const litehtml::element::ptr& el) {
    std::string text;
    collectText(el, text);
    return text;
}

// The first piece of text inside `el`.
litehtml::element::ptr firstLeaf(const litehtml::element::ptr& el) {
    // An element without children is its own leaf, so the result is never null for a valid element
    // and callers can read its box directly.
    if (el->get_children_count() == 0) return el;
    return firstLeaf(el->get_child(0));
}

// Looks at direct children only, in order, and gives null when none fits.
template <typename Predicate>
litehtml::element::ptr childWhere(const litehtml::element::ptr& el, Predicate predicate) {
    for (size_t i = 0; i < el->get_children_count(); ++i)
        if (auto child = el->get_child(static_cast<int>(i)); predicate(child)) return child;
    return nullptr;
}

Rect placementRect(const litehtml::position& p) {
    return {double(p.x), double(p.y), double(p.width), double(p.height)};
}

// Null when there is no document, which is also the case for a plain block; callers use that to
// tell the two apart.
litehtml::element::ptr bodyOf(const std::shared_ptr<litehtml::document>& document) {
    return document ? childWhere(document->root(), [](const auto& el) { return el->is_body(); }) : nullptr;
}

// How what an element holds ends: with a line break or a block (a write after it starts a line
// of its own), with text or a picture (a write after it goes on on the same line), or it shows
// nothing.
enum class Ending { Line, Inline, Nothing };

// Walks backwards from the last child and stops at the first one that decides. With "hello<br> "
// the blank is passed over and the <br> gives `Line`; with "<b>hello</b>" the search goes into the
// <b> and finds `Inline`.
Ending endingOf(const litehtml::element::ptr& el) {
    for (size_t i = el->get_children_count(); i-- > 0;) {
        const auto child = el->get_child(static_cast<int>(i));
        if (child->get_display() == litehtml::display_none || child->is_comment()) continue;
        if (child->is_break() || isBlock(child->get_display())) return Ending::Line;
        // Blanks after a line's end are dropped where the next line starts.
        if (child->is_white_space()) continue;
        // A child without children that got this far counts as content on the line, such as text
        // or a picture.
        if (child->get_children_count() == 0) return Ending::Inline;
        // A child that shows nothing inside leaves the decision to the sibling before it.
        if (const Ending inner = endingOf(child); inner != Ending::Nothing) return inner;
    }
    return Ending::Nothing;
}

// A body that shows nothing counts as ended too: there is no line to continue, so the first write
// to an empty page makes a block.
bool endsLine(const litehtml::element::ptr& body) { return endingOf(body) != Ending::Inline; }

// Parses `html` into the end of `body` (litehtml parses the text as a whole document: its
// <html> comes under the body, and the elements of its head and body move up into it).
void appendInto(litehtml::document& document, const litehtml::element::ptr& body, const std::string& html) {
    // Children from this index on are the ones the parser adds, so what the body already held is
    // not touched.
    const size_t before = body->get_children_count();
    document.append_children_from_utf8(*body, html.c_str());
    // Gathered before any is removed, because removing a child shifts the positions of those after
    // it. The list also keeps each wrapper alive while its contents are taken out.
    std::vector<litehtml::element::ptr> wrappers;
    for (size_t i = before; i < body->get_children_count(); ++i)
        wrappers.push_back(body->get_child(static_cast<int>(i)));
    for (const auto& wrapper : wrappers) {
        body->removeChild(wrapper);
        // Collected in full first, then attached to the body, so the wrapper's lists aren't walked
        // while elements change parents. Document order is kept.
        std::vector<litehtml::element::ptr> moved;
        for (size_t i = 0; i < wrapper->get_children_count(); ++i) {
            const auto part = wrapper->get_child(static_cast<int>(i));
            for (size_t k = 0; k < part->get_children_count(); ++k)
                moved.push_back(part->get_child(static_cast<int>(k)));
        }
        for (const auto& el : moved) body->appendChild(el);
    }
}

// The <style> elements of a page's text, as written.
std::string styleElementsOf(const std::string& html) {
    // Lower-casing goes byte by byte and keeps the length, so positions found in this copy hold in
    // `html`, and the text is cut from there with its case intact.
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string out;
    for (size_t at = lower.find("<style"); at != std::string::npos; at = lower.find("<style", at)) {
        const size_t end = lower.find("</style>", at);
        // A style element that is never closed ends the search; those found before it are kept.
        if (end == std::string::npos) break;
        // 8 is the length of "</style>", so the closing tag is copied as well.
        out.append(html, at, end + 8 - at);
        at = end + 8;
    }
    return out;
}

// Makes a value fit to stand between double quotes in new HTML. One pass over the input means the
// ampersands it adds aren't escaped again: a"b becomes a&quot;b.
std::string attributeText(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// The body's attributes a written block's body takes over, its own top and bottom edges
// removed (the loaded page's body keeps them, above and below all the blocks).
std::string blockBodyAttributes(const litehtml::element::ptr& body) {
    // Without a body the result is just the fixed style text below. `load` compares against
    // exactly that to see whether a page's body has anything of its own.
    std::string out;
    for (const char* name : {"id", "class", "bgcolor", "text", "link", "vlink", "alink", "dir", "lang"})
        if (const char* value = body ? body->get_attr(name) : nullptr)
            out += fmt::format(" {}=\"{}\"", name, attributeText(value));
    const char* style = body ? body->get_attr("style") : nullptr;
    // The edge rules come after the body's own style, because of two equal declarations the later
    // one counts. The left and right edges stay, so a block lines up with the page's text.
    out += fmt::format(
        " style=\"{};margin-top:0;margin-bottom:0;padding-top:0;padding-bottom:0;border-top-width:0;"
        "border-bottom-width:0\"",
        attributeText(style != nullptr ? style : ""));
    return out;
}

// The links drawn in `el` and below it, their boxes moved down by `top`.
void collectLinks(const litehtml::element::ptr& el, double top, std::vector<PageDocument::Link>& out) {
    // An element that isn't visible takes everything below it out of the list.
    if (!el->is_visible()) return;
    const char* onclick = el->get_attr("onclick");
    // An href counts on an <a> only, while an onclick makes a link of any element.
    const char* href = std::string_view(el->get_tagName()) == "a" ? el->get_attr("href") : nullptr;
    if (onclick != nullptr || href != nullptr) {
        Rect frame = placementRect(el->get_placement());
        // An inline element's own box can be empty: its text's box is what is drawn.
        if (frame.width() <= 0 || frame.height() <= 0) frame = placementRect(firstLeaf(el)->get_placement());
        // A link without any area can't be tapped and is left out.
        if (frame.width() > 0 && frame.height() > 0)
            out.push_back({href != nullptr ? href : "", onclick != nullptr ? onclick : "", frame.offsetBy(0, top)});
    }
    // Goes on below a link as well, so an element with an onclick inside an <a> gets an entry of
    // its own.
    for (size_t i = 0; i < el->get_children_count(); ++i) collectLinks(el->get_child(static_cast<int>(i)), top, out);
}

// The deepest element holding `text` and the box of its first piece of text.
std::optional<Rect> frameOfTextIn(const litehtml::element::ptr& root, std::string_view text) {
    // Checking the whole first means the descent starts from an element known to hold the text.
    if (textOf(root).find(text) == std::string::npos) return std::nullopt;
    litehtml::element::ptr el = root;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // Goes into the first child that holds all of `text` and stops when none does. For "ab" in
        // <p><b>a</b><i>b</i></p> neither child has both letters, so the <p> is the deepest
        // element and the box returned is that of "a".
        for (size_t i = 0; i < el->get_children_count(); ++i) {
            auto child = el->get_child(static_cast<int>(i));
            if (textOf(child).find(text) == std::string::npos) continue;
            el = child;
            deeper = true;
            break;
        }
    }
    return placementRect(firstLeaf(el)->get_placement());
}

}  // namespace

// One context serves all pages, and the master styles are parsed on first use only. It is never
// freed, so a document destroyed late in the program's exit can still refer to it.
litehtml::context& PageDocument::context() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(kMasterStyles);
        return c;
    }();
    return *context;
}

PageDocument::PageDocument() : m_container(std::make_unique<PageContainer>()) {
    // A picture's size changes the lines it stands in: everything is laid out again.
    m_container->setOnPictureArrived([this] {
        // No real width equals -1, so the next `layout` renders the page and every block. Nothing
        // is laid out here; the owner is told and has to call `layout`.
        m_laidOutWidth = -1;
        if (m_onPictureArrived) m_onPictureArrived();
    });
}

PageDocument::~PageDocument() = default;

// Starts the page afresh. The base address and the cleared caption must be in place before
// parsing, since litehtml reports the page's own <base> and <title> to the container while it
// builds the document.
void PageDocument::load(const std::string& html, const std::string& baseURL) {
    m_container->setBaseURL(baseURL);
    // Blocks and document go before the fonts: their elements hold font handles, which are
    // positions in the list that `forgetFonts` empties.
    m_blocks.clear();
    m_document.reset();
    m_container->forgetFonts();
    m_container->set_caption("");
    m_document = litehtml::document::createFromUTF8(html.c_str(), m_container.get(), &context());
    m_blockHead = styleElementsOf(html);
    m_blockBodyAttributes = blockBodyAttributes(bodyOf(m_document));
    // A plain block knows only the default body style. A page with a <style> element or any body
    // attribute carried over to blocks therefore sends all its writes through litehtml.
    m_plainBlocks = m_blockHead.empty() && m_blockBodyAttributes == blockBodyAttributes(nullptr);
    m_laidOutWidth = -1;
    m_pageLaidOut = false;
    m_height = 0;
}

// Gives a block with either `plain` or `document` set, and the other methods choose by `plain`.
// The litehtml version repeats the page's styles and body attributes, because a separate document
// inherits nothing from the loaded one.
PageDocument::Block PageDocument::newBlock(const std::string& html) const {
    Block block;
    if (m_plainBlocks) block.plain = InlineBlock::parse(html, *m_container);
    if (block.plain) return block;
    const std::string text =
        "<html><head>" + m_blockHead + "</head><body" + m_blockBodyAttributes + ">" + html + "</body></html>";
    block.document = litehtml::document::createFromUTF8(text.c_str(), m_container.get(), &context());
    return block;
}

// Picks the cheapest place that still looks right. After "one" a write of "two" has to share its
// line, so it goes into the same document; after "one<br>" it can stand as a block and leave the
// rest as laid out.
void PageDocument::append(const std::string& html) {
    const litehtml::element::ptr body = bodyOf(m_document);
    if (!body) {
        // The address passed here is the container's own string. That works because `setBaseURL`
        // takes its argument by value and so copies it before replacing the original.
        load(html, m_container->baseURL());
        return;
    }
    if (html.empty()) return;
    // A write that goes on with the last line joins the text it continues.
    if (m_blocks.empty() && !endsLine(body)) {
        appendInto(*m_document, body, html);
        m_pageLaidOut = false;
        return;
    }
    if (!m_blocks.empty()) {
        Block& last = m_blocks.back();
        // A plain block has no document, so its body is null and the write goes on to make a new
        // block.
        if (const auto lastBody = bodyOf(last.document); lastBody && !endsLine(lastBody)) {
            appendInto(*last.document, lastBody, html);
            // Only this block is rendered again by the next `layout`; those above it keep their
            // size.
            last.laidOut = false;
            return;
        }
    }
    // (A plain block always ends its last line.)
    m_blocks.push_back(newBlock(html));
}

// Has to run after `load`, `append` or the arrival of a picture, before positions are used. A
// change of height alone renders nothing again, as only the width decides where lines break.
void PageDocument::layout(Size viewport) {
    m_container->setViewport(viewport);
    if (!m_document) return;
    const bool newWidth = viewport.width != m_laidOutWidth;
    const int width = static_cast<int>(std::floor(viewport.width));
    m_laidOutWidth = viewport.width;
    bool changed = false;
    if (newWidth || !m_pageLaidOut) {
        m_document->render(width);
        m_pageLaidOut = true;
        changed = true;
    }
    for (Block& block : m_blocks) {
        // At an unchanged width a finished block keeps its height, so one new line costs the
        // layout of one block.
        if (!newWidth && block.laidOut) continue;
        if (block.plain) {
            block.height = block.plain->layout(width);
        } else {
            block.document->render(width);
            block.height = block.document->height();
        }
        block.laidOut = true;
        changed = true;
    }
    // With no height changed, the tops and the total from last time still hold.
    if (!changed) return;
    // The blocks follow the loaded page's body content, above its bottom margin.
    const litehtml::element::ptr body = bodyOf(m_document);
    const litehtml::position content = body ? body->get_placement() : litehtml::position();
    // With body content from 8 to 108 in a document 116 high, blocks of 20 and 30 get the tops 108
    // and 128, and the total is 116 + 50 = 166: the 8 below the body ends up under the last block.
    // Without a body the blocks start at the document's end.
    const double start = body ? content.y + content.height : m_document->height();
    double top = start;
    for (Block& block : m_blocks) {
        block.top = top;
        top += block.height;
    }
    m_height = m_document->height() + (top - start);
}

double PageDocument::height() const { return m_height; }

size_t PageDocument::plainBlocks() const {
    return static_cast<size_t>(
        std::count_if(m_blocks.begin(), m_blocks.end(), [](const Block& b) { return b.plain != nullptr; }));
}

// `offsetY` is how far the page is scrolled and `visible` is the part of the view to draw, in view
// coordinates.
void PageDocument::draw(cairo_t* cr, PagePainter& painter, double offsetY, const Rect& visible) {
    if (!m_document) return;
    // Set for the length of this call only. The painter belongs to the caller, so the container
    // must not keep a pointer to it afterwards.
    m_container->setPainter(&painter);
    const litehtml::position clip(
        static_cast<int>(std::floor(visible.origin.x)), static_cast<int>(std::floor(visible.origin.y)),
        static_cast<int>(std::ceil(visible.size.width)), static_cast<int>(std::ceil(visible.size.height)));
    // Scrolled by 120, the page is drawn at -120 and a block whose top is 300 at 180.
    const int shift = -static_cast<int>(std::lround(offsetY));
    const auto hdc = reinterpret_cast<litehtml::uint_ptr>(cr);
    m_document->draw(hdc, 0, shift, &clip);
    // The visible part in page coordinates, which is what the blocks' tops are in. Scrolled by 120
    // with rows 0 to 400 visible, blocks that end above 120 or start below 520 are skipped.
    const double from = offsetY + visible.minY(), to = offsetY + visible.maxY();
    for (const Block& block : m_blocks) {
        if (block.top + block.height < from || block.top > to) continue;
        if (block.plain)
            block.plain->draw(hdc, 0, static_cast<int>(block.top) + shift, clip);
        else
            block.document->draw(hdc, 0, static_cast<int>(block.top) + shift, &clip);
    }
    m_container->setPainter(nullptr);
}

// One string goes through the page and all the blocks, so a block sees how the text before it
// ended and adds a break only where one is lacking.
std::string PageDocument::shownText() const {
    std::string text;
    if (!m_document) return text;
    collectText(m_document->root(), text);
    for (const Block& block : m_blocks) {
        if (block.plain)
            block.plain->collectText(text);
        else
            collectText(block.document->root(), text);
    }
    return text;
}

std::string PageDocument::title() const { return m_container->caption(); }

// Takes a point in page coordinates and needs the tops set by `layout`. Outside all blocks the
// loaded document is searched.
PageDocument::Target PageDocument::targetAt(Point point) const {
    Target target;
    if (!m_document) return target;
    litehtml::element::ptr root = m_document->root();
    double top = 0;
    for (const Block& block : m_blocks) {
        // The lower edge is excluded: a point exactly where two blocks meet belongs to the lower
        // one, and a block of no height is never hit.
        if (point.y < block.top || point.y >= block.top + block.height) continue;
        if (block.plain) {
            block.plain->targetAt({std::floor(point.x), std::floor(point.y - block.top)}, target);
            return target;
        }
        root = block.document->root();
        top = block.top;
        break;
    }
    // Taken relative to the block's top, as each document counts from its own; for the loaded page
    // `top` is 0.
    const int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y - top));
    // Climbs from the deepest element at the point to the root, so the handlers are listed
    // innermost first.
    for (auto el = root->get_element_by_point(x, y, x, y); el; el = el->parent()) {
        if (const char* onclick = el->get_attr("onclick")) target.onclicks.emplace_back(onclick);
        const char* href = el->get_attr("href");
        // Only the nearest <a> with an href counts; those further out don't replace it.
        if (href != nullptr && !target.href && std::string(el->get_tagName()) == "a") target.href = href;
    }
    return target;
}

std::vector<PageDocument::Link> PageDocument::links() const {
    std::vector<Link> out;
    if (!m_document) return out;
    collectLinks(m_document->root(), 0, out);
    for (const Block& block : m_blocks) {
        if (block.plain)
            block.plain->collectLinks(block.top, out);
        else
            collectLinks(block.document->root(), block.top, out);
    }
    return out;
}

// Searches the loaded page, then the blocks from top to bottom, and gives the first match in page
// coordinates. Each is searched alone, so text that runs from one block into the next isn't found.
std::optional<Rect> PageDocument::frameOfText(std::string_view text) const {
    if (!m_document) return std::nullopt;
    if (auto frame = frameOfTextIn(m_document->root(), text)) return frame;
    for (const Block& block : m_blocks) {
        auto frame = block.plain ? block.plain->frameOfText(text) : frameOfTextIn(block.document->root(), text);
        if (frame) return frame->offsetBy(0, block.top);
    }
    return std::nullopt;
}

}  // namespace platform::ui
