// The desktop window host at 640 × 1136 (run with a display: tests/platform/desktop/run-in-xvfb.sh gives one): a whole
// redraw of the hall (its grid of 300 rooms) and of the room screen, the look for damage when nothing changed, redraws
// per second while idle, and the time from opening the window to its first frame. The anchor is Cairo alone filling the
// same picture; each redraw reports its ratio to it.
#include "../../hall/HallBenchRooms.h"
#include "core/models/Room.h"
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/AnchorView.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace platform::ui;

namespace {

using Seconds = std::chrono::duration<double>;

double g_anchorSeconds = 0;

// The screen `controller` shows, in a window on the display, drawn once.
struct Shown {
    explicit Shown(const std::shared_ptr<ViewController>& controller) {
        Application::sharedApplication().reset();
        window = Window::make(Screen::mainScreen().bounds());
        window->setRootViewController(NavigationController::initWithRootViewController(controller));
        window->makeKeyAndVisible();
        host = DesktopWindow::open("corvina bench");
        if (host)
            platform::RunLoop::main().runUntil([&] { return host->framesShown() > 0 && host->isIdle(); },
                                               std::chrono::seconds(10));
    }
    ~Shown() {
        host.reset();
        window.reset();
        Application::sharedApplication().reset();
    }
    std::shared_ptr<Window> window;
    std::unique_ptr<DesktopWindow> host;
};

void redraw(benchmark::State& state, Shown& shown) {
    if (!shown.host) {
        state.SkipWithError("no display (run it through run-in-xvfb.sh)");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) shown.host->redrawAll();
    const double each =
        Seconds(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    if (g_anchorSeconds > 0) state.counters["x_anchor"] = each / g_anchorSeconds;
}

// Cairo alone: the 640 × 1136 picture filled with one colour.
void BM_AnchorCairoFill(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 1136);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    g_anchorSeconds =
        Seconds(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_AnchorCairoFill)->Unit(benchmark::kMillisecond);

void BM_RedrawHall(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto hall = HallViewControl::make();
    Shown shown(hall);
    hall->directory().roomArray() = hallbench::makeRooms(300);
    hall->directory().table()->reloadData();
    redraw(state, shown);
}
BENCHMARK(BM_RedrawHall)->Unit(benchmark::kMillisecond);

void BM_RedrawRoom(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto room = AnchorView::make();
    Shown shown(room);
    redraw(state, shown);
}
BENCHMARK(BM_RedrawRoom)->Unit(benchmark::kMillisecond);

// The look for damage when nothing changed (what a busy run loop costs per frame).
void BM_DamageLookWhenNothingChanged(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto room = AnchorView::make();
    Shown shown(room);
    if (!shown.host) return state.SkipWithError("no display (run it through run-in-xvfb.sh)");
    for (auto _ : state) benchmark::DoNotOptimize(shown.host->redrawDamage());
}
BENCHMARK(BM_DamageLookWhenNothingChanged)->Unit(benchmark::kMicrosecond);

// Redraws per second of an idle hall, over one second of the run loop; and the first frame.
void BM_IdleRedrawsAndFirstFrame(benchmark::State& state) {
    platform::LogCapture quiet(false);
    for (auto _ : state) {
        auto hall = HallViewControl::make();
        Shown shown(hall);
        if (!shown.host) return state.SkipWithError("no display (run it through run-in-xvfb.sh)");
        const uint64_t before = shown.host->redraws();
        platform::RunLoop::main().runFor(std::chrono::seconds(1));
        state.counters["idle_redraws_per_s"] = static_cast<double>(shown.host->redraws() - before);
        state.counters["first_frame_ms"] = Seconds(shown.host->firstFrameAfter()).count() * 1000;
    }
}
BENCHMARK(BM_IdleRedrawsAndFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runInPrivateDataRoot(argc, argv); }
