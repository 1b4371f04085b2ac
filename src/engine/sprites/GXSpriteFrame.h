#pragma once
// One picture inside a texture: its rectangle (in pixels and in points), whether it is
// stored turned by 90 degrees, and how it was trimmed (the offset of the trimmed rectangle
// from the centre of the untrimmed picture, and the untrimmed size). Points are pixels over
// the director's content scale factor.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"

#include <string>

namespace gx {

class GXTexture2D;

class GXSpriteFrame : public GXObject {
public:
    GXSpriteFrame() = default;
    ~GXSpriteFrame() override;

    // Geometry in pixels.
    static GXSpriteFrame* createWithTexture(GXTexture2D* texture, const GXRect& rect, bool rotated,
                                            const GXPoint& offset, const GXSize& originalSize);
    bool initWithTexture(GXTexture2D* texture, const GXRect& rect, bool rotated, const GXPoint& offset,
                         const GXSize& originalSize);
    // No texture yet: getTexture() loads the file through the texture cache.
    bool initWithTextureFilename(const char* filename, const GXRect& rect, bool rotated, const GXPoint& offset,
                                 const GXSize& originalSize);

    // A new frame owned by the caller, with this frame's file name, geometry and texture.
    GXObject* copyWithZone(GXCopyZone* zone) override;

    // Retains the new texture, releases the old one.
    void setTexture(GXTexture2D* texture);
    // The texture; without one, the texture cache's image of the file name (not stored).
    GXTexture2D* getTexture();

    const GXPoint& getOffset() const { return m_obOffset; }
    const GXPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
    const GXRect& getRect() const { return m_obRect; }
    const GXRect& getRectInPixels() const { return m_obRectInPixels; }
    bool isRotated() const { return m_bRotated; }
    const GXSize& getOriginalSize() const { return m_obOriginalSize; }
    const GXSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    const std::string& getTextureFilename() const { return m_strTextureFilename; }

private:
    void setGeometry(const GXRect& rect, bool rotated, const GXPoint& offset, const GXSize& originalSize);

    GXPoint m_obOffset;
    GXSize m_obOriginalSize;
    GXRect m_obRectInPixels;
    bool m_bRotated = false;
    GXRect m_obRect;
    GXPoint m_obOffsetInPixels;
    GXSize m_obOriginalSizeInPixels;
    GXTexture2D* m_pobTexture = nullptr;
    std::string m_strTextureFilename;
};

}  // namespace gx
