#pragma once
// The GL context the engine's drawing fuzz targets need: Mesa's software renderer, a small
// surface and the director's view, made once per process. No GL means nothing to fuzz.

#include "engine/GXDirector.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"

#include <cstdlib>
#include <string>

// True on the first call (the context was just made), false afterwards.
inline bool startFuzzGL() {
    static bool started = false;
    if (started) return false;
    started = true;
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    if (gx::GXEGLSurface::create(64, 64, &error) == nullptr) __builtin_trap();
    gx::GXDirector::sharedDirector()->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
    return true;
}
