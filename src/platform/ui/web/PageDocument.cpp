#include "platform/ui/web/PageDocument.h"

#include "platform/ui/web/PageContainer.h"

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

litehtml::context& sharedContext() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(kMasterStyles);
        return c;
    }();
    return *context;
}

bool isBlock(litehtml::style_display display) {
    switch (display) {
        case litehtml::display_block:
        case litehtml::display_list_item:
        case litehtml::display_table:
        case litehtml::display_table_row: return true;
        default: return false;
    }
}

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
    if (el->get_children_count() == 0) return el;
    return firstLeaf(el->get_child(0));
}

template <typename Predicate>
litehtml::element::ptr childWhere(const litehtml::element::ptr& el, Predicate predicate) {
    for (size_t i = 0; i < el->get_children_count(); ++i)
        if (auto child = el->get_child(static_cast<int>(i)); predicate(child)) return child;
    return nullptr;
}

Rect placementRect(const litehtml::position& p) {
    return {double(p.x), double(p.y), double(p.width), double(p.height)};
}

}  // namespace

PageDocument::PageDocument() : m_container(std::make_unique<PageContainer>()) {}

PageDocument::~PageDocument() = default;

void PageDocument::load(const std::string& html, const std::string& baseURL) {
    m_container->setBaseURL(baseURL);
    m_document.reset();
    m_container->forgetFonts();
    m_container->set_caption("");
    m_document = litehtml::document::createFromUTF8(html.c_str(), m_container.get(), &sharedContext());
    m_laidOutWidth = -1;
}

void PageDocument::append(const std::string& html) {
    const litehtml::element::ptr body =
        m_document ? childWhere(m_document->root(), [](const auto& el) { return el->is_body(); }) : nullptr;
    if (!body) {
        load(html, m_container->baseURL());
        return;
    }
    // litehtml parses the text as a whole document: its <html> comes under our body, and the
    // elements of its head and body move up into ours.
    const size_t before = body->get_children_count();
    m_document->append_children_from_utf8(*body, html.c_str());
    std::vector<litehtml::element::ptr> wrappers;
    for (size_t i = before; i < body->get_children_count(); ++i)
        wrappers.push_back(body->get_child(static_cast<int>(i)));
    for (const auto& wrapper : wrappers) {
        body->removeChild(wrapper);
        std::vector<litehtml::element::ptr> moved;
        for (size_t i = 0; i < wrapper->get_children_count(); ++i) {
            const auto part = wrapper->get_child(static_cast<int>(i));
            for (size_t k = 0; k < part->get_children_count(); ++k)
                moved.push_back(part->get_child(static_cast<int>(k)));
        }
        for (const auto& el : moved) body->appendChild(el);
    }
    m_laidOutWidth = -1;
}

void PageDocument::layout(Size viewport) {
    m_container->setViewport(viewport);
    if (!m_document || viewport.width == m_laidOutWidth) return;
    m_laidOutWidth = viewport.width;
    m_document->render(static_cast<int>(std::floor(viewport.width)));
}

double PageDocument::height() const { return m_document ? m_document->height() : 0; }

void PageDocument::draw(cairo_t* cr, PagePainter& painter, double offsetY, const Rect& visible) {
    if (!m_document) return;
    m_container->setPainter(&painter);
    const litehtml::position clip(
        static_cast<int>(std::floor(visible.origin.x)), static_cast<int>(std::floor(visible.origin.y)),
        static_cast<int>(std::ceil(visible.size.width)), static_cast<int>(std::ceil(visible.size.height)));
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, -static_cast<int>(std::lround(offsetY)), &clip);
    m_container->setPainter(nullptr);
}

std::string PageDocument::shownText() const { return m_document ? textOf(m_document->root()) : std::string(); }

std::string PageDocument::title() const { return m_container->caption(); }

PageDocument::Target PageDocument::targetAt(Point point) const {
    Target target;
    if (!m_document) return target;
    const int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y));
    for (auto el = m_document->root()->get_element_by_point(x, y, x, y); el; el = el->parent()) {
        if (const char* onclick = el->get_attr("onclick")) target.onclicks.emplace_back(onclick);
        const char* href = el->get_attr("href");
        if (href != nullptr && !target.href && std::string(el->get_tagName()) == "a") target.href = href;
    }
    return target;
}

namespace {

void collectLinks(const litehtml::element::ptr& el, std::vector<PageDocument::Link>& out) {
    if (!el->is_visible()) return;
    const char* onclick = el->get_attr("onclick");
    const char* href = std::string_view(el->get_tagName()) == "a" ? el->get_attr("href") : nullptr;
    if (onclick != nullptr || href != nullptr) {
        Rect frame = placementRect(el->get_placement());
        // An inline element's own box can be empty: its text's box is what is drawn.
        if (frame.width() <= 0 || frame.height() <= 0) frame = placementRect(firstLeaf(el)->get_placement());
        if (frame.width() > 0 && frame.height() > 0)
            out.push_back({href != nullptr ? href : "", onclick != nullptr ? onclick : "", frame});
    }
    for (size_t i = 0; i < el->get_children_count(); ++i) collectLinks(el->get_child(static_cast<int>(i)), out);
}

}  // namespace

std::vector<PageDocument::Link> PageDocument::links() const {
    std::vector<Link> out;
    if (m_document) collectLinks(m_document->root(), out);
    return out;
}

std::optional<Rect> PageDocument::frameOfText(std::string_view text) const {
    if (!m_document || textOf(m_document->root()).find(text) == std::string::npos) return std::nullopt;
    litehtml::element::ptr el = m_document->root();
    for (bool deeper = true; deeper;) {
        deeper = false;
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

}  // namespace platform::ui
