#pragma once
// Process-wide records of the GL state the engine changes most, so that a call that would
// not change anything is not made. Main thread (the GL thread) only.

#include "engine/platform/GXGL.h"

namespace gx {

// Vertex attribute indices and the flags of enableCachedVertexAttribs.
enum {
    kVertexAttrib_Position = 0,
    kVertexAttrib_Color = 1,
    kVertexAttrib_TexCoords = 2,
};
enum {
    kVertexAttribFlag_None = 0,
    kVertexAttribFlag_Position = 1 << 0,
    kVertexAttribFlag_Color = 1 << 1,
    kVertexAttribFlag_TexCoords = 1 << 2,
    kVertexAttribFlag_PosColorTex = kVertexAttribFlag_Position | kVertexAttribFlag_Color | kVertexAttribFlag_TexCoords,
};

// Texture units the cache tracks.
constexpr int kMaxActiveTexture = 16;

void useCachedProgram(GLuint program);
void deleteCachedProgram(GLuint program);
void setCachedBlendFunc(GLenum sfactor, GLenum dfactor);
// Uncached: (GL_ONE, GL_ZERO) turns blending off, any other pair on with those factors.
void applyBlendFunc(GLenum sfactor, GLenum dfactor);
void bindCachedTexture2D(GLuint textureId);
void bindCachedTexture2DN(GLuint textureUnit, GLuint textureId);
void deleteCachedTexture(GLuint textureId);
void bindCachedVertexArray(GLuint vaoId);
void enableCachedVertexAttribs(unsigned int flags);
// Forgets every record (and frees the matrix stacks); the next call of each kind is made.
void invalidateGLStateCache();
// Kept for callers; they do nothing.
void enableCachedServerState(unsigned int flags);
void markProjectionDirty();

}  // namespace gx
