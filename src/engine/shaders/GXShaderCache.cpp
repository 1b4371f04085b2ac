/*
 * Compiles the engine's fixed set of GLSL programs and keeps them in a dictionary. The first
 * sharedShaderCache call creates the cache and takes each type number through loadDefaultShader,
 * which compiles, binds attributes, links and locates uniforms; the result is filed under the key
 * of the same index. After that, programForKey is a plain lookup. Building makes GL calls, so a GL
 * context must be current at the first request, and again at the first one after
 * purgeSharedShaderCache.
 */
#include "engine/shaders/GXShaderCache.h"

#include "engine/GXDictionary.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/gxGLStateCache.h"

namespace gx {

namespace {

GXShaderCache* s_sharedShaderCache = nullptr;

// GX_MVPMatrix is not declared here because GXGLProgram puts its header in front of each text. The
// varyings must match the paired fragment shaders in name and type, or the link fails.
const char* const kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = GX_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D GX_Texture0;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(GX_Texture0, v_texCoord);
}
)";

// The test uses the texture's own alpha, before the vertex colour is applied, and an equal value
// is dropped too: with a threshold of 0.5, a texel of 0.5 is discarded and one of 0.6 is drawn.
// Uniforms start at 0 after linking, so until a threshold is set only fully transparent texels go.
const char* const kPositionTextureColorAlphaTestFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D GX_Texture0;
uniform float GX_alpha_value;
void main() {
    vec4 texColor = texture2D(GX_Texture0, v_texCoord);
    if (texColor.a <= GX_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = GX_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const kPositionColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = GX_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureFrag = R"(
precision lowp float;
varying vec2 v_texCoord;
uniform sampler2D GX_Texture0;
void main() {
    gl_FragColor = texture2D(GX_Texture0, v_texCoord);
}
)";

const char* const kPositionTextureUColorFrag = R"(
precision lowp float;
uniform vec4 u_color;
varying vec2 v_texCoord;
uniform sampler2D GX_Texture0;
void main() {
    gl_FragColor = texture2D(GX_Texture0, v_texCoord) * u_color;
}
)";

// Only the texture's alpha is used. An alpha-only texture reads as black in its colour channels,
// so multiplying by the whole texel would lose the vertex colour.
const char* const kPositionTextureA8ColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D GX_Texture0;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(GX_Texture0, v_texCoord).a);
}
)";

// Colour and point size are the same for the whole draw call. Both uniforms are 0 after linking,
// so the drawing code has to set them; the size matters only when points are drawn.
const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = GX_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

const char* const kPositionUColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

// Multiplies the colour by its alpha here, so the output is premultiplied. The texture coordinate
// attribute is spelled with a small c, unlike in the other shaders.
const char* const kPositionLengthTextureColorVert = R"(
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
void main() {
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = GX_MVPMatrix * a_position;
}
)";

// Cuts a round shape out of the geometry without a texture: the coordinates are measured from (0,
// 0), and anything further away than 1 becomes fully transparent. At (0.5, 0.5) the length is
// about 0.71 and the colour stays; at (1, 1) it is about 1.41 and step gives 0.
const char* const kPositionLengthTextureColorFrag = R"(
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
void main() {
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// Takes colour from one texture and scales its alpha by that of a second. Neither sampler is the
// built-in one, so locateBuiltinUniforms does not set them, and the drawing code must give each
// its texture unit.
const char* const kControlSwitchFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    vec4 maskColor = texture2D(u_mask, v_texCoord);
    gl_FragColor = v_fragmentColor * vec4(texColor.rgb, maskColor.a * texColor.a);
}
)";

// Indexed by the shader type enum, so a new type needs its key at the same position.
const char* const kKeys[kShaderType_MAX] = {
    kShader_PositionTextureColor, kShader_PositionTextureColorAlphaTest, kShader_PositionColor,
    kShader_PositionTexture,      kShader_PositionTexture_uColor,        kShader_PositionTextureA8Color,
    kShader_Position_uColor,      kShader_PositionLengthTexureColor,     kShader_ControlSwitch};

}  // namespace

GXShaderCache* GXShaderCache::sharedShaderCache() {
    if (s_sharedShaderCache == nullptr) {
        s_sharedShaderCache = new GXShaderCache();
        s_sharedShaderCache->loadDefaultShaders();
    }
    return s_sharedShaderCache;
}

void GXShaderCache::purgeSharedShaderCache() {
    // Gives up only the cache's own reference; a program retained elsewhere outlives the purge.
    if (s_sharedShaderCache != nullptr) s_sharedShaderCache->release();
    s_sharedShaderCache = nullptr;
}

GXShaderCache::GXShaderCache() : m_pPrograms(new GXDictionary()) {}

GXShaderCache::~GXShaderCache() { m_pPrograms->release(); }

void GXShaderCache::loadDefaultShaders() {
    for (int type = 0; type < kShaderType_MAX; ++type) {
        auto* program = new GXGLProgram();
        loadDefaultShader(program, type);
        m_pPrograms->setObject(program, kKeys[type]);
        // The dictionary now holds the program, so the creation reference is dropped and the
        // program lives as long as its entry.
        program->release();
    }
}

// Expects a freshly made program, as initWithSources creates a new GL program each time. The
// attribute names bound in a case must be those of its vertex shader, and the indices are the
// fixed ones that drawing code uses for vertex data.
void GXShaderCache::loadDefaultShader(GXGLProgram* program, int type) {
    switch (type) {
        case kShaderType_PositionTextureColor:
        case kShaderType_PositionTextureColorAlphaTest:
        case kShaderType_PositionTextureA8Color:
        // These four differ only in the fragment shader, so they share one vertex shader and one
        // set of bindings.
        case kShaderType_ControlSwitch: {
            const char* frag = type == kShaderType_PositionTextureColor            ? kPositionTextureColorFrag
                               : type == kShaderType_PositionTextureColorAlphaTest ? kPositionTextureColorAlphaTestFrag
                               : type == kShaderType_PositionTextureA8Color        ? kPositionTextureA8ColorFrag
                                                                                   : kControlSwitchFrag;
            program->initWithSources(kPositionTextureColorVert, frag);
            program->bindAttribute(kAttributeNamePosition, kVertexAttrib_Position);
            program->bindAttribute(kAttributeNameColor, kVertexAttrib_Color);
            program->bindAttribute(kAttributeNameTexCoord, kVertexAttrib_TexCoords);
            break;
        }
        case kShaderType_PositionColor:
            program->initWithSources(kPositionColorVert, kPositionColorFrag);
            program->bindAttribute(kAttributeNamePosition, kVertexAttrib_Position);
            program->bindAttribute(kAttributeNameColor, kVertexAttrib_Color);
            break;
        case kShaderType_PositionTexture:
        case kShaderType_PositionTexture_uColor:
            program->initWithSources(kPositionTextureVert, type == kShaderType_PositionTexture
                                                               ? kPositionTextureFrag
                                                               : kPositionTextureUColorFrag);
            program->bindAttribute(kAttributeNamePosition, kVertexAttrib_Position);
            program->bindAttribute(kAttributeNameTexCoord, kVertexAttrib_TexCoords);
            break;
        case kShaderType_Position_uColor:
            program->initWithSources(kPositionUColorVert, kPositionUColorFrag);
            // Position is the only attribute here, since the colour comes from a uniform.
            program->bindAttribute("a_position", kVertexAttrib_Position);
            break;
        case kShaderType_PositionLengthTexureColor:
            program->initWithSources(kPositionLengthTextureColorVert, kPositionLengthTextureColorFrag);
            program->bindAttribute(kAttributeNamePosition, kVertexAttrib_Position);
            // The shared constant says a_texCoord, which would not match this shader's a_texcoord;
            // GL would then pick a location of its own.
            program->bindAttribute("a_texcoord", kVertexAttrib_TexCoords);
            program->bindAttribute(kAttributeNameColor, kVertexAttrib_Color);
            break;
        // Returns instead of breaking, because a program with no sources has nothing to link.
        default: return;
    }
    program->link();
    program->locateBuiltinUniforms();
}

GXGLProgram* GXShaderCache::programForKey(const char* key) {
    // An unknown key yields null, which the cast passes on. The caller gets a borrowed pointer and
    // must retain it to keep it past a purge.
    return key ? dynamic_cast<GXGLProgram*>(m_pPrograms->objectForKey(key)) : nullptr;
}

}  // namespace gx
