#pragma once
// A colour layer whose corners blend from a start colour (the layer's own colour) to an end
// colour along a direction vector. With compressed interpolation the vector is stretched so
// that the full start and end colours reach the corners in any direction.

#include "engine/layers_scenes/GXLayerColor.h"

namespace gx {

class GXLayerGradient : public GXLayerColor {
public:
    GXLayerGradient() = default;
    ~GXLayerGradient() override = default;

    // Opaque black to opaque black along (0, −1).
    static GXLayerGradient* create();

    bool init() override;
    // Vector (0, −1): start colour at the top, end colour at the bottom.
    virtual bool initWithColor(const gxColor4B& start, const gxColor4B& end);
    virtual bool initWithColor(const gxColor4B& start, const gxColor4B& end, const GXPoint& vector);
    using GXLayerColor::initWithColor;

    virtual const _gxColorRGB& getStartColor();
    virtual void setStartColor(const _gxColorRGB& color);
    virtual const _gxColorRGB& getEndColor();
    virtual void setEndColor(const _gxColorRGB& color);
    virtual unsigned char getStartOpacity();
    virtual void setStartOpacity(unsigned char opacity);
    virtual unsigned char getEndOpacity();
    virtual void setEndOpacity(unsigned char opacity);
    virtual const GXPoint& getVector();
    virtual void setVector(const GXPoint& vector);
    virtual void setCompressedInterpolation(bool compress);
    virtual bool isCompressedInterpolation();

protected:
    void updateColor() override;

    _gxColorRGB m_endColor = gxBLACK;
    unsigned char m_cStartOpacity = 255;
    unsigned char m_cEndOpacity = 255;
    GXPoint m_AlongVector;
    bool m_bCompressedInterpolation = true;
};

}  // namespace gx
