// The hall and the room (its public chat holding 30 lines) drawn as the window shows them at
// 640 × 1136 pixels, each against the anchor of a bare Cairo fill of a surface that size; and
// the whole picture set drawn from its table by the build's script. Goals (Release): each screen
// drawn within 8 ms, the picture set within 10 s.

#include "app/ProgramScreens.h"
#include "app/demo/DemoPeers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Screen.h"
#include "shell/ScreenRegistry.h"
#include "shell/tabbar/RootViewController.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

void settle() {
    auto& loop = platform::RunLoop::main();
    for (int turn = 0; turn < 25; ++turn) loop.runFor(std::chrono::milliseconds(20));
}

struct Service {
    Service() {
        std::string error;
        peers.install(error);
        registerProgramScreens();
    }
    DemoPeers peers;
};

Service& service() {
    static Service s;
    return s;
}

void bareFill() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
}

// The anchor: milliseconds of one bare fill, the mean of many.
double anchorMs() {
    static const double ms = [] {
        constexpr int kRuns = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRuns; ++i) bareFill();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRuns;
    }();
    return ms;
}

// Draws the windows for each iteration; the counter "x_fill" is the mean against the anchor.
void drawScreen(benchmark::State& state) {
    const double anchor = anchorMs();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ViewRenderer::renderScreen().get());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_fill"] = total / static_cast<double>(state.iterations()) / anchor;
}

void drawWindow(benchmark::State& state, const std::shared_ptr<ViewController>& root) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    settle();
    drawScreen(state);
    window->setHidden(true);
}

void BM_BareCairoFill(benchmark::State& state) {
    for (auto _ : state) {
        bareFill();
    }
}
BENCHMARK(BM_BareCairoFill)->Unit(benchmark::kMillisecond);

void BM_DrawTheHall(benchmark::State& state) {
    service();
    auto tabs = RootViewController::make();
    drawWindow(state, tabs);
}
BENCHMARK(BM_DrawTheHall)->Unit(benchmark::kMillisecond);

void BM_DrawTheRoomWith30ChatLines(benchmark::State& state) {
    service();
    auto room = ScreenRegistry::makeViewController("AnchorView");
    auto navigation = NavigationController::initWithRootViewController(room);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    settle();
    for (int i = 0; i < 30; ++i) {
        platform::NotificationCenter::defaultCenter().post(
            "PublicMessage",
            fmt::format("<font style=\"color:#4f6b8f\">用户{}</font> 说: 第{}句，大家好<BR>", i, i + 1));
    }
    settle();
    drawScreen(state);
    window->setHidden(true);
}
BENCHMARK(BM_DrawTheRoomWith30ChatLines)->Unit(benchmark::kMillisecond);

void BM_DrawThePictureSet(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / fmt::format("corvina-pictures-{}", ::getpid());
    const std::string command =
        fmt::format("{} {}/scripts/make-pictures.py {}/resources/pictures.tsv {} > /dev/null", CORVINA_SYSTEM_PYTHON,
                    CORVINA_SOURCE_DIR, CORVINA_SOURCE_DIR, out.string());
    for (auto _ : state) {
        fs::remove_all(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("the picture script failed");
    }
    fs::remove_all(out);
}
BENCHMARK(BM_DrawThePictureSet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
