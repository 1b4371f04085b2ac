// A line written into a chat panel's page, any bytes: a page lays out the plain ones itself and
// must then read, measure and draw them exactly as litehtml does the same line (on a page whose
// empty style sheet keeps every written block with litehtml). Pictures of the web are left out:
// they would be fetched.
//
// The lines that find faults are long (a chat line of markup runs to hundreds of bytes), and
// libFuzzer by default grows its inputs slowly from the seeds' length: run by hand, the target
// takes inputs up to 4096 bytes at once (-max_len=4096 -len_control=0) unless told otherwise.
#include "platform/foundation/Log.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PagePainter.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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

// Says what differs, at which width, and stops.
[[noreturn]] void differ(const char* what, double width) {
    std::fprintf(stderr, "page_lines_fuzz: %s differs at width %g\n", what, width);
    std::abort();
}

void dumpLinks(const char* name, const std::vector<ui::PageDocument::Link>& links) {
    for (const auto& l : links)
        std::fprintf(stderr, "  %s link %s at %g,%g %gx%g\n", name, l.onclick.c_str(), l.frame.origin.x,
                     l.frame.origin.y, l.frame.size.width, l.frame.size.height);
}

}  // namespace

// libFuzzer reads its flags after this: the ones the target's runs want, where not given.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char maxLen[] = "-max_len=4096", lenControl[] = "-len_control=0";
    args.assign(*argv, *argv + *argc);
    const auto given = [&](std::string_view flag) {
        for (int i = 1; i < *argc; ++i)
            if (std::string_view((*argv)[i]).starts_with(flag)) return true;
        return false;
    };
    if (!given("-max_len=")) args.push_back(maxLen);
    if (!given("-len_control=")) args.push_back(lenControl);
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::LogCapture quiet;
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find("://") != std::string::npos || line.find('\0') != std::string::npos) return 0;
    for (const double width : {320.0, 61.0}) {
        Written plain, litehtml;
        write(plain, "", line, width);
        write(litehtml, "<style></style>", line, width);
        if (litehtml.page.plainBlocks() != 0) differ("litehtml's page took a block itself", width);
        if (plain.page.plainBlocks() == 0) differ("no plain block", width);  // the first line is plain
        if (plain.page.height() != litehtml.page.height()) differ("the height", width);
        if (plain.page.shownText() != litehtml.page.shownText()) differ("the text", width);
        if (plain.recorder.drawn != litehtml.recorder.drawn) {
            for (const auto& d : plain.recorder.drawn) std::fprintf(stderr, "  plain %s\n", d.c_str());
            for (const auto& d : litehtml.recorder.drawn) std::fprintf(stderr, "  litehtml %s\n", d.c_str());
            differ("the drawing", width);
        }
        if (plain.links.size() != litehtml.links.size()) {
            dumpLinks("plain", plain.links);
            dumpLinks("litehtml", litehtml.links);
            differ("the number of links", width);
        }
        for (size_t i = 0; i < plain.links.size(); ++i) {
            if (plain.links[i].onclick != litehtml.links[i].onclick ||
                plain.links[i].frame != litehtml.links[i].frame) {
                dumpLinks("plain", plain.links);
                dumpLinks("litehtml", litehtml.links);
                differ("a link", width);
            }
            // A tap at the link's middle and on its edges reaches what it reaches with litehtml.
            const ui::Rect& f = plain.links[i].frame;
            for (const ui::Point p : {f.center(), ui::Point{f.minX(), f.midY()}, ui::Point{f.maxX(), f.midY()},
                                      ui::Point{f.midX(), f.maxY()}, ui::Point{f.maxX(), f.maxY()}}) {
                const auto a = plain.page.targetAt(p), b = litehtml.page.targetAt(p);
                if (a.onclicks != b.onclicks || a.href != b.href) {
                    std::fprintf(stderr, "  tap at %g,%g\n", p.x, p.y);
                    differ("a tap", width);
                }
            }
        }
    }
    quiet.clear();
    return 0;
}
