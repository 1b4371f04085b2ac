/*
 * Answers litehtml's questions about fonts, pictures, colours and the viewport, and draws what it
 * lays out with Cairo. Fonts live in one growing list and are handed out as numbers; measuring and
 * drawing both turn such a number back into the same entry, so a line is drawn in the font it was
 * measured with. Pictures go through one map keyed by resolved address, which layout and drawing
 * share and a finished web fetch fills in later. Text and pictures need a painter set beforehand;
 * plain fills, borders and list markers need only the Cairo context.
 */
#include "platform/ui/web/PageContainer.h"

#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/web/PagePainter.h"
#include "platform/ui/web/WebView.h"

#include <cairo.h>

#include <cmath>

namespace platform::ui {

namespace {

// Where the glyphs' baseline sits below the top of a line box, as the renderer draws a line.
constexpr double kAscent = 1.08;

// litehtml's channels run from 0 to 255 and Cairo's from 0 to 1, so 255 becomes 1.0 and 51 becomes
// 0.2.
Color pageColor(const litehtml::web_color& c) {
    return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
}

// Fully transparent colours and empty boxes return before touching the context, so callers can
// pass a background or border without checking it first.
void fillPageRect(cairo_t* cr, const Rect& r, const litehtml::web_color& color) {
    if (color.alpha == 0 || r.size.width <= 0 || r.size.height <= 0) return;
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    cairo_fill(cr);
}

Rect pageRect(const litehtml::position& p) { return {double(p.x), double(p.y), double(p.width), double(p.height)}; }

// The length in bytes of the UTF-8 character starting with `lead` (a broken byte counts alone).
size_t utf8Length(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xE4 shifted right by 4 is 14, so three
    // bytes. A continuation byte such as 0x80 matches no pattern and counts as one, which keeps a
    // scan moving forward.
    return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
}

// Expects one whole character, never an empty view. The lead byte's mask shrinks with the length
// (0x1f, 0x0f, 0x07 for two, three and four bytes) and each further byte adds six bits: E4 B8 AD
// gives 4, then 0x138, then 0x4E2D.
char32_t utf8CodePoint(std::string_view c) {
    if (c.size() == 1) return static_cast<unsigned char>(c[0]);
    char32_t cp = static_cast<unsigned char>(c[0]) & (0x3f >> (c.size() - 1));
    for (size_t k = 1; k < c.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(c[k]) & 0x3f);
    return cp;
}

// A name without a slash or colon can't be a path or a full address, so `imageFor` may look it up
// by name first.
bool isBareName(const std::string& src) { return src.find_first_of("/:") == std::string::npos; }

bool isWebAddress(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

}  // namespace

// Handles are list positions plus one, which leaves 0 free to mean no font. A handle past the end,
// such as one kept after `forgetFonts`, gives null, and callers must check for it.
const PageContainer::FontEntry* PageContainer::fontAt(litehtml::uint_ptr handle) const {
    return handle >= 1 && handle <= m_fonts.size() ? &m_fonts[handle - 1] : nullptr;
}

// The face name is ignored: size, weight, slant and decoration alone decide the entry. The metrics
// are filled in before the search for an existing entry, so a caller that gets a shared handle
// still receives them.
litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t*, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    const double points = size > 0 ? size : get_default_font_size();
    FontEntry entry;
    // Bold wins over italic: a font asked for as both comes out bold and upright.
    entry.font = weight >= 600                         ? Font::boldSystemFontOfSize(points)
                 : italic == litehtml::fontStyleItalic ? Font::italicSystemFontOfSize(points)
                                                       : Font::systemFontOfSize(points);
    entry.decoration = decoration;
    if (fm != nullptr) {
        fm->height = static_cast<int>(std::lround(entry.font.lineHeight()));
        // At 16 points this is 17.28, rounded to 17. `draw_text` places the underline from the
        // same constant, so the two have to change together.
        fm->ascent = static_cast<int>(std::lround(points * kAscent));
        fm->descent = fm->height - fm->ascent;
        fm->x_height = static_cast<int>(std::lround(points / 2));
        fm->draw_spaces =
            (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
    }
    // A page's written blocks are documents of their own, each asking for the page's fonts
    // again: they share the handles.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].decoration == decoration && m_fonts[i].font == entry.font) return i + 1;
    // Entries are only added here and never moved, so earlier handles keep their meaning. The new
    // size is the new entry's position plus one.
    m_fonts.push_back(entry);
    return m_fonts.size();
}

void PageContainer::delete_font(litehtml::uint_ptr) {
    // Handles stay valid for the page's life: the page keeps few fonts.
}

// litehtml lays out in whole pixels, so the width is rounded. An unknown handle measures 0, in
// step with `draw_text`, which draws nothing for it.
int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
    const FontEntry* entry = fontAt(font);
    return entry == nullptr ? 0 : static_cast<int>(std::lround(TextMetrics::widthOf(text, entry->font)));
}

// `pos` is the top left of the text's box, not its baseline.
void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                              litehtml::web_color color, const litehtml::position& pos) {
    const FontEntry* entry = fontAt(font);
    if (entry == nullptr || m_painter == nullptr) return;
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    m_painter->drawText(cr, text, entry->font, pageColor(color), Point{double(pos.x), double(pos.y)});
    if ((entry->decoration & litehtml::font_decoration_underline) == 0) return;
    const double size = entry->font.pointSize();
    // At 24 points the baseline is 26 below the top and the line starts 2 below that, 1.5 thick.
    // The lower bounds of one pixel keep the underline visible under small text.
    const double y = pos.y + std::round(size * kAscent) + std::max(1.0, size / 12);
    fillPageRect(cr, Rect(pos.x, y, TextMetrics::widthOf(text, entry->font), std::max(1.0, size / 16)), color);
}

// 96 pixels to 72 points: 12 points make 16 pixels. `get_media_features` reports the same 96.
int PageContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }

int PageContainer::get_default_font_size() const { return 16; }

const litehtml::tchar_t* PageContainer::get_default_font_name() const { return "sans-serif"; }

// The marker is a filled disc whatever its type says, as wide as the shorter side of its box.
void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    const Rect box = pageRect(marker.pos);
    // Without a new sub-path Cairo would join the arc to a current point left by earlier drawing
    // with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, box.midX(), box.midY(), std::min(box.size.width, box.size.height) / 2, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, marker.color.red / 255.0, marker.color.green / 255.0, marker.color.blue / 255.0,
                          marker.color.alpha / 255.0);
    cairo_fill(cr);
}

// The fetch callbacks hold a bare `this`, so none may run once the container is gone.
PageContainer::~PageContainer() {
    for (const uint64_t ticket : m_fetches) WebImageCache::shared().cancel(ticket);
}

// Each address is tried once: the result is kept even when it is null, so layout and drawing can
// ask again for a missing picture without another look-up or fetch. The key is the resolved
// address, so two spellings of one address share an entry.
std::shared_ptr<Image> PageContainer::imageFor(const std::string& src, const std::string& base) {
    const std::string address = WebView::resolveURL(base.empty() ? m_baseURL : base, src);
    if (auto it = m_images.find(address); it != m_images.end()) return it->second;
    std::shared_ptr<Image> image;
    if (isBareName(src)) image = Image::imageNamed(src);
    if (!image && address.rfind("file://", 0) == 0) image = Image::imageWithContentsOfFile(address.substr(7));
    if (image && !image->hasPixels()) image.reset();
    // The entry is written before the fetch starts, since a callback that runs at once would
    // otherwise have its picture overwritten with null.
    m_images[address] = image;
    if (!image && isWebAddress(address)) fetch(address);
    // Read from the map again instead of returning `image`, because `fetch` may already have
    // filled the entry.
    return m_images[address];
}

// A picture of the web: at once when the cache has it, else when it arrives (one that fails stays
// nothing, as a browser leaves a picture it could not load).
void PageContainer::fetch(const std::string& address) {
    // Tells a callback run inside `load` from a later one. In the first case the caller of
    // `imageFor` gets the picture directly, and a notice would ask for a new layout in the middle
    // of the current one. It is shared because the callback can outlive this call.
    auto later = std::make_shared<bool>(false);
    const uint64_t ticket = WebImageCache::shared().load(
        address, [this, address, later](const std::shared_ptr<Image>& image, const std::string&) {
            if (!image || !image->hasPixels()) return;
            // Replaces the null left by `imageFor`, so the next layout finds the real size.
            m_images[address] = image;
            if (*later && m_onPictureArrived) m_onPictureArrived();
        });
    *later = true;
    if (ticket != 0) m_fetches.push_back(ticket);
}

// Only warms the map and starts a web fetch early; the picture itself is taken from the map later.
void PageContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    imageFor(src, baseurl != nullptr ? baseurl : "");
}

// A picture that is missing or still on its way measures 0 by 0. The notice sent on its arrival is
// what gets the lines around it laid out again.
void PageContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
    const auto image = imageFor(src, baseurl != nullptr ? baseurl : "");
    sz.width = image ? static_cast<int>(std::lround(image->size().width)) : 0;
    sz.height = image ? static_cast<int>(std::lround(image->size().height)) : 0;
}

// The colour fills the clip box; the picture is then drawn once over it, from the origin box's
// corner at the size litehtml worked out, without tiling.
void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    fillPageRect(cr, pageRect(bg.clip_box), bg.color);
    if (bg.image.empty() || m_painter == nullptr) return;
    const Rect place(bg.origin_box.x, bg.origin_box.y, bg.image_size.width, bg.image_size.height);
    if (place.size.width <= 0 || place.size.height <= 0) return;
    const auto image = imageFor(bg.image, bg.baseurl);
    // A name that does not resolve draws as the renderer's crossed box.
    m_painter->drawImage(cr, image ? *image : *Image::make(bg.image, place.size), place);
}

// Each shown side is a solid strip inside the box, whatever its line style. Top and bottom span
// the full width and the sides the full height, so the corners overlap and the left and right
// colours, painted last, win there.
void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& pos, bool) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    const auto shown = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    const double x = pos.x, y = pos.y, w = pos.width, h = pos.height;
    if (shown(borders.top)) fillPageRect(cr, Rect(x, y, w, borders.top.width), borders.top.color);
    if (shown(borders.bottom))
        fillPageRect(cr, Rect(x, y + h - borders.bottom.width, w, borders.bottom.width), borders.bottom.color);
    if (shown(borders.left)) fillPageRect(cr, Rect(x, y, borders.left.width, h), borders.left.color);
    if (shown(borders.right))
        fillPageRect(cr, Rect(x + w - borders.right.width, y, borders.right.width, h), borders.right.color);
}

void PageContainer::set_caption(const litehtml::tchar_t* caption) { m_caption = caption != nullptr ? caption : ""; }

// Resolved against the current base, so a relative address in the page builds on the one it was
// loaded with. A null or empty address leaves the base alone.
void PageContainer::set_base_url(const litehtml::tchar_t* base_url) {
    if (base_url != nullptr && *base_url != 0) m_baseURL = WebView::resolveURL(m_baseURL, base_url);
}

void PageContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void PageContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {
    // Taps are found by the web view itself (it runs onclick handlers before following links).
}

void PageContainer::set_cursor(const litehtml::tchar_t*) {}

// Only ASCII letters change. Bytes from 0x80 up belong to longer UTF-8 characters and would be
// broken by a per-byte change of case.
void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (tt == litehtml::text_transform_uppercase && u < 0x80) c = static_cast<char>(std::toupper(u));
        if (tt == litehtml::text_transform_lowercase && u < 0x80) c = static_cast<char>(std::tolower(u));
    }
}

void PageContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) {
    // The program's own pages carry their styles inline.
}

void PageContainer::set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) {}

void PageContainer::del_clip() {}

void PageContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, static_cast<int>(m_viewport.width), static_cast<int>(m_viewport.height));
}

// Null leaves litehtml to make its own element for every tag.
std::shared_ptr<litehtml::element> PageContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                                 const std::shared_ptr<litehtml::document>&) {
    return nullptr;
}

void PageContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = static_cast<int>(m_viewport.width);
    media.height = media.device_height = static_cast<int>(m_viewport.height);
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "zh";
    culture = "CN";
}

// Feeds the text to litehtml in order, as words and blanks: "ab 中文" gives the word "ab", a blank,
// then "中" and "文" as a word each. Each blank is reported by itself, so a run of three makes three
// calls.
void PageContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
    const std::string_view all(text);
    std::string word;
    const auto flush = [&] {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
    };
    for (size_t i = 0; i < all.size();) {
        // The length is cut to what is left, so a character broken off at the end of the text
        // can't be read past it.
        const size_t length = std::min(utf8Length(static_cast<unsigned char>(all[i])), all.size() - i);
        const std::string character(all.substr(i, length));
        i += length;
        if (character == " " || character == "\t" || character == "\n" || character == "\r" || character == "\f") {
            flush();
            on_space(character.c_str());
        } else if (TextMetrics::isWide(utf8CodePoint(character))) {
            // A Chinese line may break before any of its characters.
            flush();
            on_word(character.c_str());
        } else {
            word += character;
        }
    }
    // The last word has no blank after it to send it off.
    flush();
}

}  // namespace platform::ui
