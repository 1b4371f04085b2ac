// Laying out bitmap-font labels of 1,000, 2,000 and 5,000 characters (words of letters and
// spaces) with a 300-point width and centred lines: a new label each time (sprites made),
// and a text change on a label that already has its sprites. Layout only, no drawing.

#include "engine/GXAutoreleasePool.h"
#include "engine/GXDirector.h"
#include "engine/label_nodes/GXBMFontConfiguration.h"
#include "engine/label_nodes/GXLabelBMFont.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/shaders/gxGLStateCache.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace gx;

namespace {

// Times label layout with a small font generated on the spot. Both benchmarks call setUp first,
// which starts GL, writes a white page image and a matching font description into a new temporary
// directory, and stores the description's path here. Once this string is filled, later calls to
// setUp return at once, so the surface and font are shared by all runs. The text comes from a
// fixed formula, which makes runs repeatable.
std::string g_font;

bool setUp() {
    if (!g_font.empty()) return true;
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    if (GXEGLSurface::create(320, 480, &error) == nullptr) {
        std::fprintf(stderr, "GL could not start: %s\n", error.c_str());
        return false;
    }
    // Cached GL state says nothing about a newly made context, so it is dropped before anything
    // relies on it.
    invalidateGLStateCache();
    GXDirector::sharedDirector()->setOpenGLView(GXEGLView::sharedOpenGLView());

    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/label-bench-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return false;
    const std::string page = std::string(dir) + "/page.png";
    FILE* file = std::fopen(page.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 256, 32, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of 256 opaque white RGBA pixels, 1024 bytes, is written 32 times to form the page.
    unsigned char row[256 * 4];
    for (unsigned char& byte : row) byte = 255;
    for (int y = 0; y < 32; ++y) png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);

    std::string fnt =
        "common lineHeight=12 base=10 scaleW=256 scaleH=32 pages=1 packed=0\n"
        "page id=0 file=\"page.png\"\nchars count=27\n";
    for (int c = 0; c < 27; ++c) {
        // Indexes 0 to 25 give 'a' to 'z' and 26 gives the space. Glyphs are 8 wide and start
        // every 9 pixels, so the last one spans 234 to 242 and fits the 256-pixel page.
        const int id = c < 26 ? 'a' + c : ' ';
        fnt += "char id=" + std::to_string(id) + " x=" + std::to_string(c * 9) +
               " y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n";
    }
    fnt += "kerning first=97 second=98 amount=-1\n";
    g_font = std::string(dir) + "/font.fnt";
    file = std::fopen(g_font.c_str(), "wb");
    if (file == nullptr) return false;
    std::fwrite(fnt.data(), 1, fnt.size(), file);
    std::fclose(file);
    return true;
}

std::string text(int length, int seed) {
    std::string out;
    // Every seventh character is a space, which leaves six-letter words for line breaking. Seed 0
    // starts "afkpuz j", while seed 3 starts "din ", so the seed moves the spaces as well as the
    // letters.
    for (int i = 0; i < length; ++i) out += (i + seed) % 7 == 6 ? ' ' : static_cast<char>('a' + (i * 5 + seed) % 26);
    return out;
}

void BM_NewLabelLayout(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL");
        return;
    }
    const std::string s = text(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        // The pool opened here is popped in the same iteration, so autoreleased labels do not pile
        // up and their destruction is part of the measured time.
        GXPoolManager::sharedPoolManager()->push();
        GXLabelBMFont* label = GXLabelBMFont::create(s.c_str(), g_font.c_str(), 300, kGXTextAlignmentCenter);
        benchmark::DoNotOptimize(label);
        GXPoolManager::sharedPoolManager()->pop();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NewLabelLayout)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SetStringLayout(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL");
        return;
    }
    const std::string a = text(static_cast<int>(state.range(0)), 0);
    const std::string b = text(static_cast<int>(state.range(0)), 3);
    GXLabelBMFont* label = GXLabelBMFont::create(a.c_str(), g_font.c_str(), 300, kGXTextAlignmentCenter);
    // create hands back an autoreleased label; this reference keeps it until the release after the
    // loop.
    label->retain();
    bool flip = false;
    for (auto _ : state) {
        // The label starts with text a and flip starts false, so the first call sets b and every
        // later call also brings a different text.
        label->setString((flip ? a : b).c_str());
        flip = !flip;
    }
    state.counters["sprites"] = static_cast<double>(label->getChildrenCount());
    // 12 is the lineHeight written in setUp, so a content height of 600 means 50 lines. The two
    // must change together.
    state.counters["lines"] = static_cast<double>(label->getContentSize().height / 12);
    label->release();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetStringLayout)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
