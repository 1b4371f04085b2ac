// The world-props overlay on llvmpipe at 640 × 1136 pixels: one frame with the spacecraft
// playing, drawn and presented, with and without reading it back into the frame sink; and the
// CPU the overlay uses while idle (paused director, hidden overlay), per second of the clock.

#include "engine/GXDirector.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXFileUtils.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "worldprops/BKAppDelegate.h"
#include "worldprops/BKWorldPropsManage.h"
#include "worldprops/GXSurfaceView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::optional<BKAppDelegate> g_app;

struct Overlay {
    platform::ScopedManualClock clock;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<gx::GXSurfaceView> gl;

    Overlay() {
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
        BKWorldPropsManage::worldPropsAnimationShow(0);
        if (auto overlay = BKWorldPropsManage::overlayView(); overlay != nullptr && !overlay->subviews().empty()) {
            gl = std::dynamic_pointer_cast<gx::GXSurfaceView>(overlay->subviews().front());
        }
        platform::RunLoop::main().advance(std::chrono::milliseconds(1050));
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

}  // namespace

BENCHMARK_MAIN();
