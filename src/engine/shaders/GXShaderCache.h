#pragma once
// The nine built-in shader programs, built at first use and handed out by key.

#include "engine/GXObject.h"

namespace gx {

class GXDictionary;
class GXGLProgram;

constexpr const char* kShader_PositionTextureColor = "ShaderPositionTextureColor";
constexpr const char* kShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
constexpr const char* kShader_PositionColor = "ShaderPositionColor";
constexpr const char* kShader_PositionTexture = "ShaderPositionTexture";
constexpr const char* kShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
constexpr const char* kShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
constexpr const char* kShader_Position_uColor = "ShaderPosition_uColor";
constexpr const char* kShader_PositionLengthTexureColor = "ShaderPositionLengthTextureColor";
constexpr const char* kShader_ControlSwitch = "Shader_ControlSwitch";

enum {
    kShaderType_PositionTextureColor,
    kShaderType_PositionTextureColorAlphaTest,
    kShaderType_PositionColor,
    kShaderType_PositionTexture,
    kShaderType_PositionTexture_uColor,
    kShaderType_PositionTextureA8Color,
    kShaderType_Position_uColor,
    kShaderType_PositionLengthTexureColor,
    kShaderType_ControlSwitch,
    kShaderType_MAX,
};

class GXShaderCache : public GXObject {
public:
    static GXShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();

    GXShaderCache();
    ~GXShaderCache() override;

    void loadDefaultShaders();
    // Builds a program of a type number; above 8 does nothing.
    void loadDefaultShader(GXGLProgram* program, int type);
    // Null for a key that is not a built-in program.
    GXGLProgram* programForKey(const char* key);

private:
    GXDictionary* m_pPrograms;
};

}  // namespace gx
