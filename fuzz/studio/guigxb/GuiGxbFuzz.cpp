// The GUI file reader, gxb form: the input is the gxb file. A tree that builds is laid out and
// drawn once; the caches it filled and the autoreleased widgets are dropped so inputs stay
// apart.
#include "FuzzFile.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/GXDirector.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTextureCache.h"
#include "studio/gui/Widget.h"
#include "studio/reader/GUIReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void startGL() {
    static bool started = false;
    if (started) return;
    started = true;
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    if (gx::GXEGLSurface::create(64, 64, &error) == nullptr) __builtin_trap();  // no GL, nothing to fuzz
    gx::GXDirector::sharedDirector()->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startGL();
    {
        FuzzFile file(data, size);
        if (!file.ok()) return 0;
        if (gx::ui::Widget* root = gx::extension::GUIReader::sharedInstance()->loadWidgetFromBinary(file.path())) {
            root->onEnter();
            root->visit();
            root->onExit();
        }
    }
    gx::GXPoolManager::sharedPoolManager()->pop();
    gx::GXSpriteFrameCache::purgeSharedSpriteFrameCache();
    gx::GXTextureCache::purgeSharedTextureCache();
    glFinish();
    return 0;
}
