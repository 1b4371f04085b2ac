#include "worldprops/BKWorldPropsManage.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXApplication.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXEngineThread.h"
#include "engine/platform/GXGL.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Screen.h"
#include "worldprops/BKAppDelegate.h"
#include "worldprops/GXSurfaceView.h"
#include "worldprops/WorldPropsScene.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

std::shared_ptr<platform::ui::View> BKWorldPropsManage::overlayView() {
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    return window != nullptr ? window->viewWithTag(kWorldPropsOverlayViewTag) : nullptr;
}

void BKWorldPropsManage::cancelEngineTouches() {
    if (auto overlay = overlayView()) {
        for (const auto& subview : overlay->subviews()) {
            if (auto gl = std::dynamic_pointer_cast<gx::GXSurfaceView>(subview)) gl->cancelHeldTouches();
        }
    }
    if (gx::GXEGLView* view = gx::GXEGLView::existingOpenGLView()) view->cancelAllTouches();
}

namespace {

// The overlay (tag 110) over the window with the engine's GL view `gl` in it.
std::shared_ptr<platform::ui::View> putOverlay(platform::ui::Window& window,
                                               const std::shared_ptr<gx::GXSurfaceView>& gl) {
    auto overlay = platform::ui::View::make(window.bounds());
    overlay->setBackgroundColor(platform::ui::Color::clearColor());
    overlay->setTag(kWorldPropsOverlayViewTag);
    window.addSubview(overlay);
    gl->setBackgroundColor(platform::ui::Color::clearColor());
    overlay->addSubview(gl);
    return overlay;
}

// The overlay (tag 110) with the engine's GL view over the window, the engine running in it;
// null, with a log line, when GL cannot start.
std::shared_ptr<platform::ui::View> startOverlay(platform::ui::Window& window) {
    std::string error;
    std::shared_ptr<gx::GXSurfaceView> gl = gx::GXSurfaceView::make(window.bounds(), {}, &error);
    if (gl == nullptr) {
        platform::logf("BKWorldPropsManage: the GL view cannot start ({}); nothing shown", error);
        return nullptr;
    }
    auto overlay = putOverlay(window, gl);
    gx::GXDirector::sharedDirector()->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
    glClearColor(0.0f, 0.0f, 0.0f, 0.3f);
    gx::GXApplication::sharedApplication()->run();
    return overlay;
}

// The engine's start off the main thread (prepareWorldProps): a worker loads the GL driver,
// makes the surface and its context, starts the engine in it, loads the props and draws them
// once, so that the driver has compiled what they need, and leaves the engine paused without a
// frame loop; the main thread then takes the engine and the context back and puts the overlay up,
// hidden. Meanwhile the engine is the worker's: what the main thread would do with it waits.
struct EngineStart {
    std::thread worker;
    bool running = false;
    std::vector<int> waitingPlays;                  // prop requests made meanwhile
    std::vector<std::function<void()>> waitingUse;  // other uses of the engine made meanwhile
    uint64_t endToken = 0;
};

EngineStart& engineStart() {
    static auto* start = new EngineStart();  // the program's end may still join its worker
    return *start;
}

// On the worker: the engine started in a new surface of `width` × `height` pixels; the surface,
// its context given up, or null with the reason in `error`.
gx::GXEGLSurface* startEngineHere(int width, int height, float scale, std::string& error) {
    const gx::GXEngineThreadLoan loan;
    gx::GXEGLSurface* surface = gx::GXEGLSurface::create(width, height, &error);
    if (surface == nullptr) return nullptr;
    surface->setContentScaleFactor(scale);
    gx::GXDirector::sharedDirector()->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
    glClearColor(0.0f, 0.0f, 0.0f, 0.3f);
    gx::GXApplication::sharedApplication()->startEngine();
    // One frame puts the scene in; the props' drawing makes the driver compile what they need.
    gx::GXDirectorCaller::sharedDirectorCaller()->step();
    WorldPropsScene::loadProps();
    gx::GXDirector::sharedDirector()->pause();
    surface->releaseCurrent();
    return surface;
}

// On the main thread, once the worker has handed the engine over.
void finishEngineStart(gx::GXEGLSurface* surface, const std::string& error) {
    EngineStart& start = engineStart();
    // The worker's last step was handing this over: it ends by itself, unwaited for.
    if (start.worker.joinable()) start.worker.detach();
    start.running = false;
    platform::ProgramEnd::withdraw(start.endToken);
    start.endToken = 0;
    const std::vector<int> plays = std::move(start.waitingPlays);
    const std::vector<std::function<void()>> uses = std::move(start.waitingUse);
    start.waitingPlays.clear();
    start.waitingUse.clear();
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    if (surface == nullptr) {
        platform::logf("BKWorldPropsManage: the GL view cannot start ({}); nothing shown", error);
    } else if (!surface->makeCurrent()) {
        platform::log("BKWorldPropsManage: the GL view's context cannot be taken over; nothing shown");
    } else if (window != nullptr && window->viewWithTag(kWorldPropsOverlayViewTag) == nullptr) {
        auto gl = gx::GXSurfaceView::adopt(window->bounds(), *surface);
        putOverlay(*window, gl)->setHidden(true);
    }
    for (const auto& use : uses) use();
    for (const int type : plays) BKWorldPropsManage::worldPropsAnimationShow(type);
}

}  // namespace

bool BKWorldPropsManage::isStarting() { return engineStart().running; }

void BKWorldPropsManage::useEngine(std::function<void()> use) {
    if (!use) return;
    if (engineStart().running) {
        engineStart().waitingUse.push_back(std::move(use));
        return;
    }
    use();
}

void BKWorldPropsManage::prepareWorldProps() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    EngineStart& start = engineStart();
    if (window == nullptr || window->viewWithTag(kWorldPropsOverlayViewTag) != nullptr || start.running) return;
    const double scale = platform::ui::Screen::mainScreen().scale();
    const int width = static_cast<int>(std::lround(window->bounds().size.width * scale));
    const int height = static_cast<int>(std::lround(window->bounds().size.height * scale));
    start.running = true;
    // At the program's end before the hand-over, the worker is joined there.
    start.endToken = platform::ProgramEnd::enrol(platform::ProgramEnd::Stage::Services, [] {
        if (engineStart().worker.joinable()) engineStart().worker.join();
    });
    start.worker = std::thread([width, height, scale] {
        std::string error;
        gx::GXEGLSurface* surface = startEngineHere(width, height, static_cast<float>(scale), error);
        platform::RunLoop::main().perform([surface, error] { finishEngineStart(surface, error); });
    });
}

void BKWorldPropsManage::worldPropsAnimationShow(int type) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Checked before anything is built: nothing would ever hide a veil put up for no prop.
    if (type != WorldPropsScene::kSpacecraft && type != WorldPropsScene::kMissile) {
        platform::logf("BKWorldPropsManage: no world prop of type {}; nothing shown", type);
        return;
    }
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    if (window == nullptr) {
        platform::logf("BKWorldPropsManage: no key window for the world prop of type {}; nothing shown", type);
        return;
    }

    // A prop for an engine that starts still plays once it is there.
    if (engineStart().running) {
        engineStart().waitingPlays.push_back(type);
        return;
    }
    std::shared_ptr<platform::ui::View> found = window->viewWithTag(kWorldPropsOverlayViewTag);
    if (found == nullptr && startOverlay(*window) == nullptr) return;

    std::weak_ptr<platform::ui::View> remembered = found;
    platform::RunLoop::main().performAfter(
        std::chrono::seconds(1),
        [remembered, type] {
            if (BKAppDelegate::isWorldPropsAnimationPlaying()) return;
            if (auto view = remembered.lock()) view->setHidden(false);
            BKAppDelegate::playWorldPropsAnimation(type);
        },
        nullptr, kDelayedPlay);
}
