#pragma once
// A layer filled with one colour (and opacity) over its content size, drawn as a triangle
// strip of four coloured vertices.

#include "engine/GXProtocols.h"
#include "engine/layers_scenes/GXLayer.h"

namespace gx {

class GXLayerColor : public GXLayerRGBA, public GXBlendProtocol {
public:
    // Blend function (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) until initWithColor sets the usual one.
    GXLayerColor();
    ~GXLayerColor() override = default;

    // Transparent black over the whole window.
    static GXLayerColor* create();

    bool init() override;
    // The four vertices follow the size.
    void setContentSize(const GXSize& size) override;
    void draw() override;
    void setOpacity(unsigned char opacity) override;
    void setColor(const _gxColorRGB& color) override;

    // Blend (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), the colour and opacity, the size and the
    // position-colour shader. True, also when the layer init failed (nothing else is done).
    virtual bool initWithColor(const gxColor4B& color, float width, float height);
    virtual bool initWithColor(const gxColor4B& color);
    _gxBlendFunc getBlendFunc() override;
    void setBlendFunc(_gxBlendFunc blendFunc) override;

    // Strip order: (0, 0), (w, 0), (0, h), (w, h).
    const gxVertex2F* getSquareVertices() const { return m_pSquareVertices; }
    const gxColor4F* getSquareColors() const { return m_pSquareColors; }

protected:
    // Every corner gets the displayed colour and opacity.
    virtual void updateColor();

    gxVertex2F m_pSquareVertices[4] = {};
    gxColor4F m_pSquareColors[4] = {};
    _gxBlendFunc m_tBlendFunc;
};

}  // namespace gx
