/*
 * Skips GL calls whose effect the file's own records say is already in place, by comparing each
 * request with the last value sent. The records are static and shared by all callers, so GL calls
 * made elsewhere for the same state leave them out of step until invalidateGLStateCache resets
 * them.
 */
#include "engine/shaders/gxGLStateCache.h"

#include "engine/GXMacros.h"
#include "engine/math/mxMatrixStack.h"

namespace gx {

namespace {

// Marks a record as unknown. Zero would not do, since it is a real request (no program, no
// texture).
constexpr GLuint kNone = static_cast<GLuint>(-1);

GLuint s_currentProgram = kNone;
GLenum s_blendSource = kNone;
GLenum s_blendDest = kNone;
GLuint s_boundTextures[kMaxActiveTexture] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                             kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
// Zero and the false flags below match a new context's defaults, so they need no unknown mark.
GLuint s_boundVertexArray = 0;
bool s_attribPosition = false;
bool s_attribColor = false;
bool s_attribTexCoords = false;

void setAttrib(bool wanted, bool& record, GLuint index) {
    if (wanted == record) return;
    if (wanted) {
        glEnableVertexAttribArray(index);
    } else {
        glDisableVertexAttribArray(index);
    }
    record = wanted;
}

}  // namespace

void useCachedProgram(GLuint program) {
    if (program != s_currentProgram) {
        s_currentProgram = program;
        glUseProgram(program);
    }
}

void deleteCachedProgram(GLuint program) {
    // GL may give a deleted name to a new program, which would then pass for the current one.
    if (program == s_currentProgram) s_currentProgram = kNone;
    glDeleteProgram(program);
}

void setCachedBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor != s_blendSource || dfactor != s_blendDest) {
        s_blendSource = sfactor;
        s_blendDest = dfactor;
        applyBlendFunc(sfactor, dfactor);
    }
}

void applyBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        // With factors one and zero the result is just the source colour, so blending can be off.
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void bindCachedTexture2D(GLuint textureId) { bindCachedTexture2DN(0, textureId); }

void bindCachedTexture2DN(GLuint textureUnit, GLuint textureId) {
    GX_ASSERT(textureUnit < static_cast<GLuint>(kMaxActiveTexture), "textureUnit is too big");
    if (s_boundTextures[textureUnit] != textureId) {
        s_boundTextures[textureUnit] = textureId;
        glActiveTexture(GL_TEXTURE0 + textureUnit);
        glBindTexture(GL_TEXTURE_2D, textureId);
    }
}

void deleteCachedTexture(GLuint textureId) {
    if (s_boundTextures[0] == textureId) s_boundTextures[0] = kNone;
    glDeleteTextures(1, &textureId);
}

void bindCachedVertexArray(GLuint vaoId) {
    if (s_boundVertexArray != vaoId) {
        s_boundVertexArray = vaoId;
        if (glBindVertexArrayOESProc != nullptr) glBindVertexArrayOESProc(vaoId);
    }
}

void enableCachedVertexAttribs(unsigned int flags) {
    // Enabled attributes belong to the bound vertex array object, and the three flags here
    // describe object 0, so that one is bound first.
    if (s_boundVertexArray != 0) {
        s_boundVertexArray = 0;
        if (glBindVertexArrayOESProc != nullptr) glBindVertexArrayOESProc(0);
    }
    setAttrib((flags & kVertexAttribFlag_Position) != 0, s_attribPosition, kVertexAttrib_Position);
    setAttrib((flags & kVertexAttribFlag_Color) != 0, s_attribColor, kVertexAttrib_Color);
    setAttrib((flags & kVertexAttribFlag_TexCoords) != 0, s_attribTexCoords, kVertexAttrib_TexCoords);
}

void invalidateGLStateCache() {
    mxGLFreeAll();
    s_attribPosition = s_attribColor = s_attribTexCoords = false;
    s_currentProgram = kNone;
    s_blendSource = s_blendDest = kNone;
    for (GLuint& texture : s_boundTextures) texture = kNone;
    s_boundVertexArray = 0;
}

void enableCachedServerState(unsigned int) {}
void markProjectionDirty() {}

}  // namespace gx
