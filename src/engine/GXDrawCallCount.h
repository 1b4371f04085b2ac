#pragma once
// The number of GL draw calls made since the director last reset it. Every draw call of the
// engine adds 1; the director reads it for its statistics and sets it to 0 after each frame.

namespace gx {

extern unsigned int drawCallCount;

}  // namespace gx

#define GX_INCREMENT_GL_DRAWS(n) (::gx::drawCallCount += static_cast<unsigned int>(n))
