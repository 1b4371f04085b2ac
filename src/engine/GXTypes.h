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

// Plain value records (trivial, so arrays of them may be zero-filled and copied as bytes):
// four colour bytes (r, g, b, a) as vertices carry them.
struct gxColor4B {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
};

// Four colour channels in 0..1.
struct gxColor4F {
    float r;
    float g;
    float b;
    float a;
};

struct gxVertex2F {
    float x;
    float y;
};

struct gxVertex3F {
    float x;
    float y;
    float z;
};

struct gxTex2F {
    float u;
    float v;
};

// One vertex of a textured quad, 24 bytes: position at byte 0, colour at 12, texture
// coordinates at 16.
struct GXQuadVertex {
    gxVertex3F vertices;
    gxColor4B colors;
    gxTex2F texCoords;
};

// A textured quad: four vertices stored top-left, bottom-left, top-right, bottom-right.
struct GXQuad {
    GXQuadVertex tl;
    GXQuadVertex bl;
    GXQuadVertex tr;
    GXQuadVertex br;
};

static_assert(sizeof(GXQuadVertex) == 24, "vertex layout is shared with GL buffers");
static_assert(sizeof(GXQuad) == 96, "quad layout is shared with GL buffers");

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
