/*
 * Keeps a quad atlas together with the blend function, tint and cell counts that go with its
 * texture. initWithTexture sets up the atlas first, because the blend and cell calculations read
 * the texture through it; draw then hands the displayed colour to the shader and draws the leading
 * quads. With m_bIsOpacityModifyRGB on, the base class holds a colour scaled by opacity while
 * m_tColorUnmodified keeps the one the caller set.
 */
#include "engine/label_nodes/GXAtlasNode.h"

#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXCommon.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"

namespace gx {

GXAtlasNode::~GXAtlasNode() { GX_SAFE_RELEASE(m_pTextureAtlas); }

bool GXAtlasNode::initWithTexture(GXTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                                  unsigned int itemsToRender) {
    // A zero cell side would divide by zero when counting the cells of the texture.
    if (texture == nullptr || itemWidth == 0 || itemHeight == 0) {
        printLog("GXAtlasNode: a texture and a non-zero cell size are needed");
        return false;
    }
    if (!GXNodeRGBA::init()) return false;

    m_uItemWidth = itemWidth;
    m_uItemHeight = itemHeight;
    m_tColorUnmodified = gxWHITE;
    m_bIsOpacityModifyRGB = true;
    m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    auto* atlas = new GXTextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        printLog("GXAtlasNode: could not make the texture atlas");
        return false;
    }
    // The previous atlas goes only once the new one is ready, so a failure above leaves it in
    // place.
    GX_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;

    updateBlendFunc();
    m_bIsOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    m_uQuadsToDraw = itemsToRender;

    GXGLProgram* program = GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTexture_uColor);
    setShaderProgram(program);
    m_nUniformColor = program != nullptr ? glGetUniformLocation(program->getProgram(), "u_color") : -1;
    return true;
}

// Needs an atlas and non-zero cell sides. Division truncates, so a partial cell at the border is
// not counted: a width of 100 with cells of 32 gives 3 per row.
void GXAtlasNode::calculateMaxItems() {
    GXTexture2D* texture = m_pTextureAtlas->getTexture();
    GXSize size = texture->getContentSize();
    if (m_bIgnoreContentScaleFactor) size = texture->getContentSizeInPixels();
    m_uItemsPerColumn = static_cast<unsigned int>(size.height / static_cast<float>(m_uItemHeight));
    m_uItemsPerRow = static_cast<unsigned int>(size.width / static_cast<float>(m_uItemWidth));
}

// Changes the function only for a texture without premultiplied alpha; otherwise the pair that
// initWithTexture set beforehand stands.
void GXAtlasNode::updateBlendFunc() {
    GXTexture2D* texture = getTexture();
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) {
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void GXAtlasNode::draw() {
    if (m_pTextureAtlas == nullptr || m_pShaderProgram == nullptr) return;
    enableCachedServerState(static_cast<unsigned int>(m_eGLServerState));
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    setCachedBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    const float colour[4] = {m_tDisplayedColor.r / 255.0f, m_tDisplayedColor.g / 255.0f, m_tDisplayedColor.b / 255.0f,
                             m_cDisplayedOpacity / 255.0f};
    m_pShaderProgram->setUniformFloat4v(m_nUniformColor, colour, 1);
    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
}

const _gxColorRGB& GXAtlasNode::getColor() {
    if (m_bIsOpacityModifyRGB) return m_tColorUnmodified;
    return GXNodeRGBA::getColor();
}

void GXAtlasNode::setColor(const _gxColorRGB& color) {
    _gxColorRGB tmp = color;
    m_tColorUnmodified = color;
    if (m_bIsOpacityModifyRGB) {
        // Integer arithmetic that rounds down: a channel of 200 at opacity 128 becomes 25600 / 255
        // = 100.
        tmp.r = static_cast<unsigned char>(tmp.r * m_cDisplayedOpacity / 255);
        tmp.g = static_cast<unsigned char>(tmp.g * m_cDisplayedOpacity / 255);
        tmp.b = static_cast<unsigned char>(tmp.b * m_cDisplayedOpacity / 255);
    }
    GXNodeRGBA::setColor(tmp);
}

void GXAtlasNode::setOpacity(unsigned char opacity) {
    GXNodeRGBA::setOpacity(opacity);
    // Starts from the unmodified colour; scaling the stored one again would darken it further with
    // each opacity change.
    if (m_bIsOpacityModifyRGB) setColor(m_tColorUnmodified);
}

void GXAtlasNode::setOpacityModifyRGB(bool value) {
    // Read under the old flag, which decides where the colour is kept, and copied because getColor
    // returns a reference to a member that setColor may overwrite.
    const _gxColorRGB oldColor = getColor();
    m_bIsOpacityModifyRGB = value;
    setColor(oldColor);
}

bool GXAtlasNode::isOpacityModifyRGB() { return m_bIsOpacityModifyRGB; }

void GXAtlasNode::setTextureAtlas(GXTextureAtlas* textureAtlas) {
    // Retaining first keeps the atlas alive when the same one is passed in again.
    GX_SAFE_RETAIN(textureAtlas);
    GX_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = textureAtlas;
}

GXTexture2D* GXAtlasNode::getTexture() { return m_pTextureAtlas != nullptr ? m_pTextureAtlas->getTexture() : nullptr; }

void GXAtlasNode::setTexture(GXTexture2D* texture) {
    if (m_pTextureAtlas == nullptr) return;
    m_pTextureAtlas->setTexture(texture);
    // Must follow the atlas update, since it reads the texture back through getTexture.
    updateBlendFunc();
    m_bIsOpacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

}  // namespace gx
