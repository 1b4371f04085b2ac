// Stand-ins for the GL entry points the armature tests count; each forwards to the GL library.
#include "RuntimeTestSupport.h"

#include "support/NextSymbol.h"

namespace armaturetest {
GLCalls g_gl;
}

extern "C" {
GL_APICALL void GL_APIENTRY glUseProgram(GLuint program) {
    ++armaturetest::g_gl.useProgram;
    static auto f = testsupport::nextSymbol<void (*)(GLuint)>("glUseProgram");
    f(program);
}
GL_APICALL void GL_APIENTRY glBlendFunc(GLenum s, GLenum d) {
    ++armaturetest::g_gl.blendFunc;
    static auto f = testsupport::nextSymbol<void (*)(GLenum, GLenum)>("glBlendFunc");
    f(s, d);
}
GL_APICALL void GL_APIENTRY glBindTexture(GLenum target, GLuint texture) {
    ++armaturetest::g_gl.bindTexture;
    static auto f = testsupport::nextSymbol<void (*)(GLenum, GLuint)>("glBindTexture");
    f(target, texture);
}
}
