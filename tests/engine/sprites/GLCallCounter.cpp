// Stand-ins for the GL entry points the sprite tests count; each forwards to the GL library.
#include "SpriteTestSupport.h"

#include "support/NextSymbol.h"

namespace spritetest {
// Takes the place of three GL functions inside the test program: each wrapper notes the call in
// g_gl, then hands the unchanged arguments to the next definition of the same name, so drawing
// still happens and pixels can be read back.
GLCalls g_gl;
}

extern "C" {
GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++spritetest::g_gl.drawElements;
    static auto f = testsupport::nextSymbol<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    f(mode, count, type, indices);
}
GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++spritetest::g_gl.drawArrays;
    spritetest::g_gl.lastDrawArraysMode = mode;
    spritetest::g_gl.lastDrawArraysCount = count;
    static auto f = testsupport::nextSymbol<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    f(mode, first, count);
}
GL_APICALL void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // Only vertex uploads are counted; index buffer uploads pass through unnoted.
    if (target == GL_ARRAY_BUFFER) ++spritetest::g_gl.arrayBufferData;
    static auto f = testsupport::nextSymbol<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    f(target, size, data, usage);
}
}
