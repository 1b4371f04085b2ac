#pragma once
// Small value types shared by drawing code.

#include "engine/GXGeometry.h"

#include <string>

namespace gx {

struct gxColor3B {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
};

// A (source, destination) pair of GL blend factors.
struct _gxBlendFunc {
    unsigned int src;
    unsigned int dst;
};

// Horizontal: 0 left, 1 centre, 2 right. Vertical: 0 top, 1 centre, 2 bottom.
enum GXTextAlignment { kGXTextAlignmentLeft = 0, kGXTextAlignmentCenter = 1, kGXTextAlignmentRight = 2 };
enum GXVerticalTextAlignment {
    kGXVerticalTextAlignmentTop = 0,
    kGXVerticalTextAlignmentCenter = 1,
    kGXVerticalTextAlignmentBottom = 2,
};

struct _gxFontShadow {
    bool m_shadowEnabled = false;
    GXSize m_shadowOffset;
    float m_shadowBlur = 0;
    float m_shadowOpacity = 0;
};

struct _gxFontStroke {
    bool m_strokeEnabled = false;
    gxColor3B m_strokeColor;
    float m_strokeSize = 0;
};

struct _gxFontDefinition {
    std::string m_fontName;
    int m_fontSize = 0;
    int m_alignment = kGXTextAlignmentCenter;
    int m_vertAlignment = kGXVerticalTextAlignmentTop;
    GXSize m_dimensions;
    gxColor3B m_fontFillColor{255, 255, 255};
    _gxFontShadow m_shadow;
    _gxFontStroke m_stroke;
};

}  // namespace gx
