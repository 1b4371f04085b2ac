#include "worldprops/BKWorldPropsManage.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXApplication.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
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
    if (found == nullptr) {
        std::string error;
        auto overlay = platform::ui::View::make(window->bounds());
        std::shared_ptr<gx::GXSurfaceView> gl = gx::GXSurfaceView::make(overlay->bounds(), {}, &error);
        if (gl == nullptr) {
            platform::logf("BKWorldPropsManage: the GL view cannot start ({}); nothing shown", error);
            return;
        }
        overlay->setBackgroundColor(platform::ui::Color::clearColor());
        overlay->setTag(kWorldPropsOverlayViewTag);
        window->addSubview(overlay);
        gl->setBackgroundColor(platform::ui::Color::clearColor());
        overlay->addSubview(gl);

        gx::GXDirector::sharedDirector()->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
        glClearColor(0.0f, 0.0f, 0.0f, 0.3f);
        gx::GXApplication::sharedApplication()->run();
    }

    std::weak_ptr<platform::ui::View> remembered = found;
    platform::dispatch::after(std::chrono::seconds(1), platform::dispatch::mainQueue(), [remembered, type] {
        if (BKAppDelegate::isWorldPropsAnimationPlaying()) return;
        if (auto view = remembered.lock()) view->setHidden(false);
        BKAppDelegate::playWorldPropsAnimation(type);
    });
}
