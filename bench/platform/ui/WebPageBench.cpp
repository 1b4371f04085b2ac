// The pages the program writes itself: one chat line written into a panel's page through its
// script and the page laid out again (goal ≤ 2 ms), and a page of 200 lines drawn at the
// screen's scale (goal ≤ 8 ms). The anchor is bare Cairo filling a screen and drawing twenty
// lines of text, the least any drawn page costs.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/web/PageScript.h"
#include "platform/ui/web/WebView.h"
#include "support/BenchRatio.h"

#include <cairo.h>

#include <string>

namespace ui = platform::ui;

namespace {

const std::string kPage =
    "<script language=\"javascript\"> function touchAt(param){ document.location=\"touch:at:\"+param; }; "
    "function Onwrite(message){ document.write(message);};</script>";

const std::string kLine =
    "<SPAN STYLE=\" line-height:20px;word-wrap:break-word\"><span onClick=\"touchAt('2002')\"><font "
    "style=\"color:#4f6b8f;font-size:12px;\">张三</font></span> <FONT "
    "style=\"color:#bdc2ca;font-size:12px;\">对</FONT> "
    "所有人 <FONT style=\"color:#bdc2ca;font-size:12px;\">说:</FONT><br><font style=\"color:#333333;font-size:15px;\">"
    "晚上好，大家好 \"引号\" <IMG SRC='systemPrompt.png' HEIGHT='24px'/></font></SPAN><BR>";

void drain() {
    while (platform::RunLoop::main().runOnce()) {
    }
}

// A panel's web view whose page holds `lines` lines.
std::shared_ptr<ui::WebView> pageWithLines(int lines) {
    auto web = ui::WebView::make(ui::Rect{0, 0, 320, 300});
    std::string html = kPage;
    for (int i = 0; i < lines; ++i) html += kLine;
    web->loadHTMLStringBaseURL(html, "");
    drain();
    return web;
}

void BM_PanelLineWrittenAndLaidOut(benchmark::State& state) {
    const int before = static_cast<int>(state.range(0));
    auto web = pageWithLines(before);
    const std::string script = "Onwrite(\"" + ui::PageScript::escapeString(kLine) + "\")";
    int written = 0;
    for (auto _ : state) {
        web->stringByEvaluatingJavaScriptFromString(script);
        benchmark::DoNotOptimize(web->scrollView()->contentSize().height);
        // The panel starts a fresh page after 101 lines; so does the benchmark.
        if (++written + before >= 101) {
            state.PauseTiming();
            web = pageWithLines(before);
            written = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PanelLineWrittenAndLaidOut)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_PageOf200LinesDrawn(benchmark::State& state) {
    auto web = pageWithLines(200);
    web->setFrame(ui::Rect{0, 0, 320, 568});
    web->layoutIfNeeded();
    web->scrollView()->setContentOffset({0, web->scrollView()->contentSize().height - 568});
    for (auto _ : state) benchmark::DoNotOptimize(ui::ViewRenderer::renderView(*web, 2));
}
BENCHMARK(BM_PageOf200LinesDrawn)->Unit(benchmark::kMicrosecond);

void BM_AnchorCairoScreenOfText(benchmark::State& state) {
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_font_size(cr, 30);
        for (int i = 0; i < 20; ++i) {
            cairo_move_to(cr, 16, 40 + 54 * i);
            cairo_show_text(cr, "晚上好，大家好，欢迎来到直播间");
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_AnchorCairoScreenOfText)->Unit(benchmark::kMicrosecond);

const bool kRatios = benchsupport::ratio("BM_PanelLineWrittenAndLaidOut/100", "BM_AnchorCairoScreenOfText") &&
                     benchsupport::ratio("BM_PageOf200LinesDrawn", "BM_AnchorCairoScreenOfText");

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv); }
