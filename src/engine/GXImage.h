#pragma once
// A decoded picture: 8-bit RGBA pixels, top row first, with its size and two flags for the
// texture code. Filled once by decoding a file or memory (PNG, JPEG including CMYK, TIFF, the
// first frame of a GIF and uncompressed BMP recognised by their bytes; WebP by the format
// hint; other data is refused with a log line), by copying raw pixels, or by rendering a text
// with FreeType (a CJK-capable fallback font found through fontconfig).

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"

#include <cstddef>

namespace gx {

enum GXImageFormat {
    kFmtJpg = 0,
    kFmtPng = 1,
    kFmtTiff = 2,
    kFmtWebp = 3,
    kFmtRawData = 4,
    kFmtUnKnown = 5,
};

// Low nibble horizontal (1 left, 2 right, 3 centre), high nibble vertical (1 top, 2 bottom,
// 3 centre).
enum GXTextAlignMask : unsigned char {
    kAlignCenter = 0x33,
    kAlignTop = 0x13,
    kAlignTopRight = 0x12,
    kAlignRight = 0x32,
    kAlignBottomRight = 0x22,
    kAlignBottom = 0x23,
    kAlignBottomLeft = 0x21,
    kAlignLeft = 0x31,
    kAlignTopLeft = 0x11,
};

// Largest side of an image, and largest pixel count a decoder accepts: no texture of the
// devices we run on is larger, and a few bytes of GIF or WebP can declare that many pixels,
// so a picture over it is refused from its header before anything is allocated.
constexpr unsigned int kMaxImageSide = 65535;
constexpr size_t kMaxImagePixels = size_t{4096} * 4096;

class GXImage : public GXObject {
public:
    GXImage() = default;
    ~GXImage() override;

    bool initWithImageFile(const char* path, GXImageFormat format = kFmtPng);
    bool initWithImageData(const void* data, size_t dataLen, GXImageFormat format = kFmtUnKnown, int width = 0,
                           int height = 0, int bitsPerComponent = 8);
    // Needs at least width × height × 4 bytes; sides above 65,535 are refused.
    bool initWithRawData(const void* data, size_t dataLen, int width, int height, int bitsPerComponent);
    bool initWithWebpData(const void* data, size_t dataLen);
    // Renders a text (UTF-8) into a premultiplied bitmap; 0 box sides mean unconstrained.
    bool initWithStringShadowStroke(const char* text, int width, int height, GXTextAlignMask alignMask,
                                    const char* fontName, int size, float textTintR = 1, float textTintG = 1,
                                    float textTintB = 1, bool shadow = false, float shadowOffsetX = 0,
                                    float shadowOffsetY = 0, float shadowOpacity = 0, float shadowBlur = 0,
                                    bool stroke = false, float strokeR = 1, float strokeG = 1, float strokeB = 1,
                                    float strokeSize = 1);

    virtual unsigned short getWidth() const { return m_nWidth; }
    virtual unsigned short getHeight() const { return m_nHeight; }
    virtual int getBitsPerComponent() const { return m_nBitsPerComponent; }
    unsigned char* getData() const { return m_pData; }
    size_t getDataLen() const { return static_cast<size_t>(m_nWidth) * m_nHeight * 4; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool isPremultipliedAlpha() const { return m_bPreMulti; }
    void setPremultipliedAlpha(bool premultiplied) { m_bPreMulti = premultiplied; }

private:
    bool initWithDecoder(const unsigned char* data, size_t dataLen);
    bool adopt(unsigned char* pixels, unsigned int width, unsigned int height, bool premultiplied);

    unsigned short m_nWidth = 0;
    unsigned short m_nHeight = 0;
    int m_nBitsPerComponent = 0;
    unsigned char* m_pData = nullptr;
    bool m_bHasAlpha = false;
    bool m_bPreMulti = false;
};

// The size a text takes with a font: lines split at "\n" and word-wrapped to the width
// (not above 0: unconstrained); the widest line by the summed line heights, rounded up.
GXSize calculateStringSize(const char* text, const char* fontName, int fontSize, const GXSize& constraint);

}  // namespace gx
