#pragma once
// Shared by the engine's GL tests: a headless GL surface on Mesa's software renderer and a
// fresh autorelease pool per test. A machine where GL cannot start fails the test with the
// reason; it is never skipped.

#include "engine/GXAutoreleasePool.h"
#include "engine/platform/GXEGLSurface.h"
#include "support/GLBootstrap.h"

#include <gtest/gtest.h>

namespace enginetest {

class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        gx::GXPoolManager::sharedPoolManager()->push();
        testsupport::startHeadlessGL(surfaceWidth(), surfaceHeight(), &m_surface);
    }
    void TearDown() override {
        gx::GXPoolManager::sharedPoolManager()->pop();
        gx::GXPoolManager::purgePoolManager();
        testsupport::stopHeadlessGL();
    }
    virtual int surfaceWidth() const { return 64; }
    virtual int surfaceHeight() const { return 64; }
    // Drains the autorelease pool as the end of a frame does.
    static void endFrame() { gx::GXPoolManager::sharedPoolManager()->pop(); }

    gx::GXEGLSurface* m_surface = nullptr;
};

}  // namespace enginetest
