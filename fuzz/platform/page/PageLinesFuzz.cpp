// A line written into a chat panel's page, any bytes: a page lays out the plain ones itself and
// must then read, measure and draw them exactly as litehtml does the same line (on a page whose
// empty style sheet keeps every written block with litehtml). Pictures of the web are left out:
// they would be fetched.
#include "platform/foundation/Log.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PagePainter.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace ui = platform::ui;

// What a page draws, in order.
class Recorder : public ui::PagePainter {
public:
    void drawText(cairo_t*, std::string_view text, const ui::Font& font, const ui::Color& color,
                  ui::Point topLeft) override {
        drawn.push_back(fmt(text, font.pointSize(),
                            color.red() + color.green() * 2 + color.blue() * 4 + color.alpha() * 8, topLeft.x,
                            topLeft.y));
    }
    void drawImage(cairo_t*, const ui::Image&, const ui::Rect& r) override {
        drawn.push_back(fmt("picture", r.size.width, r.size.height, r.origin.x, r.origin.y));
    }
    static std::string fmt(std::string_view what, double a, double b, double c, double d) {
        return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(d);
    }
    std::vector<std::string> drawn;
};

const char* kPage = "<script>function Onwrite(message){ document.write(message);}</script>";

struct Written {
    ui::PageDocument page;
    Recorder recorder;
    std::vector<ui::PageDocument::Link> links;
};

void write(Written& w, const std::string& head, const std::string& line, double width) {
    w.page.load(head + kPage, "");
    w.page.append("<span>甲</span><br>");
    w.page.append(line);
    w.page.layout({width, 400});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    w.page.draw(cr, w.recorder, 0, ui::Rect(0, 0, width, w.page.height()));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    w.links = w.page.links();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::LogCapture quiet;
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find("://") != std::string::npos || line.find('\0') != std::string::npos) return 0;
    for (const double width : {320.0, 61.0}) {
        Written plain, litehtml;
        write(plain, "", line, width);
        write(litehtml, "<style></style>", line, width);
        if (litehtml.page.plainBlocks() != 0) std::abort();
        if (plain.page.plainBlocks() == 0) std::abort();  // the first line is plain
        if (plain.page.height() != litehtml.page.height()) std::abort();
        if (plain.page.shownText() != litehtml.page.shownText()) std::abort();
        if (plain.recorder.drawn != litehtml.recorder.drawn) std::abort();
        if (plain.links.size() != litehtml.links.size()) std::abort();
        for (size_t i = 0; i < plain.links.size(); ++i) {
            if (plain.links[i].onclick != litehtml.links[i].onclick || plain.links[i].frame != litehtml.links[i].frame)
                std::abort();
            // A tap at the link's middle and on its edges reaches what it reaches with litehtml.
            const ui::Rect& f = plain.links[i].frame;
            for (const ui::Point p : {f.center(), ui::Point{f.minX(), f.midY()}, ui::Point{f.maxX(), f.midY()},
                                      ui::Point{f.midX(), f.maxY()}, ui::Point{f.maxX(), f.maxY()}}) {
                const auto a = plain.page.targetAt(p), b = litehtml.page.targetAt(p);
                if (a.onclicks != b.onclicks || a.href != b.href) std::abort();
            }
        }
    }
    quiet.clear();
    return 0;
}
