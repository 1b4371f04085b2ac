#pragma once
// One GL texture: its name, pixel format, size in pixels, the part of it the content covers,
// whether its colours are premultiplied, whether it has mipmaps, and the program that draws
// it alone. Made from decoded images, rendered texts and PVR files.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"
#include "engine/GXTypes.h"
#include "engine/platform/GXGL.h"

#include <vector>

namespace gx {

class GXGLProgram;
class GXImage;

enum GXTexture2DPixelFormat {
    kGXTexture2DPixelFormat_RGBA8888 = 0,
    kGXTexture2DPixelFormat_RGB888 = 1,
    kGXTexture2DPixelFormat_RGB565 = 2,
    kGXTexture2DPixelFormat_A8 = 3,
    kGXTexture2DPixelFormat_I8 = 4,
    kGXTexture2DPixelFormat_AI88 = 5,
    kGXTexture2DPixelFormat_RGBA4444 = 6,
    kGXTexture2DPixelFormat_RGB5A1 = 7,
    kGXTexture2DPixelFormat_PVRTC4 = 8,
    kGXTexture2DPixelFormat_PVRTC2 = 9,
    kGXTexture2DPixelFormat_Default = kGXTexture2DPixelFormat_RGBA8888,
};

class GXTexture2D : public GXObject {
public:
    GXTexture2D() = default;
    ~GXTexture2D() override;

    // Uploads raw pixels of the format (codes 0 to 7; others upload nothing). True.
    bool initWithData(const void* data, GXTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const GXSize& contentSize);
    // False for a null image or one larger than the GL maximum texture size.
    bool initWithImage(GXImage* image);
    // The text rendered with the font description; false for a vertical alignment above 2.
    bool initWithString(const char* text, const _gxFontDefinition& textDefinition);
    bool initWithPVRFile(const char* file);
    bool initWithETCFile(const char* file);

    virtual GXTexture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
    virtual unsigned int getPixelsWide() const { return m_uPixelsWide; }
    virtual unsigned int getPixelsHigh() const { return m_uPixelsHigh; }
    virtual GLuint getName() const { return m_uName; }
    virtual GLfloat getMaxS() const { return m_fMaxS; }
    virtual void setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
    virtual GLfloat getMaxT() const { return m_fMaxT; }
    virtual void setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
    // In points: the content size in pixels over the director's content scale factor.
    virtual GXSize getContentSize() const;
    virtual GXGLProgram* getShaderProgram() const { return m_pShaderProgram; }
    virtual void setShaderProgram(GXGLProgram* program);

    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }
    const GXSize& getContentSizeInPixels() const { return m_tContentSize; }
    void setAliasTexParameters();

    static void setDefaultAlphaPixelFormat(GXTexture2DPixelFormat format);
    static GXTexture2DPixelFormat getDefaultAlphaPixelFormat();
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    // Bits per pixel of a format code; all bits set for an unknown code.
    static unsigned int bitsPerPixelForFormat(GXTexture2DPixelFormat format);
    // Pixels of an image (RGBA8888 when `hasAlpha`, else RGB888) in the given format; 16-bit
    // results are native 16-bit words. Empty when the bytes go up unchanged.
    static std::vector<unsigned char> convertPixels(const unsigned char* data, size_t pixelCount, bool hasAlpha,
                                                    GXTexture2DPixelFormat format);

private:
    GXTexture2DPixelFormat m_ePixelFormat = kGXTexture2DPixelFormat_Default;
    unsigned int m_uPixelsWide = 0;
    unsigned int m_uPixelsHigh = 0;
    GLuint m_uName = 0;
    GLfloat m_fMaxS = 0;
    GLfloat m_fMaxT = 0;
    GXSize m_tContentSize;
    bool m_bHasPremultipliedAlpha = false;
    bool m_bHasMipmaps = false;
    GXGLProgram* m_pShaderProgram = nullptr;
};

}  // namespace gx
