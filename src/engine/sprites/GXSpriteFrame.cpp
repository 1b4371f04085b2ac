/*
 * Holds a frame's geometry in pixels and points, with a retained texture or just a file name. Both
 * init paths fill the geometry through setGeometry(), which converts once with the scale factor of
 * that moment. getTexture() prefers the stored texture and otherwise asks the texture cache on
 * each call.
 */
#include "engine/sprites/GXSpriteFrame.h"

#include "engine/GXMacros.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureCache.h"

namespace gx {

GXSpriteFrame::~GXSpriteFrame() { GX_SAFE_RELEASE(m_pobTexture); }

GXSpriteFrame* GXSpriteFrame::createWithTexture(GXTexture2D* texture, const GXRect& rect, bool rotated,
                                                const GXPoint& offset, const GXSize& originalSize) {
    return gxCreateWith(new GXSpriteFrame(), [&](GXSpriteFrame* f) {
        return f->initWithTexture(texture, rect, rotated, offset, originalSize);
    });
}

void GXSpriteFrame::setGeometry(const GXRect& rect, bool rotated, const GXPoint& offset, const GXSize& originalSize) {
    // With a scale factor of 2, a pixel rectangle at 10, 20 of size 64 x 32 becomes 5, 10 and 32 x
    // 16 in points. A later change of the factor does not reach the stored values.
    const float scale = directorContentScaleFactor();
    m_obRectInPixels = rect;
    m_obRect = GXRect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    m_obOffsetInPixels = offset;
    m_obOffset = GXPoint(offset.x / scale, offset.y / scale);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = GXSize(originalSize.width / scale, originalSize.height / scale);
    m_bRotated = rotated;
}

bool GXSpriteFrame::initWithTexture(GXTexture2D* texture, const GXRect& rect, bool rotated, const GXPoint& offset,
                                    const GXSize& originalSize) {
    setTexture(texture);
    setGeometry(rect, rotated, offset, originalSize);
    return true;
}

bool GXSpriteFrame::initWithTextureFilename(const char* filename, const GXRect& rect, bool rotated,
                                            const GXPoint& offset, const GXSize& originalSize) {
    // Cleared because getTexture() would prefer a stored texture to the new file name.
    setTexture(nullptr);
    m_strTextureFilename = filename != nullptr ? filename : "";
    setGeometry(rect, rotated, offset, originalSize);
    return true;
}

GXObject* GXSpriteFrame::copyWithZone(GXCopyZone*) {
    auto* copy = new GXSpriteFrame();
    // Passes the pixel values, as setGeometry() divides by the scale factor itself. The texture
    // follows afterwards because this call clears it.
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                                  m_obOriginalSizeInPixels);
    copy->setTexture(m_pobTexture);
    return copy;
}

void GXSpriteFrame::setTexture(GXTexture2D* texture) {
    if (texture == m_pobTexture) return;
    GX_SAFE_RETAIN(texture);
    GX_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
}

GXTexture2D* GXSpriteFrame::getTexture() {
    if (m_pobTexture != nullptr) return m_pobTexture;
    if (!m_strTextureFilename.empty()) {
        return GXTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    }
    return nullptr;
}

}  // namespace gx
