#pragma once
// One run of a GUI file reader over fuzz input: the input becomes a file, `load(path)` reads
// it, a tree that builds is laid out and drawn once, and the caches it filled and the
// autoreleased widgets are dropped so inputs stay apart.

#include "FuzzFile.h"
#include "FuzzGL.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/platform/GXGL.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTextureCache.h"
#include "studio/gui/Widget.h"

#include <cstddef>
#include <cstdint>

template <typename Load>
int fuzzGuiFile(const uint8_t* data, size_t size, Load load) {
    startFuzzGL();
    {
        FuzzFile file(data, size);
        if (!file.ok()) return 0;
        if (gx::ui::Widget* root = load(file.path())) {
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
