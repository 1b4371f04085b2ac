#pragma once
// OpenGL ES 2 for the engine, with the OES entry points that are not exported by the GL
// library and are loaded through EGL once a context exists.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace gx {

// Loaded by loadGLExtensions(); null when the driver lacks them.
extern PFNGLBINDVERTEXARRAYOESPROC glBindVertexArrayOESProc;
extern PFNGLGENVERTEXARRAYSOESPROC glGenVertexArraysOESProc;
extern PFNGLDELETEVERTEXARRAYSOESPROC glDeleteVertexArraysOESProc;
extern PFNGLMAPBUFFEROESPROC glMapBufferOESProc;
extern PFNGLUNMAPBUFFEROESPROC glUnmapBufferOESProc;

// Looks the OES functions up; true when vertex array objects and buffer mapping are both there.
bool loadGLExtensions();

// Takes every pending error off the GL error queue (a failed query leaves one behind).
void drainGLErrors();

// glGetIntegerv that a driver may refuse: on a GL error the value is 0 and the error is cleared.
int guardedGetInteger(GLenum name);

}  // namespace gx
