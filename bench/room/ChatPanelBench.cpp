// Lines per second through the room's public chat panel into its page (the web view's page
// model): each line is posted, taken on the main loop and written with Onwrite; every 101st
// line rebuilds the page, which loads again and writes the line that caused it.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Geometry.h"
#include "room/PublicChatView.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kLine =
    "<SPAN STYLE=\" line-height:20px;word-wrap:break-word\"><span onClick=\"touchAt('2002')\"><font "
    "style=\"color:#4f6b8f;font-size:12px;\">张三</font></span> <FONT "
    "style=\"color:#bdc2ca;font-size:12px;\">对</FONT> "
    "所有人 <FONT style=\"color:#bdc2ca;font-size:12px;\">说:</FONT><br><font style=\"color:#333333;font-size:15px;\">"
    "晚上好，大家好 \"引号\" <IMG SRC='f01.png'/></font></SPAN><BR>";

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

}  // namespace

BENCHMARK_MAIN();
