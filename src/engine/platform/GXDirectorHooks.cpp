/*
 * Holds the callbacks the director installs and answers for it while they are empty. Each wrapper
 * looks up the shared hooks on every call, so installing or clearing one takes effect at once.
 */
#include "engine/platform/GXDirectorHooks.h"

#include "engine/platform/GXEGLView.h"

namespace gx {

GXDirectorHooks& directorHooks() {
    // Never destroyed: engine objects may still ask during static destruction.
    static auto* hooks = new GXDirectorHooks();
    return *hooks;
}

GXPoint directorConvertToGL(const GXPoint& viewPoint) {
    const GXDirectorHooks& hooks = directorHooks();
    if (hooks.convertToGL) return hooks.convertToGL(viewPoint);
    const GXEGLView* view = GXEGLView::existingOpenGLView();
    const float height = view ? view->getDesignResolutionSize().height : 0.0f;
    // With a design height of 320, a y of 20 from the top becomes 300 from the bottom. Without a
    // view the height is 0, giving -20.
    return GXPoint(viewPoint.x, height - viewPoint.y);
}

float directorContentScaleFactor() {
    const GXDirectorHooks& hooks = directorHooks();
    return hooks.contentScaleFactor ? hooks.contentScaleFactor() : 1.0f;
}

unsigned int directorTotalFrames() {
    const GXDirectorHooks& hooks = directorHooks();
    return hooks.totalFrames ? hooks.totalFrames() : 0u;
}

double directorAnimationInterval() {
    const GXDirectorHooks& hooks = directorHooks();
    return hooks.animationInterval ? hooks.animationInterval() : 1.0 / 60.0;
}

}  // namespace gx
