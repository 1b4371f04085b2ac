/*
 * Builds a GL program from shader text and feeds it uniform values while avoiding repeated
 * uploads. The building steps have a fixed order: initWithSources, bindAttribute, link,
 * locateBuiltinUniforms, because attribute bindings take effect at link time and uniform locations
 * exist only after it. For drawing, setUniformsForBuiltins reads the matrix stacks and the
 * director's clock and goes through the setters, which upload only when updateCachedUniform
 * reports a change. The setters write to whichever program GL has in use, so use() must come
 * before them.
 */
#include "engine/shaders/GXGLProgram.h"

#include "engine/GXMacros.h"
#include "engine/math/mxMatrixStack.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/shaders/gxGLStateCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gx {

namespace {

// Must keep the order of the kUniform enum: locateBuiltinUniforms stores the location of name i in
// slot i, so a swap here would send values to the wrong uniform.
const char* const kUniformNames[GXGLProgram::kUniform_MAX] = {
    kUniformPMatrix_s, kUniformMVMatrix_s, kUniformMVPMatrix_s, kUniformTime_s,
    kUniformSinTime_s, kUniformCosTime_s,  kUniformRandom01_s,  kUniformSampler_s};

// Declares every built-in uniform except the sampler, which the shader texts that need it declare
// themselves. A uniform that a shader leaves unused costs nothing later, as its location comes
// back as -1.
constexpr const char* kShaderHeader =
    "uniform mat4 GX_PMatrix;\n"
    "uniform mat4 GX_MVMatrix;\n"
    "uniform mat4 GX_MVPMatrix;\n"
    "uniform vec4 GX_Time;\n"
    "uniform vec4 GX_SinTime;\n"
    "uniform vec4 GX_CosTime;\n"
    "uniform vec4 GX_Random01;\n"
    "//GX INCLUDES END\n\n";

}  // namespace

GXGLProgram::~GXGLProgram() {
    // Shader names are still set here only when link was not reached, because link deletes both
    // and zeroes them.
    if (m_uVertShader != 0) glDeleteShader(m_uVertShader);
    if (m_uFragShader != 0) glDeleteShader(m_uFragShader);
    if (m_uProgram != 0) deleteCachedProgram(m_uProgram);
}

bool GXGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (source == nullptr) return false;
    // GL joins the three strings into one source. The precision line has to come first, since a
    // fragment shader has no default float precision and the header already declares float
    // matrices and vectors. A text may still set its own precision further down.
    const char* sources[] = {type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
                             kShaderHeader, source};
    *shader = glCreateShader(type);
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        char log[1024] = {};
        glGetShaderInfoLog(*shader, sizeof log - 1, nullptr, log);
        printLog("ERROR: Failed to compile shader:\n%s%s%s\n%s", sources[0], sources[1], sources[2], log);
        GX_ASSERT(false, "a built-in shader does not compile");
    }
    return status == GL_TRUE;
}

bool GXGLProgram::initWithSources(const char* vertexSource, const char* fragmentSource) {
    m_uProgram = glCreateProgram();
    m_uVertShader = m_uFragShader = 0;
    if (vertexSource != nullptr) compileShader(&m_uVertShader, GL_VERTEX_SHADER, vertexSource);
    if (fragmentSource != nullptr) compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fragmentSource);
    if (m_uVertShader != 0) glAttachShader(m_uProgram, m_uVertShader);
    if (m_uFragShader != 0) glAttachShader(m_uProgram, m_uFragShader);
    // Remembered values belong to the previous program; kept, they would suppress uploads that the
    // new one needs.
    m_uniformCache.clear();
    return true;
}

void GXGLProgram::bindAttribute(const char* attributeName, GLuint index) {
    glBindAttribLocation(m_uProgram, index, attributeName);
}

bool GXGLProgram::link() {
    glLinkProgram(m_uProgram);
    // GL keeps an attached shader alive until its program lets go of it, so deleting it here is
    // harmless to the program. Zeroing the names keeps the destructor from deleting them again.
    if (m_uVertShader != 0) glDeleteShader(m_uVertShader);
    if (m_uFragShader != 0) glDeleteShader(m_uFragShader);
    m_uVertShader = m_uFragShader = 0;
    return true;
}

bool GXGLProgram::isLinked() const {
    GLint status = 0;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

void GXGLProgram::locateBuiltinUniforms() {
    // A uniform that is absent or unused in the linked program gets -1, which the setters skip.
    for (int i = 0; i < kUniform_MAX; ++i) m_uUniforms[i] = glGetUniformLocation(m_uProgram, kUniformNames[i]);
    m_bUsesTime =
        m_uUniforms[kUniformTime] != -1 || m_uUniforms[kUniformSinTime] != -1 || m_uUniforms[kUniformCosTime] != -1;
    // The sampler upload below goes to the program in use, so this one has to be made current
    // first. The sampler then reads texture unit 0.
    use();
    setUniformInt(m_uUniforms[kUniformSampler], 0);
}

void GXGLProgram::use() { useCachedProgram(m_uProgram); }

GLint GXGLProgram::getUniformLocationForName(const char* name) const {
    return name ? glGetUniformLocation(m_uProgram, name) : -1;
}

bool GXGLProgram::updateCachedUniform(GLint location, const void* data, unsigned int bytes) {
    if (location < 0) return false;
    auto it = m_uniformCache.find(location);
    if (it == m_uniformCache.end()) {
        const auto* p = static_cast<const unsigned char*>(data);
        m_uniformCache.emplace(location, std::vector<unsigned char>(p, p + bytes));
        return true;
    }
    std::vector<unsigned char>& cached = it->second;
    // Going from one vec4 to two changes the size from 16 to 32 bytes; comparing 32 bytes would
    // read past the stored 16.
    if (cached.size() != bytes) {
        cached.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + bytes);
        return true;
    }
    if (std::memcmp(cached.data(), data, bytes) == 0) return false;
    std::memcpy(cached.data(), data, bytes);
    return true;
}

void GXGLProgram::setUniformInt(GLint location, int value) {
    if (updateCachedUniform(location, &value, sizeof value)) glUniform1i(location, value);
}

void GXGLProgram::setUniformFloat(GLint location, float value) {
    if (updateCachedUniform(location, &value, sizeof value)) glUniform1f(location, value);
}

void GXGLProgram::setUniformFloat4(GLint location, float f1, float f2, float f3, float f4) {
    const float values[4] = {f1, f2, f3, f4};
    if (updateCachedUniform(location, values, sizeof values)) glUniform4f(location, f1, f2, f3, f4);
}

void GXGLProgram::setUniformFloat4v(GLint location, const float* floats, unsigned int count) {
    if (updateCachedUniform(location, floats, sizeof(float) * 4 * count)) {
        glUniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GXGLProgram::setUniformMatrix4v(GLint location, const float* matrices, unsigned int count) {
    if (updateCachedUniform(location, matrices, sizeof(float) * 16 * count)) {
        glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

void GXGLProgram::setUniformsForBuiltins() {
    mxMat4 projection;
    mxMat4 modelView;
    mxMat4 mvp;
    mxGLGetMatrix(MX_GL_PROJECTION, &projection);
    mxGLGetMatrix(MX_GL_MODELVIEW, &modelView);
    // Projection stands on the left, so a vertex multiplied by the product is moved by the
    // model-view matrix first.
    mxMat4Multiply(&mvp, &projection, &modelView);
    setUniformMatrix4v(m_uUniforms[kUniformPMatrix], projection.mat, 1);
    setUniformMatrix4v(m_uUniforms[kUniformMVMatrix], modelView.mat, 1);
    setUniformMatrix4v(m_uUniforms[kUniformMVPMatrix], mvp.mat, 1);
    if (m_bUsesTime) {
        // Time is frames drawn times the frame interval, multiplied in double before narrowing. At
        // 1/60 second, 600 frames give 10, and GX_Time becomes (1, 10, 20, 40).
        const float time = static_cast<float>(static_cast<double>(directorTotalFrames()) * directorAnimationInterval());
        setUniformFloat4(m_uUniforms[kUniformTime], time / 10.0f, time, time * 2, time * 4);
        setUniformFloat4(m_uUniforms[kUniformSinTime], time / 8.0f, time / 4.0f, time / 2.0f, std::sin(time));
        setUniformFloat4(m_uUniforms[kUniformCosTime], time / 8.0f, time / 4.0f, time / 2.0f, std::cos(time));
    }
    if (m_uUniforms[kUniformRandom01] != -1) {
        // This is 2 to the power -31. Where RAND_MAX is 2147483647, the results run from 0 to 1
        // inclusive, as that largest value rounds up to 2147483648 when made a float.
        const float scale = 1.0f / 2147483648.0f;
        setUniformFloat4(m_uUniforms[kUniformRandom01], static_cast<float>(std::rand()) * scale,
                         static_cast<float>(std::rand()) * scale, static_cast<float>(std::rand()) * scale,
                         static_cast<float>(std::rand()) * scale);
    }
}

}  // namespace gx
