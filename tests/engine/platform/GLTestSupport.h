#pragma once
// Shared by the engine's GL tests: a headless GL surface on Mesa's software renderer and a
// fresh autorelease pool per test. A machine where GL cannot start fails the test with the
// reason; it is never skipped.

#include "engine/GXAutoreleasePool.h"
#include "engine/platform/GXEGLSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace enginetest {

class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No display needed: EGL's surfaceless platform with the software rasteriser.
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        gx::GXPoolManager::sharedPoolManager()->push();
        std::string error;
        m_surface = gx::GXEGLSurface::create(surfaceWidth(), surfaceHeight(), &error);
        ASSERT_NE(m_surface, nullptr) << "GL could not start on this machine (EGL on Mesa, no display needed): "
                                      << error;
    }
    void TearDown() override {
        gx::GXPoolManager::sharedPoolManager()->pop();
        gx::GXPoolManager::purgePoolManager();
        if (gx::GXEGLSurface* surface = gx::GXEGLSurface::current()) surface->removeFromSuperview();
    }
    virtual int surfaceWidth() const { return 64; }
    virtual int surfaceHeight() const { return 64; }
    // Drains the autorelease pool as the end of a frame does.
    static void endFrame() { gx::GXPoolManager::sharedPoolManager()->pop(); }

    gx::GXEGLSurface* m_surface = nullptr;
};

}  // namespace enginetest
