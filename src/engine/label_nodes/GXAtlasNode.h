#pragma once
// A coloured node that draws equal-sized cells of one texture with a single draw call. It
// owns a quad atlas whose quads a subclass fills (updateAtlasValues) and draws the first
// quadsToDraw of them; colour and opacity tint them all through a colour uniform, so a
// colour change rewrites no quad. Main thread only.

#include "engine/GXProtocols.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/platform/GXGL.h"

namespace gx {

class GXTexture2D;
class GXTextureAtlas;

class GXAtlasNode : public GXNodeRGBA, public GXTextureProtocol {
public:
    GXAtlasNode() = default;
    ~GXAtlasNode() override;

    // False for a missing texture, a zero cell side or an atlas that cannot be allocated.
    virtual bool initWithTexture(GXTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                                 unsigned int itemsToRender);

    void draw() override;
    void setOpacity(unsigned char opacity) override;
    const _gxColorRGB& getColor() override;
    void setColor(const _gxColorRGB& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    virtual GXTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
    // Retains the new atlas and releases the old one.
    virtual void setTextureAtlas(GXTextureAtlas* textureAtlas);
    _gxBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(_gxBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    virtual unsigned int getQuadsToDraw() { return m_uQuadsToDraw; }
    virtual void setQuadsToDraw(unsigned int quadsToDraw) { m_uQuadsToDraw = quadsToDraw; }
    // Fills the quads; nothing here.
    virtual void updateAtlasValues() {}
    GXTexture2D* getTexture() override;
    void setTexture(GXTexture2D* texture) override;

    // Cell and texture sizes taken in pixels rather than points; set before initialising.
    void setIgnoreContentScaleFactor(bool ignore) { m_bIgnoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return m_bIgnoreContentScaleFactor; }
    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }
    unsigned int getItemWidth() const { return m_uItemWidth; }
    unsigned int getItemHeight() const { return m_uItemHeight; }

protected:
    void calculateMaxItems();
    void updateBlendFunc();

    unsigned int m_uItemsPerRow = 0;
    unsigned int m_uItemsPerColumn = 0;
    unsigned int m_uItemWidth = 0;
    unsigned int m_uItemHeight = 0;
    _gxColorRGB m_tColorUnmodified = gxWHITE;
    GXTextureAtlas* m_pTextureAtlas = nullptr;
    bool m_bIsOpacityModifyRGB = false;
    _gxBlendFunc m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    unsigned int m_uQuadsToDraw = 0;
    int m_nUniformColor = -1;
    bool m_bIgnoreContentScaleFactor = false;
};

}  // namespace gx
