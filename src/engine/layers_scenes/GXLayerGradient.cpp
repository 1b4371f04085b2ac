/*
 * Shades a colour layer from a start to an end colour along a direction by giving each corner its
 * own mix, which GL then interpolates across the rectangle. The start colour is the layer's
 * ordinary colour, while the end colour, both end opacities and the direction are held separately.
 * Each setter stores its value and runs updateColor, which computes all four corners again.
 */
#include "engine/layers_scenes/GXLayerGradient.h"

#include "engine/GXDirector.h"

#include <cmath>

namespace gx {

GXLayerGradient* GXLayerGradient::create() {
    return gxCreateWith(new GXLayerGradient(), [](GXLayerGradient* layer) { return layer->init(); });
}

bool GXLayerGradient::init() { return initWithColor(gxColor4B{0, 0, 0, 255}, gxColor4B{0, 0, 0, 255}); }

bool GXLayerGradient::initWithColor(const gxColor4B& start, const gxColor4B& end) {
    return initWithColor(start, end, GXPoint(0.0f, -1.0f));
}

bool GXLayerGradient::initWithColor(const gxColor4B& start, const gxColor4B& end, const GXPoint& vector) {
    // These fields come before the base call, because that call runs the updateColor override,
    // which reads them.
    m_endColor.r = end.r;
    m_endColor.g = end.g;
    m_endColor.b = end.b;
    m_cEndOpacity = end.a;
    m_cStartOpacity = start.a;
    m_AlongVector = vector;
    m_bCompressedInterpolation = true;
    const GXSize winSize = GXDirector::sharedDirector()->getWinSize();
    // The layer's opacity starts at 255 since the start alpha is kept in m_cStartOpacity; passing
    // it here too would apply it twice.
    GXLayerColor::initWithColor(gxColor4B{start.r, start.g, start.b, 255}, winSize.width, winSize.height);
    return true;
}

void GXLayerGradient::updateColor() {
    GXLayerColor::updateColor();

    const float h = std::sqrt(m_AlongVector.x * m_AlongVector.x + m_AlongVector.y * m_AlongVector.y);
    // A zero vector has no direction and cannot be normalised, so the flat colour from the base
    // call stays.
    if (h == 0.0f) return;

    const float c = 1.4142135f;  // √2
    GXPoint u(m_AlongVector.x / h, m_AlongVector.y / h);
    if (m_bCompressedInterpolation) {
        // Stretches the direction until |x| + |y| equals √2, so the corner weights reach exactly 0
        // and 1. For (0, -1) it becomes (0, -1.414), whereas uncompressed the weights run only
        // from about 0.15 to 0.85.
        const float factor = c / (std::fabs(u.x) + std::fabs(u.y));
        u = GXPoint(u.x * factor, u.y * factor);
    }

    // Layer opacity scales both ends: start opacity 255 with layer opacity 51 gives a start alpha
    // of 0.2.
    const float opacityf = m_cDisplayedOpacity / 255.0f;
    const gxColor4F S{m_tDisplayedColor.r / 255.0f, m_tDisplayedColor.g / 255.0f, m_tDisplayedColor.b / 255.0f,
                      m_cStartOpacity * opacityf / 255.0f};
    const gxColor4F E{m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                      m_cEndOpacity * opacityf / 255.0f};
    const float twoC = 2.828427f;  // 2√2
    // Weight 1 is the start colour and 0 the end colour. For (0, -1) compressed, both corners at y
    // = 0 get 0 and both at full height get 1, so the vector points from start to end.
    const float weights[4] = {
        (c + u.x + u.y) / twoC,  // (0, 0)
        (c - u.x + u.y) / twoC,  // (width, 0)
        (c + u.x - u.y) / twoC,  // (0, height)
        (c - u.x - u.y) / twoC,  // (width, height)
    };
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        m_pSquareColors[i] =
            gxColor4F{E.r + (S.r - E.r) * w, E.g + (S.g - E.g) * w, E.b + (S.b - E.b) * w, E.a + (S.a - E.a) * w};
    }
}

const _gxColorRGB& GXLayerGradient::getStartColor() { return m_tRealColor; }
// Goes through the virtual setColor, which updates the layer's colour and then the corners.
void GXLayerGradient::setStartColor(const _gxColorRGB& color) { setColor(color); }
const _gxColorRGB& GXLayerGradient::getEndColor() { return m_endColor; }

void GXLayerGradient::setEndColor(const _gxColorRGB& color) {
    m_endColor = color;
    updateColor();
}

unsigned char GXLayerGradient::getStartOpacity() { return m_cStartOpacity; }

void GXLayerGradient::setStartOpacity(unsigned char opacity) {
    m_cStartOpacity = opacity;
    updateColor();
}

unsigned char GXLayerGradient::getEndOpacity() { return m_cEndOpacity; }

void GXLayerGradient::setEndOpacity(unsigned char opacity) {
    m_cEndOpacity = opacity;
    updateColor();
}

const GXPoint& GXLayerGradient::getVector() { return m_AlongVector; }

void GXLayerGradient::setVector(const GXPoint& vector) {
    // Stored as given; only the direction counts, so (0, -5) looks the same as (0, -1).
    m_AlongVector = vector;
    updateColor();
}

void GXLayerGradient::setCompressedInterpolation(bool compress) {
    m_bCompressedInterpolation = compress;
    updateColor();
}

bool GXLayerGradient::isCompressedInterpolation() { return m_bCompressedInterpolation; }

}  // namespace gx
