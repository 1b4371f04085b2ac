#pragma once
// One HTML document laid out by litehtml: parsed from its text, laid out at the web view's
// width (again only when the width or the text changes), drawn through a PagePainter, and asked
// what it shows (its text, line by line), how high it is, its title and what lies under a
// point (the link and onclick handlers a tap there reaches). Main thread only.
//
// Written blocks (document.write after the page loaded) that start on a line of their own are
// kept as blocks: each is parsed, styled and laid out on its own (with the page's style sheets
// and its body's attributes) and placed below the one before it, at the bottom of the page's
// body; the page's height is the loaded page's plus the blocks'. So a write costs what it adds,
// whatever the page already holds. A write that continues a line (the text before it does not
// end with a line break or a block) joins that text and is laid out with it. What this gives up
// against one document: vertical margins do not collapse across blocks, floats do not reach
// into the next block, and selectors never match across blocks (the program's written pages
// use none of them). On a page without style sheets and with a plain body, a block of plain
// inline HTML that ends its line (a chat line) is laid out without litehtml (InlineBlock), as
// litehtml would lay it out.

#include "platform/ui/views/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace litehtml {
class context;
class document;
class element;
}  // namespace litehtml

namespace platform::ui {

class InlineBlock;
class PageContainer;
class PagePainter;

class PageDocument {
public:
    // What a tap at a point reaches: the nearest link's address and the onclick handlers from
    // the innermost element outwards.
    struct Target {
        std::optional<std::string> href;
        std::vector<std::string> onclicks;
    };

    PageDocument();
    ~PageDocument();
    // The litehtml context every page is parsed in: the styles each page starts from.
    static litehtml::context& context();
    PageDocument(const PageDocument&) = delete;
    PageDocument& operator=(const PageDocument&) = delete;

    // Parses `html`; relative names resolve against `baseURL`.
    void load(const std::string& html, const std::string& baseURL);
    // Adds `html` at the end of the body (document.write after the page loaded): only the new
    // part is parsed, styled and laid out.
    void append(const std::string& html);
    // Lays the page out to fit `viewport`'s width; does nothing when it is laid out so already
    // (and no picture of the web arrived since).
    void layout(Size viewport);
    // Called when a picture of the web that the page shows arrived: the page is to be laid out
    // again.
    void setOnPictureArrived(std::function<void()> onPictureArrived) {
        m_onPictureArrived = std::move(onPictureArrived);
    }
    // The laid-out height of the page, its margins included.
    double height() const;
    // The written blocks laid out on their own (for tests).
    size_t writtenBlocks() const { return m_blocks.size(); }
    // Of them, the ones laid out without litehtml (for tests).
    size_t plainBlocks() const;
    // The page moved up by `offsetY`, the part within `visible` (in the drawing's coordinates).
    void draw(cairo_t* cr, PagePainter& painter, double offsetY, const Rect& visible);

    // The text the page shows: lines at its line breaks and block ends (scripts, styles and
    // the head show nothing).
    std::string shownText() const;
    std::string title() const;
    Target targetAt(Point point) const;
    // An element drawn on the page that a tap answers: an <a> with an address or an element with
    // an onclick handler (then `href` is empty), with its box in page coordinates.
    struct Link {
        std::string href;
        std::string onclick;
        Rect frame;
    };
    // The page's drawn links in document order; hidden elements and ones of no size are none.
    std::vector<Link> links() const;
    // The box of the first piece of text that holds `text` (page coordinates).
    std::optional<Rect> frameOfText(std::string_view text) const;

private:
    // A written block: its own document (or, when it is plain inline HTML, laid out without
    // one), placed `top` points down the page.
    struct Block {
        std::shared_ptr<litehtml::document> document;
        std::unique_ptr<InlineBlock> plain;
        double top = 0;
        double height = 0;
        bool laidOut = false;
    };
    Block newBlock(const std::string& html) const;

    std::unique_ptr<PageContainer> m_container;
    std::shared_ptr<litehtml::document> m_document;
    std::vector<Block> m_blocks;
    // What a written block takes from the loaded page: its style sheets and body's attributes.
    std::string m_blockHead, m_blockBodyAttributes;
    // The loaded page has no style sheet and a body of its own defaults: a plain block can be
    // laid out without litehtml.
    bool m_plainBlocks = false;
    double m_laidOutWidth = -1;
    bool m_pageLaidOut = false;
    double m_height = 0;
    std::function<void()> m_onPictureArrived;
};

}  // namespace platform::ui
