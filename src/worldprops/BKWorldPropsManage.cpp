#include "worldprops/BKWorldPropsManage.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXApplication.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Color.h"
#include "worldprops/BKAppDelegate.h"
#include "worldprops/GXSurfaceView.h"
#include "worldprops/WorldPropsScene.h"

#include <chrono>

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

// The overlay (tag 110) with the engine's GL view over the window, the engine running in it;
// null, with a log line, when GL cannot start.
std::shared_ptr<platform::ui::View> startOverlay(platform::ui::Window& window) {
    std::string error;
    auto overlay = platform::ui::View::make(window.bounds());
    std::shared_ptr<gx::GXSurfaceView> gl = gx::GXSurfaceView::make(overlay->bounds(), {}, &error);
    if (gl == nullptr) {
        platform::logf("BKWorldPropsManage: the GL view cannot start ({}); nothing shown", error);
        return nullptr;
    }
    overlay->setBackgroundColor(platform::ui::Color::clearColor());
    overlay->setTag(kWorldPropsOverlayViewTag);
    window.addSubview(overlay);
    gl->setBackgroundColor(platform::ui::Color::clearColor());
    overlay->addSubview(gl);

    gx::GXDirector::sharedDirector()->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
    glClearColor(0.0f, 0.0f, 0.0f, 0.3f);
    gx::GXApplication::sharedApplication()->run();
    return overlay;
}

}  // namespace

void BKWorldPropsManage::prepareWorldProps() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    if (window == nullptr || window->viewWithTag(kWorldPropsOverlayViewTag) != nullptr) return;
    auto overlay = startOverlay(*window);
    if (overlay == nullptr) return;
    overlay->setHidden(true);
    // One frame puts the scene in, one more draws the props; then the engine rests, paused,
    // with no frame loop, until a prop plays.
    gx::GXDirectorCaller* caller = gx::GXDirectorCaller::sharedDirectorCaller();
    caller->step();
    WorldPropsScene::loadProps();
    gx::GXDirector::sharedDirector()->pause();
    caller->stopMainLoop();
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
