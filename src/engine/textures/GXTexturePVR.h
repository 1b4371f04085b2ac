#pragma once
// Reads a PowerVR texture container (version 2 or 3; plain, GXZ or gzip compressed), cuts
// its pixel data into mip levels and uploads them to one GL texture. Every header field,
// length, level count and metadata offset is checked against the file.

#include "engine/GXObject.h"
#include "engine/platform/GXGL.h"
#include "engine/textures/GXTexture2D.h"

namespace gx {

struct GXPVRMipmap {
    const unsigned char* address;
    unsigned int len;
};

struct GXPVRPixelFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bpp;
    bool compressed;
    bool alpha;
    GXTexture2DPixelFormat ccPixelFormat;
};

constexpr int GX_PVRMIPMAP_MAX = 16;
// Both headers are 52 bytes.
constexpr unsigned int kPVRHeaderLength = 52;

class GXTexturePVR : public GXObject {
public:
    GXTexturePVR() = default;
    ~GXTexturePVR() override;

    // Reads, parses and uploads. On failure the loader has released itself: do not touch it.
    bool initWithContentsOfFile(const char* path);
    bool unpackV2Data(const unsigned char* data, unsigned int len);
    bool unpackV3Data(const unsigned char* data, unsigned int dataLength);
    bool createGLTexture();

    GLuint getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool isForcePremultipliedAlpha() const { return m_bForcePremultipliedAlpha; }
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    unsigned int getMipmapLength(unsigned int level) const {
        return level < m_uNumberOfMipmaps ? m_asMipmaps[level].len : 0;
    }
    GXTexture2DPixelFormat getFormat() const { return m_eFormat; }
    bool isRetainName() const { return m_bRetainName; }
    void setRetainName(bool retainName) { m_bRetainName = retainName; }

private:
    void resetLevels();
    // Appends one level of the current size, clamped to `left` bytes; false when the table
    // is full or the clamped level is shorter than GL reads.
    bool addLevel(const unsigned char* at, uint64_t left, unsigned int width, unsigned int height, uint64_t* taken);

    GXPVRMipmap m_asMipmaps[GX_PVRMIPMAP_MAX] = {};
    unsigned int m_uNumberOfMipmaps = 0;
    unsigned int m_uWidth = 0;
    unsigned int m_uHeight = 0;
    GLuint m_uName = 0;
    bool m_bHasAlpha = false;
    bool m_bHasPremultipliedAlpha = false;
    bool m_bForcePremultipliedAlpha = false;
    bool m_bRetainName = false;
    GXTexture2DPixelFormat m_eFormat = kGXTexture2DPixelFormat_Default;
    const GXPVRPixelFormatInfo* m_pPixelFormatInfo = nullptr;
};

}  // namespace gx
