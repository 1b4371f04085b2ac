#pragma once
// The one way the engine's tests start GL: a headless surface from EGL on Mesa's software
// renderer, no display needed. A machine where GL cannot start fails the test with the
// reason; it is never skipped. Header only: the engine's tests link the engine already.

#include "engine/platform/GXEGLSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testsupport {

// Makes the current surface of `width` × `height` pixels into *surface (an ASSERT: on
// failure the calling test stops).
inline void startHeadlessGL(int width, int height, gx::GXEGLSurface** surface) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    *surface = gx::GXEGLSurface::create(width, height, &error);
    ASSERT_NE(*surface, nullptr) << "GL could not start on this machine (EGL on Mesa, no display needed): " << error;
}

// Ends the current surface, if any.
inline void stopHeadlessGL() {
    if (gx::GXEGLSurface* surface = gx::GXEGLSurface::current()) surface->removeFromSuperview();
}

}  // namespace testsupport
