#pragma once
// Shared by the widget benchmarks: a 320×480 Mesa surface under the director, with a 2D
// projection, started and stopped around each benchmark.

#include "engine/GXDirector.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/shaders/gxGLStateCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace guibench {

// False, with the benchmark skipped, when GL cannot start.
inline bool startGL(benchmark::State& state) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    if (gx::GXEGLSurface::create(320, 480, &error) == nullptr) {
        state.SkipWithError(("GL could not start: " + error).c_str());
        return false;
    }
    gx::invalidateGLStateCache();
    gx::GXDirector* director = gx::GXDirector::sharedDirector();
    director->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
    director->setProjection(gx::kGXDirectorProjection2D);
    return true;
}

inline void stopGL() {
    gx::GXDirector::sharedDirector()->purgeDirector();
    if (gx::GXEGLSurface* surface = gx::GXEGLSurface::current()) surface->removeFromSuperview();
}

}  // namespace guibench
