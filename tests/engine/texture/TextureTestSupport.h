#pragma once
// GL tests of the texture layer: each test gets a fresh context, so every process-wide GL
// record (state cache, shaders, textures, configuration) starts empty and is dropped after.

#include "engine/GXConfiguration.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/textures/GXTextureCache.h"

#include "engine/platform/GLTestSupport.h"

namespace enginetest {

class TextureGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gx::invalidateGLStateCache();
    }
    void TearDown() override {
        gx::GXTextureCache::purgeSharedTextureCache();
        gx::GXShaderCache::purgeSharedShaderCache();
        gx::GXConfiguration::purgeConfiguration();
        gx::GXFileUtils::purgeFileUtils();
        gx::invalidateGLStateCache();
        GLTest::TearDown();
    }
};

}  // namespace enginetest
