#pragma once
// What litehtml asks of the place a page is shown in: fonts measured by the one fixed text
// metric (so a page wraps as every other text of the screens does), a CJK character a word of
// its own (Chinese lines wrap at any character), pictures resolved from the page's base
// address (a file address: the bundle's pictures) or fetched from their web address through
// the web image cache (the page is told when one arrives, to lay itself out again), and
// drawing through a PagePainter into a Cairo context. The viewport is the web view's size.
// Main thread only.

#include "platform/ui/text/Font.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Image.h"

#include <litehtml/litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class PagePainter;

class PageContainer : public litehtml::document_container {
public:
    PageContainer() = default;
    ~PageContainer();
    PageContainer(const PageContainer&) = delete;
    PageContainer& operator=(const PageContainer&) = delete;

    // The size a page is laid out in, and the base address its relative names resolve against.
    void setViewport(Size size) { m_viewport = size; }
    void setBaseURL(std::string baseURL) { m_baseURL = std::move(baseURL); }
    const std::string& baseURL() const { return m_baseURL; }
    // Set while the page draws; nothing is drawn without one.
    void setPainter(PagePainter* painter) { m_painter = painter; }
    // Forgets the fonts of a page that is gone (a new page makes its own).
    void forgetFonts() { m_fonts.clear(); }
    // The text of the page's <title>.
    const std::string& caption() const { return m_caption; }

    // The picture `src` names, resolved against `base` (the page's base when empty); nothing
    // when it does not resolve. A web address's picture not yet fetched is nothing until it
    // arrives: `onPictureArrived` is called then (not from within this call).
    std::shared_ptr<Image> imageFor(const std::string& src, const std::string& base);
    void setOnPictureArrived(std::function<void()> onPictureArrived) {
        m_onPictureArrived = std::move(onPictureArrived);
    }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    struct FontEntry {
        Font font;
        unsigned decoration = 0;
    };
    const FontEntry* fontAt(litehtml::uint_ptr handle) const;
    void fetch(const std::string& address);

    Size m_viewport;
    std::string m_baseURL;
    std::string m_caption;
    PagePainter* m_painter = nullptr;
    std::vector<FontEntry> m_fonts;
    std::map<std::string, std::shared_ptr<Image>> m_images;  // by resolved address; null: does not resolve (yet)
    std::function<void()> m_onPictureArrived;
    std::vector<uint64_t> m_fetches;  // the web image cache's tickets (cancelled when the page goes)
};

}  // namespace platform::ui
