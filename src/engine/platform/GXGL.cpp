/*
 * Fills the table of OES function pointers through EGL and wraps integer queries so that a refused
 * one yields 0. The query wrapper relies on drainGLErrors() to separate its own error from earlier
 * ones.
 */
#include "engine/platform/GXGL.h"

#include <EGL/egl.h>

namespace gx {

PFNGLBINDVERTEXARRAYOESPROC glBindVertexArrayOESProc = nullptr;
PFNGLGENVERTEXARRAYSOESPROC glGenVertexArraysOESProc = nullptr;
PFNGLDELETEVERTEXARRAYSOESPROC glDeleteVertexArraysOESProc = nullptr;
PFNGLMAPBUFFEROESPROC glMapBufferOESProc = nullptr;
PFNGLUNMAPBUFFEROESPROC glUnmapBufferOESProc = nullptr;

bool loadGLExtensions() {
    glBindVertexArrayOESProc = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    glGenVertexArraysOESProc = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
    glDeleteVertexArraysOESProc =
        reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
    glMapBufferOESProc = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(eglGetProcAddress("glMapBufferOES"));
    glUnmapBufferOESProc = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(eglGetProcAddress("glUnmapBufferOES"));
    // The result is all or nothing, but pointers that were found stay set even when this returns
    // false.
    return glBindVertexArrayOESProc && glGenVertexArraysOESProc && glDeleteVertexArraysOESProc && glMapBufferOESProc &&
           glUnmapBufferOESProc;
}

void drainGLErrors() {
    // A lost context can report errors forever; the queue holds at most one per error kind.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

int guardedGetInteger(GLenum name) {
    // Errors left by earlier calls are cleared first; otherwise the check below would blame this
    // query for them and discard a valid value.
    drainGLErrors();
    GLint value = 0;
    glGetIntegerv(name, &value);
    if (glGetError() != GL_NO_ERROR) {
        drainGLErrors();
        return 0;
    }
    return value;
}

}  // namespace gx
