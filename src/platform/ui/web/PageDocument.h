#pragma once
// One HTML document laid out by litehtml: parsed from its text, laid out at the web view's
// width (again only when the width or the text changes), drawn through a PagePainter, and asked
// what it shows (its text, line by line), how high it is, its title and what lies under a
// point (the link and onclick handlers a tap there reaches). Main thread only.

#include "platform/ui/views/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace litehtml {
class document;
class element;
}  // namespace litehtml

namespace platform::ui {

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
    PageDocument(const PageDocument&) = delete;
    PageDocument& operator=(const PageDocument&) = delete;

    // Parses `html`; relative names resolve against `baseURL`.
    void load(const std::string& html, const std::string& baseURL);
    // Adds `html` at the end of the body (document.write after the page loaded): only the new
    // part is parsed and styled.
    void append(const std::string& html);
    // Lays the page out to fit `viewport`'s width; does nothing when it is laid out so already.
    void layout(Size viewport);
    // The laid-out height of the page, its margins included.
    double height() const;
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
    std::unique_ptr<PageContainer> m_container;
    std::shared_ptr<litehtml::document> m_document;
    double m_laidOutWidth = -1;
};

}  // namespace platform::ui
