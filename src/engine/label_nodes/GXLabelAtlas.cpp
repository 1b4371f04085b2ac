/*
 * Turns a byte string into textured quads, one per byte, each showing the cell that the byte
 * selects in the character map. Initialisation ends in setString, which makes room in the atlas,
 * stores the text, has updateAtlasValues rewrite the quads and then sets the content size and the
 * number of quads to draw. updateAtlasValues works from the stored text, cell size, start
 * character and displayed colour, so it has to run again after one of them changes.
 */
#include "engine/label_nodes/GXLabelAtlas.h"

#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"
#include "engine/textures/GXTextureCache.h"

#include <algorithm>

namespace gx {

GXLabelAtlas* GXLabelAtlas::create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap) {
    return gxCreateWith(new GXLabelAtlas(), [&](GXLabelAtlas* label) {
        return label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

GXLabelAtlas* GXLabelAtlas::create(const char* string, GXTexture2D* texture, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap) {
    return gxCreateWith(new GXLabelAtlas(), [&](GXLabelAtlas* label) {
        return label->initWithString(string, texture, itemWidth, itemHeight, startCharMap);
    });
}

bool GXLabelAtlas::initWithString(const char* string, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    GXTexture2D* texture =
        charMapFile != nullptr ? GXTextureCache::sharedTextureCache()->addImage(charMapFile) : nullptr;
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool GXLabelAtlas::initWithString(const char* string, GXTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    const char* text = string != nullptr ? string : "";
    const auto length = static_cast<unsigned int>(std::char_traits<char>::length(text));
    if (!initWithTexture(texture, itemWidth, itemHeight, length)) return false;
    // Must be set before setString, which already computes texture cells from it.
    m_uMapStartChar = startCharMap;
    setString(text);
    return true;
}

void GXLabelAtlas::setString(const char* label) {
    const char* text = label != nullptr ? label : "";
    const auto n = static_cast<unsigned int>(std::char_traits<char>::length(text));
    // Room is made first, since updateAtlasValues writes no further than the atlas's capacity.
    if (m_pTextureAtlas != nullptr && n > m_pTextureAtlas->getTotalQuads()) m_pTextureAtlas->resizeCapacity(n);
    m_sString.assign(text, n);
    updateAtlasValues();
    setContentSize(GXSize(static_cast<float>(n) * static_cast<float>(m_uItemWidth), static_cast<float>(m_uItemHeight)));
    m_uQuadsToDraw = n;
}

void GXLabelAtlas::updateAtlasValues() {
    // A zero items-per-row count would divide by zero in the cell lookup below.
    if (m_pTextureAtlas == nullptr || m_uItemsPerRow == 0) return;
    GXTexture2D* texture = m_pTextureAtlas->getTexture();
    if (texture == nullptr) return;

    // Only as many quads as the atlas holds (its growth can fail when memory runs out).
    const auto n = static_cast<unsigned int>(std::min<size_t>(m_sString.size(), m_pTextureAtlas->getCapacity()));
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    float itemWidthInPixels = static_cast<float>(m_uItemWidth);
    float itemHeightInPixels = static_cast<float>(m_uItemHeight);
    // The cell size is in points but the texture is measured in pixels; with a scale factor of 2,
    // a 16-point cell covers 32 pixels.
    if (!m_bIgnoreContentScaleFactor) {
        const float scale = GXDirector::sharedDirector()->getContentScaleFactor();
        itemWidthInPixels *= scale;
        itemHeightInPixels *= scale;
    }
    const float w = static_cast<float>(m_uItemWidth);
    const float h = static_cast<float>(m_uItemHeight);
    const gxColor4B colour{m_tDisplayedColor.r, m_tDisplayedColor.g, m_tDisplayedColor.b, m_cDisplayedOpacity};

    GXQuad* quads = m_pTextureAtlas->getQuads();
    for (unsigned int i = 0; i < n; ++i) {
        // The byte is read as unsigned and the difference wrapped to 0..255, so a byte below the
        // start character gives a high cell, not a negative one. With start 48, the byte '5' (53)
        // is cell 5; with 4 cells per row that is column 1, row 1.
        const unsigned int a = (static_cast<unsigned char>(m_sString[i]) - m_uMapStartChar) & 0xFFu;
        const unsigned int column = a % m_uItemsPerRow;
        const unsigned int row = a / m_uItemsPerRow;
        const float left = static_cast<float>(column) * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = static_cast<float>(row) * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const float x = static_cast<float>(i) * w;

        GXQuad& quad = quads[i];
        // Positions grow upwards and texture rows downwards, so the vertices at height h take the
        // smaller coordinate, top.
        quad.tl = {{x, h, 0.0f}, colour, {left, top}};
        quad.bl = {{x, 0.0f, 0.0f}, colour, {left, bottom}};
        quad.tr = {{x + w, h, 0.0f}, colour, {right, top}};
        quad.br = {{x + w, 0.0f, 0.0f}, colour, {right, bottom}};
    }
    // The count is only raised here: after a shorter text the surplus quads stay, and
    // m_uQuadsToDraw holds the current length.
    if (n > 0 && m_pTextureAtlas->getTotalQuads() < n) {
        m_pTextureAtlas->increaseTotalQuadsWith(n - m_pTextureAtlas->getTotalQuads());
    }
}

}  // namespace gx
