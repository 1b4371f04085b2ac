#pragma once
// One linked GL program with the engine's built-in uniforms. Shader texts are compiled
// behind a header declaring the built-in matrices and time values; the last value sent to
// each uniform location is kept, so an unchanged value is not uploaded again.

#include "engine/GXObject.h"
#include "engine/platform/GXGL.h"

#include <unordered_map>
#include <vector>

namespace gx {

constexpr const char* kAttributeNamePosition = "a_position";
constexpr const char* kAttributeNameColor = "a_color";
constexpr const char* kAttributeNameTexCoord = "a_texCoord";

constexpr const char* kUniformPMatrix_s = "GX_PMatrix";
constexpr const char* kUniformMVMatrix_s = "GX_MVMatrix";
constexpr const char* kUniformMVPMatrix_s = "GX_MVPMatrix";
constexpr const char* kUniformTime_s = "GX_Time";
constexpr const char* kUniformSinTime_s = "GX_SinTime";
constexpr const char* kUniformCosTime_s = "GX_CosTime";
constexpr const char* kUniformRandom01_s = "GX_Random01";
constexpr const char* kUniformSampler_s = "GX_Texture0";
constexpr const char* kUniformAlphaTestValue = "GX_alpha_value";

class GXGLProgram : public GXObject {
public:
    enum {
        kUniformPMatrix,
        kUniformMVMatrix,
        kUniformMVPMatrix,
        kUniformTime,
        kUniformSinTime,
        kUniformCosTime,
        kUniformRandom01,
        kUniformSampler,
        kUniform_MAX,
    };

    GXGLProgram() = default;
    ~GXGLProgram() override;

    // Creates the program and compiles and attaches each non-null text. A built-in text that
    // does not compile stops the program (a fault of the build, not of input).
    bool initWithSources(const char* vertexSource, const char* fragmentSource);
    void bindAttribute(const char* attributeName, GLuint index);
    // Links and deletes the shaders; true.
    bool link();
    // Whether the last link succeeded (GL's link status).
    bool isLinked() const;
    void locateBuiltinUniforms();
    void use();
    // Projection, model-view and their product from the matrix stacks; time and random
    // values when the program uses them.
    void setUniformsForBuiltins();

    // True when the bytes differ from the location's last value (which they then replace).
    bool updateCachedUniform(GLint location, const void* data, unsigned int bytes);
    void setUniformInt(GLint location, int value);
    void setUniformFloat(GLint location, float value);
    void setUniformFloat4(GLint location, float f1, float f2, float f3, float f4);
    void setUniformFloat4v(GLint location, const float* floats, unsigned int count);
    void setUniformMatrix4v(GLint location, const float* matrices, unsigned int count);

    GLint getUniformLocationForName(const char* name) const;
    GLint getBuiltinLocation(int which) const { return m_uUniforms[which]; }
    GLuint getProgram() const { return m_uProgram; }
    bool usesTime() const { return m_bUsesTime; }

private:
    bool compileShader(GLuint* shader, GLenum type, const char* source);

    GLuint m_uProgram = 0;
    GLuint m_uVertShader = 0;
    GLuint m_uFragShader = 0;
    GLint m_uUniforms[kUniform_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::unordered_map<GLint, std::vector<unsigned char>> m_uniformCache;
    bool m_bUsesTime = false;
};

}  // namespace gx
