// The desktop window host at 640 × 1136 (run with a display: tests/platform/desktop/run-in-xvfb.sh gives one): a whole
// redraw of the hall (its grid of 300 rooms) and of the room screen, the look for damage when nothing changed, redraws
// per second while idle, and the time from opening the window to its first frame. The anchor is Cairo alone filling the
// same picture; each redraw reports its ratio to it. And a frame of an animating screen as the window makes it (the
// room with its host's video playing under the translucent bar and a marquee row passing over it): the main thread's
// CPU time from the change to the picture on the display, beside the same anchor.
#include "../../hall/HallBenchRooms.h"
#include "core/models/Room.h"
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/VideoView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/AnchorView.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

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

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A video picture of `width` × `height`: colour bars shifted by `phase` columns.
std::vector<uint8_t> videoPicture(int width, int height, int phase) {
    static const uint8_t kBars[][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                       {235, 16, 235},  {235, 16, 16},  {16, 16, 235}};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* bar = kBars[((x + phase) * 7 / width) % 7];
            uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            p[0] = bar[0];
            p[1] = bar[1];
            p[2] = bar[2];
        }
    return rgb;
}

// One frame of the room while its host's video plays (a new picture every frame, under the translucent navigation
// bar) and a marquee row passes over the video a point a frame: from the change to the picture on the display (the
// frame clock's tick and GTK's drawing), the main thread's CPU time.
void BM_FrameOfAnimatingRoom(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto room = AnchorView::make();
    Shown shown(room);
    if (!shown.host) return state.SkipWithError("no display (run it through run-in-xvfb.sh)");
    // The host's video in the room's video area (the paging scroll view across its top), as the player shows it.
    std::shared_ptr<ScrollView> area;
    for (const auto& view : UiTesting::findByClass("ScrollView"))
        if (auto scroll = std::static_pointer_cast<ScrollView>(view); scroll->isPagingEnabled()) area = scroll;
    if (!area) return state.SkipWithError("the room shows no video area");
    const Rect page(area->contentOffset().x, 0, area->bounds().width(), area->bounds().height());
    auto video = platform::media::VideoView::make(page);
    area->addSubview(video);
    auto marquee = Label::make(Rect(320, 150, 260, 20));
    marquee->setText("恭喜 张三 送出 豪华游艇 x1，全场沸腾！");
    marquee->setTextColor(Color::yellowColor());
    room->view()->addSubview(marquee);
    const std::vector<std::vector<uint8_t>> pictures{videoPicture(320, 240, 0), videoPicture(320, 240, 23)};
    const auto frame = [&](size_t i) {
        const auto& rgb = pictures[i % pictures.size()];
        video->setPicture(rgb.data(), rgb.size(), 320, 240, 3);
        video->drawRect();
        marquee->setFrame(Rect(320 - static_cast<double>(i % 600), 150, 260, 20));
        const uint64_t shownBefore = shown.host->framesShown();
        platform::RunLoop::main().runUntil([&] { return shown.host->framesShown() > shownBefore; },
                                           std::chrono::seconds(2));
    };
    for (size_t i = 0; i < 5; ++i) frame(i);  // the first frames draw the whole screen
    size_t i = 5;
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        frame(i++);
        const double each = threadCpuSeconds() - before;
        cpu += each;
        state.SetIterationTime(each);
    }
    state.counters["frame_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["display_scale"] = shown.host->displayScale();
    if (const char* out = std::getenv("CORVINA_BENCH_PNG")) shown.host->writePng(out);
}
BENCHMARK(BM_FrameOfAnimatingRoom)->UseManualTime()->Unit(benchmark::kMillisecond);

// The device turned to landscape and back while the host's video plays in the room (a new picture every frame): each
// frame of the turns as the window makes it, the main thread's CPU time from the change to the picture on the display
// (goal: well within 10 ms, so that no frame of the turn takes a frame's time in the demo's fuller room).
void BM_FrameOfTurningRoom(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto room = AnchorView::make();
    Shown shown(room);
    if (!shown.host) return state.SkipWithError("no display (run it through run-in-xvfb.sh)");
    const auto& area = room->avplayserView();
    if (!area) return state.SkipWithError("the room shows no video area");
    auto video = platform::media::VideoView::make(area->bounds());
    area->addSubview(video);
    const std::vector<std::vector<uint8_t>> pictures{videoPicture(320, 240, 0), videoPicture(320, 240, 23)};
    size_t i = 0;
    const auto frame = [&] {
        const auto& rgb = pictures[i++ % pictures.size()];
        video->setPicture(rgb.data(), rgb.size(), 320, 240, 3);
        video->drawRect();
        const uint64_t shownBefore = shown.host->framesShown();
        platform::RunLoop::main().runUntil([&] { return shown.host->framesShown() > shownBefore; },
                                           std::chrono::seconds(2));
    };
    auto& device = Device::currentDevice();
    const auto turn = [&](DeviceOrientation to) {
        device.setOrientation(to);
        frame();
        while (room->isInRotateAnimation()) frame();
    };
    for (size_t k = 0; k < 3; ++k) frame();
    double cpu = 0;
    size_t frames = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        const size_t first = i;
        turn(DeviceOrientation::LandscapeLeft);
        turn(DeviceOrientation::Portrait);
        const double each = threadCpuSeconds() - before;
        cpu += each;
        frames += i - first;
        state.SetIterationTime(each / static_cast<double>(i - first));
    }
    state.counters["frame_cpu_ms"] = cpu * 1000 / static_cast<double>(frames);
    state.counters["frames_per_turn"] = static_cast<double>(frames) / static_cast<double>(2 * state.iterations());
}
BENCHMARK(BM_FrameOfTurningRoom)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool kRatio = benchsupport::ratio("BM_FrameOfAnimatingRoom/manual_time", "BM_AnchorCairoFill");
const bool kTurnRatio = benchsupport::ratio("BM_FrameOfTurningRoom/manual_time", "BM_AnchorCairoFill");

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
