// Built-in programs, the uniform value cache and the GL state cache, with a GL wrapper
// that counts the calls the engine makes.
#include "TextureTestSupport.h"

#include "engine/platform/GXDirectorHooks.h"
#include "engine/shaders/GXGLProgram.h"

#include "support/NextSymbol.h"

#include <cmath>

namespace {

// Counts the calls that get through to GL, so whatever the engine's caches hold back does not
// show. All the uniform wrappers share one counter. A test clears everything by assigning a fresh
// `GLCalls()`.
struct GLCalls {
    int useProgram = 0;
    int blendFunc = 0;
    int bindTexture = 0;
    int uniform = 0;
} g_calls;

}  // namespace

// These take the place of the GL library's entry points for the whole test program.
extern "C" {
// Counts and then forwards, so GL's real state still changes and can be queried by the tests. The
// static pointer is looked up on the first call and kept; it has to be the hidden library
// function, since calling `glUseProgram` by name here would recurse.
GL_APICALL void GL_APIENTRY glUseProgram(GLuint program) {
    ++g_calls.useProgram;
    static auto f = testsupport::nextSymbol<void (*)(GLuint)>("glUseProgram");
    f(program);
}
GL_APICALL void GL_APIENTRY glBlendFunc(GLenum s, GLenum d) {
    ++g_calls.blendFunc;
    static auto f = testsupport::nextSymbol<void (*)(GLenum, GLenum)>("glBlendFunc");
    f(s, d);
}
GL_APICALL void GL_APIENTRY glBindTexture(GLenum target, GLuint texture) {
    ++g_calls.bindTexture;
    static auto f = testsupport::nextSymbol<void (*)(GLenum, GLuint)>("glBindTexture");
    f(target, texture);
}
// Uniform calls are counted for the four forms wrapped here; a test that uploads through another
// form would need a wrapper for it first, or its uploads would go unnoticed.
GL_APICALL void GL_APIENTRY glUniform1i(GLint location, GLint v) {
    ++g_calls.uniform;
    static auto f = testsupport::nextSymbol<void (*)(GLint, GLint)>("glUniform1i");
    f(location, v);
}
GL_APICALL void GL_APIENTRY glUniform1f(GLint location, GLfloat v) {
    ++g_calls.uniform;
    static auto f = testsupport::nextSymbol<void (*)(GLint, GLfloat)>("glUniform1f");
    f(location, v);
}
GL_APICALL void GL_APIENTRY glUniform4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
    ++g_calls.uniform;
    static auto f = testsupport::nextSymbol<void (*)(GLint, GLfloat, GLfloat, GLfloat, GLfloat)>("glUniform4f");
    f(location, a, b, c, d);
}
GL_APICALL void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    // One call counts once, however many matrices it uploads.
    ++g_calls.uniform;
    static auto f = testsupport::nextSymbol<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix4fv");
    f(location, count, transpose, value);
}
}

namespace {

using ShaderTest = enginetest::TextureGLTest;

TEST_F(ShaderTest, AllBuiltInProgramsLink) {
    gx::GXShaderCache* cache = gx::GXShaderCache::sharedShaderCache();
    const char* keys[] = {
        gx::kShader_PositionTextureColor, gx::kShader_PositionTextureColorAlphaTest, gx::kShader_PositionColor,
        gx::kShader_PositionTexture,      gx::kShader_PositionTexture_uColor,        gx::kShader_PositionTextureA8Color,
        gx::kShader_Position_uColor,      gx::kShader_PositionLengthTexureColor,     gx::kShader_ControlSwitch};
    for (const char* key : keys) {
        gx::GXGLProgram* program = cache->programForKey(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_TRUE(program->isLinked()) << key;
        // A linker may drop a uniform that the shader does not use and report -1, so this also
        // shows that each program applies the matrix.
        EXPECT_NE(program->getBuiltinLocation(gx::GXGLProgram::kUniformMVPMatrix), -1) << key;
        EXPECT_FALSE(program->usesTime()) << key;
    }
    EXPECT_EQ(cache->programForKey("ShaderNotThere"), nullptr);
    gx::GXGLProgram* position = cache->programForKey(gx::kShader_PositionTexture);
    GLint attrib = glGetAttribLocation(position->getProgram(), "a_texCoord");
    // Vertex data is fed by the engine's fixed indices, so the linked location must equal the
    // constant; otherwise texture coordinates would arrive in another attribute.
    EXPECT_EQ(attrib, gx::kVertexAttrib_TexCoords);
}

TEST_F(ShaderTest, RepeatedDrawsMakeNoRedundantCalls) {
    gx::GXGLProgram* program = gx::GXShaderCache::sharedShaderCache()->programForKey(gx::kShader_PositionTextureColor);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Sets everything one draw depends on without drawing, so that a second run asks for exactly
    // the state the first one left.
    auto draw = [&] {
        program->use();
        program->setUniformsForBuiltins();
        gx::setCachedBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gx::bindCachedTexture2D(texture);
        gx::enableCachedVertexAttribs(gx::kVertexAttribFlag_PosColorTex);
    };
    draw();
    // The first run may upload whatever it needs and fills the caches; clearing the counters here
    // leaves the second run alone to be judged.
    g_calls = GLCalls();
    draw();
    EXPECT_EQ(g_calls.useProgram, 0);
    EXPECT_EQ(g_calls.blendFunc, 0);
    EXPECT_EQ(g_calls.bindTexture, 0);
    EXPECT_EQ(g_calls.uniform, 0);

    // Deleting the texture recorded on unit 0 makes the next bind of the name happen again.
    gx::deleteCachedTexture(texture);
    gx::bindCachedTexture2D(texture);
    // The second run added nothing, so this 1 is the bind after the deletion. A stale record would
    // have skipped it and left the count at 0.
    EXPECT_EQ(g_calls.bindTexture, 1);

    gx::GXGLProgram* other = gx::GXShaderCache::sharedShaderCache()->programForKey(gx::kShader_PositionColor);
    other->use();
    program->use();
    // Switching away and back takes two real calls, because the cache remembers the current
    // program and not every program used before.
    EXPECT_EQ(g_calls.useProgram, 2);
}

TEST_F(ShaderTest, BlendOneZeroTurnsBlendingOff) {
    // One times the source plus zero times the destination is the plain source colour, so blending
    // can be switched off without changing the picture.
    gx::setCachedBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    gx::setCachedBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Reads the factors back from GL, which shows that they reached the driver and not just the
    // engine's cache.
    EXPECT_EQ(gx::guardedGetInteger(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(gx::guardedGetInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(ShaderTest, UniformCacheUploadsAChangedValueOnly) {
    gx::GXGLProgram* program = gx::GXShaderCache::sharedShaderCache()->programForKey(gx::kShader_Position_uColor);
    program->use();
    const GLint color = program->getUniformLocationForName("u_color");
    const GLint size = program->getUniformLocationForName("u_pointSize");
    ASSERT_NE(color, -1);
    g_calls = GLCalls();
    program->setUniformFloat(size, 2.0f);
    program->setUniformFloat(size, 2.0f);
    program->setUniformFloat4(color, 1, 0, 0, 1);
    program->setUniformFloat4(color, 1, 0, 0, 1);
    program->setUniformFloat4(color, 0, 1, 0, 1);
    // Location -1 stands for a uniform the program lacks; the call must be dropped before it
    // reaches GL, or the wrapper would count it.
    program->setUniformInt(-1, 3);
    // One upload for the point size and two for the colour, red and then green; the two repeats
    // and the missing location add none.
    EXPECT_EQ(g_calls.uniform, 3);
}

TEST_F(ShaderTest, TimeValuesFollowTheDirectorClock) {
    auto* program = new gx::GXGLProgram();
    // The shader uses the `GX_` names without declaring them, so the program has to supply the
    // declarations. All three time values feed `gl_PointSize` so that the linker cannot drop them
    // as unused.
    program->initWithSources(
        "attribute vec4 a_position;\nvoid main() { gl_Position = GX_MVPMatrix * a_position;\n"
        "gl_PointSize = GX_Time.x + GX_SinTime.w + GX_CosTime.y; }\n",
        "void main() { gl_FragColor = vec4(1.0); }\n");
    // An attribute binding takes effect at the next link, and uniform locations exist only after
    // it, so bind, link and locate must stay in this order.
    program->bindAttribute(gx::kAttributeNamePosition, gx::kVertexAttrib_Position);
    program->link();
    program->locateBuiltinUniforms();
    ASSERT_TRUE(program->isLinked());
    EXPECT_TRUE(program->usesTime());
    // Sixty frames of 1/60 second put the clock at exactly t = 1, which the values below are
    // worked out from.
    gx::directorHooks().totalFrames = [] { return 60u; };
    gx::directorHooks().animationInterval = [] { return 1.0 / 60.0; };
    program->use();
    program->setUniformsForBuiltins();
    // The fake clock is removed before the checks, so later tests do not inherit it whatever the
    // outcome here.
    gx::directorHooks().totalFrames = nullptr;
    gx::directorHooks().animationInterval = nullptr;
    GLfloat time[4] = {};
    GLfloat sinTime[4] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltinLocation(gx::GXGLProgram::kUniformTime), time);
    glGetUniformfv(program->getProgram(), program->getBuiltinLocation(gx::GXGLProgram::kUniformSinTime), sinTime);
    // With t = 1 the components checked are t / 10, t and 4t.
    EXPECT_FLOAT_EQ(time[0], 0.1f);
    EXPECT_FLOAT_EQ(time[1], 1.0f);
    EXPECT_FLOAT_EQ(time[3], 4.0f);
    // The first component is t / 8 itself, not its sine, which would be about 0.1247; the last is
    // the sine of t.
    EXPECT_FLOAT_EQ(sinTime[0], 0.125f);
    EXPECT_FLOAT_EQ(sinTime[3], std::sin(1.0f));
    program->release();
}

}  // namespace
