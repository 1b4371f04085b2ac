#pragma once
// What the platform layer, the shaders and the textures ask of the director. The director
// installs these when it comes up; until then each falls back to the value noted.

#include "engine/GXGeometry.h"

#include <functional>

namespace gx {

struct GXDirectorHooks {
    // One frame of the engine; called by the display-link driver. Default: nothing.
    std::function<void()> mainLoop;
    // The GL view's design resolution changed: the director takes it as its win size,
    // re-creates its statistics labels and applies its GL defaults. Default: nothing.
    std::function<void(const GXSize& designSize)> designResolutionChanged;
    // View coordinates (origin top left, design units) to GL coordinates (origin bottom
    // left). Default: y flipped within the GL view's design height.
    std::function<GXPoint(const GXPoint& viewPoint)> convertToGL;
    // Points = pixels / this factor. Default 1.
    std::function<float()> contentScaleFactor;
    // Frames drawn so far and the frame interval in seconds, for the shaders' time values.
    // Defaults 0 and 1/60.
    std::function<unsigned int()> totalFrames;
    std::function<double()> animationInterval;
};

// The process-wide hooks (main thread only).
GXDirectorHooks& directorHooks();

// The hooks with their fallbacks applied.
GXPoint directorConvertToGL(const GXPoint& viewPoint);
float directorContentScaleFactor();
unsigned int directorTotalFrames();
double directorAnimationInterval();

}  // namespace gx
