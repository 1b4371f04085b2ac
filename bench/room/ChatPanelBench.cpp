// The room's public chat panel writing its lines.
//
// BM_LinesThroughThePublicPanel: lines per second through the panel into its page: each line
// is posted, taken on the main loop and written with Onwrite; every 101st line rebuilds the
// page, which loads again and writes the line that caused it.
//
// BM_PublicPanelLine/N: one line posted to the panel and written into a page that already
// holds N lines (goal ≤ 0.1 ms, flat in N): the panel lays out only the block it adds, and a
// plain chat line without building a litehtml document for it. Its anchors: BM_AnchorLitehtmlBlock
// parses, styles and lays out the same line with litehtml as a document of its own (what a line
// cost before), and BM_AnchorCairoText draws the line's text with bare Cairo.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/web/PageContainer.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PageScript.h"
#include "platform/ui/web/WebView.h"
#include "room/panels/PublicChatView.h"
#include "support/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <litehtml/litehtml.h>

#include <string>

namespace {

namespace ui = platform::ui;

const std::string kLine =
    "<SPAN STYLE=\" line-height:20px;word-wrap:break-word\"><span onClick=\"touchAt('2002')\"><font "
    "style=\"color:#4f6b8f;font-size:12px;\">张三</font></span> <FONT "
    "style=\"color:#bdc2ca;font-size:12px;\">对</FONT> "
    "所有人 <FONT style=\"color:#bdc2ca;font-size:12px;\">说:</FONT><br><font style=\"color:#333333;font-size:15px;\">"
    "晚上好，大家好 \"引号\" <IMG SRC='f01.png'/></font></SPAN><BR>";

// Lines written into a page before it starts again, so that a case stays near its length.
constexpr int kLinesPerPage = 10;

void drain() {
    while (platform::RunLoop::main().runOnce()) {
    }
}

void BM_LinesThroughThePublicPanel(benchmark::State& state) {
    auto panel = PublicChatView::make();
    panel->setPanelFrame(platform::ui::Rect{0, 268, 320, 300});
    drain();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto _ : state) {
        center.post("PublicMessage", kLine);
        drain();
    }
    benchmark::DoNotOptimize(panel->publicWeb()->documentHTML().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinesThroughThePublicPanel);

// A public panel whose loaded page holds `lines` lines (written into its page directly, so
// that the panel's own count stays far from its rebuild).
std::shared_ptr<PublicChatView> panelWithLines(int lines) {
    auto panel = PublicChatView::make();
    panel->setPanelFrame(platform::ui::Rect{0, 268, 320, 300});
    drain();
    const std::string script = "Onwrite(\"" + ui::PageScript::escapeString(kLine) + "\")";
    for (int i = 0; i < lines; ++i) panel->publicWeb()->stringByEvaluatingJavaScriptFromString(script);
    panel->publicWeb()->clearEvaluatedScripts();
    return panel;
}

void BM_PublicPanelLine(benchmark::State& state) {
    const int before = static_cast<int>(state.range(0));
    auto panel = panelWithLines(before);
    auto& center = platform::NotificationCenter::defaultCenter();
    int written = 0;
    for (auto _ : state) {
        center.post("PublicMessage", kLine);
        drain();
        benchmark::DoNotOptimize(panel->publicWeb()->scrollView()->contentSize().height);
        if (++written == kLinesPerPage) {
            state.PauseTiming();
            panel.reset();
            drain();
            panel = panelWithLines(before);
            written = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublicPanelLine)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_AnchorLitehtmlBlock(benchmark::State& state) {
    ui::PageContainer container;
    container.setViewport({320, 300});
    for (auto _ : state) {
        auto document = litehtml::document::createFromUTF8(kLine.c_str(), &container, &ui::PageDocument::context());
        document->render(320);
        benchmark::DoNotOptimize(document->height());
        container.forgetFonts();
    }
}
BENCHMARK(BM_AnchorLitehtmlBlock)->Unit(benchmark::kMicrosecond);

void BM_AnchorCairoText(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    for (auto _ : state) {
        cairo_set_font_size(cr, 12);
        cairo_set_source_rgb(cr, 0.31, 0.42, 0.56);
        cairo_move_to(cr, 8, 16);
        cairo_show_text(cr, "张三 对 所有人 说:");
        cairo_set_font_size(cr, 15);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_move_to(cr, 8, 36);
        cairo_show_text(cr, "晚上好，大家好 \"引号\"");
    }
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_AnchorCairoText)->Unit(benchmark::kMicrosecond);

const bool kRatios = benchsupport::ratio("BM_PublicPanelLine/100", "BM_AnchorLitehtmlBlock") &&
                     benchsupport::ratio("BM_PublicPanelLine/100", "BM_AnchorCairoText");

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv); }
