// The world-props overlay on llvmpipe at 640 × 1136 pixels: one frame with the spacecraft
// playing, drawn and presented, with and without reading it back into the frame sink; and the
// CPU the overlay uses while idle (paused director, hidden overlay), per second of the clock;
// and the main thread's time for the first prop after the room prepared the overlay: the
// request, the play a second later and its first frame.

#include "engine/GXDirector.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/platform/GXGL.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"
#include "worldprops/BKAppDelegate.h"
#include "worldprops/BKWorldPropsManage.h"
#include "worldprops/GXSurfaceView.h"

#include "support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<BKAppDelegate> g_app;

struct Overlay {
    platform::ScopedManualClock clock;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<gx::GXSurfaceView> gl;

    explicit Overlay(bool prepared = false) {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        ::setenv("LP_NUM_THREADS", "0", 0);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        const fs::path root = fs::temp_directory_path() / "corvina-overlay-bench";
        studiofixtures::writeWorldProps(root);
        ::setenv("CORVINA_BUNDLE", root.c_str(), 1);
        gx::GXFileUtils::purgeFileUtils();
        if (!g_app) g_app.emplace();
        window = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        if (prepared) {
            // The engine starts off the main thread, which takes it over once it is there.
            BKWorldPropsManage::prepareWorldProps();
            platform::RunLoop::main().runUntil([] { return BKWorldPropsManage::overlayView() != nullptr; },
                                               std::chrono::seconds(60));
            findGlView();
            return;
        }
        BKWorldPropsManage::worldPropsAnimationShow(0);
        findGlView();
        platform::RunLoop::main().advance(std::chrono::milliseconds(1050));
    }
    void findGlView() {
        if (auto overlay = BKWorldPropsManage::overlayView(); overlay != nullptr && !overlay->subviews().empty()) {
            gl = std::dynamic_pointer_cast<gx::GXSurfaceView>(overlay->subviews().front());
        }
    }
    ~Overlay() {
        gl.reset();
        gx::GXDirectorCaller::destroy();
        gx::GXDirector::sharedDirector()->purgeDirector();
        if (gx::GXEGLSurface* surface = gx::GXEGLSurface::current()) surface->removeFromSuperview();
        window.reset();
        platform::ui::Application::sharedApplication().reset();
    }
};

void BM_OverlayFrame(benchmark::State& state) {
    Overlay overlay;
    if (overlay.gl == nullptr || !BKAppDelegate::isWorldPropsAnimationPlaying()) {
        state.SkipWithError("the overlay did not start");
        return;
    }
    const bool readBack = state.range(0) != 0;
    unsigned long frames = 0;
    if (readBack) overlay.gl->setFrameCallback([&](const gx::GXSurfaceView::Frame&) { ++frames; });
    // The clock stands still: the prop stays on its pose and keeps playing.
    for (auto _ : state) gx::GXDirectorCaller::sharedDirectorCaller()->step();
    state.counters["read_back_frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_OverlayFrame)->Arg(0)->Arg(1)->ArgName("read_back")->Unit(benchmark::kMillisecond);

// The anchor: the same frame without a sink, then a bare glReadPixels of the whole surface
// into a buffer kept across frames.
void BM_OverlayFrameBareReadPixels(benchmark::State& state) {
    Overlay overlay;
    gx::GXEGLSurface* surface = overlay.gl != nullptr ? overlay.gl->surface() : nullptr;
    if (surface == nullptr || !BKAppDelegate::isWorldPropsAnimationPlaying()) {
        state.SkipWithError("the overlay did not start");
        return;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(surface->pixelWidth()) *
                                      static_cast<size_t>(surface->pixelHeight()) * 4);
    for (auto _ : state) {
        gx::GXDirectorCaller::sharedDirectorCaller()->step();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, surface->pixelWidth(), surface->pixelHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_OverlayFrameBareReadPixels)->Unit(benchmark::kMillisecond);
const bool kReadBackRatio = benchsupport::ratio("BM_OverlayFrame/read_back:1", "BM_OverlayFrameBareReadPixels");

void BM_IdleSecond(benchmark::State& state) {
    Overlay overlay;
    platform::RunLoop::main().advance(std::chrono::seconds(3));
    if (BKAppDelegate::isWorldPropsAnimationPlaying() || !gx::GXDirector::sharedDirector()->isPaused()) {
        state.SkipWithError("the overlay did not go idle");
        return;
    }
    for (auto _ : state) platform::RunLoop::main().advance(std::chrono::seconds(1));
}
BENCHMARK(BM_IdleSecond)->Unit(benchmark::kMillisecond);

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration a fresh prepared overlay; timed: the phase of the first prop the argument
// names (0 the request, 1 the play a second later, 2 its first frame).
void BM_FirstPropAfterPreparing(benchmark::State& state) {
    const int phase = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Overlay overlay(true);
        if (overlay.gl == nullptr) {
            state.SkipWithError("the overlay did not start");
            return;
        }
        const double request = secondsOf([] { BKWorldPropsManage::worldPropsAnimationShow(0); });
        // The play is due one second later, the first frame one refresh after it.
        const double play = secondsOf([] { platform::RunLoop::main().advance(std::chrono::seconds(1)); });
        const double frame = secondsOf([] { platform::RunLoop::main().advance(std::chrono::milliseconds(17)); });
        if (!BKAppDelegate::isWorldPropsAnimationPlaying()) {
            state.SkipWithError("the prop did not play");
            return;
        }
        state.SetIterationTime(phase == 0 ? request : phase == 1 ? play : frame);
    }
}
BENCHMARK(BM_FirstPropAfterPreparing)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("phase")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv); }
