#pragma once
// Colour and opacity of a coloured node. Code that works on any coloured node tests a node
// for this interface (dynamic_cast) and does nothing when it is absent.

#include "engine/GXTypes.h"

namespace gx {

// Three unsigned bytes r, g, b; opacity is kept apart (255 opaque).
using _gxColorRGB = gxColor3B;

inline constexpr _gxColorRGB gxWHITE{255, 255, 255};
inline constexpr _gxColorRGB gxBLACK{0, 0, 0};

class GXRGBAProtocol {
public:
    virtual ~GXRGBAProtocol() = default;

    virtual void setColor(const _gxColorRGB& color) = 0;
    virtual const _gxColorRGB& getColor() = 0;
    virtual const _gxColorRGB& getDisplayedColor() = 0;
    virtual unsigned char getDisplayedOpacity() = 0;
    virtual unsigned char getOpacity() = 0;
    virtual void setOpacity(unsigned char opacity) = 0;
    // Whether opacity is premultiplied into the colour (only some nodes do this).
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() = 0;
    virtual bool isCascadeColorEnabled() = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;
    virtual void updateDisplayedColor(const _gxColorRGB& parentColor) = 0;
    virtual bool isCascadeOpacityEnabled() = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;
    virtual void updateDisplayedOpacity(unsigned char parentOpacity) = 0;
};

}  // namespace gx
