/*
 * Creates GL textures from raw pixels, images, rendered text and PVR or ETC files, and records
 * their size, format and alpha state. Text is first drawn into an image; an image gets a pixel
 * format, is converted if needed and goes to initWithData, which uploads it. The PVR and ETC
 * loaders supply a finished GL name that this object takes over. Two settings shared by all
 * textures are read while loading, so changing them affects later loads only. Loading, filtering
 * and destruction issue GL work and need a current context.
 */
#include "engine/textures/GXTexture2D.h"

#include "engine/GXConfiguration.h"
#include "engine/GXImage.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/textures/GXTextureETC.h"
#include "engine/textures/GXTexturePVR.h"

#include <cstdint>
#include <cstring>

namespace gx {

namespace {
// Used only for images with alpha; initWithImage chooses between two opaque formats for the rest.
GXTexture2DPixelFormat s_defaultAlphaPixelFormat = kGXTexture2DPixelFormat_Default;
bool s_PVRHaveAlphaPremultiplied = false;

// The pair glTexImage2D needs. The format also serves as the internal format, since OpenGL ES 2
// wants the two to match.
struct GLUpload {
    GLenum format;
    GLenum type;
};

// Covers the uncompressed formats only; for others it returns false and leaves out untouched.
bool glUploadFor(GXTexture2DPixelFormat format, GLUpload* out) {
    switch (format) {
        case kGXTexture2DPixelFormat_RGBA8888: *out = {GL_RGBA, GL_UNSIGNED_BYTE}; return true;
        case kGXTexture2DPixelFormat_RGB888: *out = {GL_RGB, GL_UNSIGNED_BYTE}; return true;
        case kGXTexture2DPixelFormat_RGB565: *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
        case kGXTexture2DPixelFormat_A8: *out = {GL_ALPHA, GL_UNSIGNED_BYTE}; return true;
        case kGXTexture2DPixelFormat_I8: *out = {GL_LUMINANCE, GL_UNSIGNED_BYTE}; return true;
        case kGXTexture2DPixelFormat_AI88: *out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}; return true;
        case kGXTexture2DPixelFormat_RGBA4444: *out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}; return true;
        case kGXTexture2DPixelFormat_RGB5A1: *out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}; return true;
        default: return false;
    }
}
}  // namespace

GXTexture2D::~GXTexture2D() {
    GX_SAFE_RELEASE(m_pShaderProgram);
    // glGenTextures does not hand out 0, so 0 stands for no texture.
    if (m_uName != 0) deleteCachedTexture(m_uName);
}

unsigned int GXTexture2D::bitsPerPixelForFormat(GXTexture2DPixelFormat format) {
    switch (format) {
        case kGXTexture2DPixelFormat_RGBA8888: return 32;
        case kGXTexture2DPixelFormat_RGB888: return 24;
        case kGXTexture2DPixelFormat_RGB565:
        case kGXTexture2DPixelFormat_AI88:
        case kGXTexture2DPixelFormat_RGBA4444:
        case kGXTexture2DPixelFormat_RGB5A1: return 16;
        case kGXTexture2DPixelFormat_A8:
        case kGXTexture2DPixelFormat_I8: return 8;
        case kGXTexture2DPixelFormat_PVRTC4: return 4;
        case kGXTexture2DPixelFormat_PVRTC2: return 2;
        default: return 0xFFFFFFFFu;
    }
}

bool GXTexture2D::initWithData(const void* data, GXTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const GXSize& contentSize) {
    // Widened to 64 bits, so the product of the two 32-bit values cannot wrap.
    const uint64_t bytesPerRow = static_cast<uint64_t>(pixelsWide) * bitsPerPixelForFormat(pixelFormat) / 8;
    GLint alignment = 1;
    // GL expects each row to start at a multiple of the unpack alignment. The largest of 8, 4 and
    // 2 that divides the row size suits tightly packed data: 5 RGBA8888 pixels take 20 bytes and
    // get 4, while 5 RGB888 pixels take 15 and get 1.
    if (bytesPerRow % 8 == 0) {
        alignment = 8;
    } else if (bytesPerRow % 4 == 0) {
        alignment = 4;
    } else if (bytesPerRow % 2 == 0) {
        alignment = 2;
    }
    // Must be set before the upload that reads the rows. It is context state, not texture state,
    // so it stays in force afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glGenTextures(1, &m_uName);
    bindCachedTexture2D(m_uName);
    // GL's default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL ES 2 needs edge clamping for sizes that are not powers of two, and it keeps linear
    // filtering from blending in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLUpload upload{};
    if (glUploadFor(pixelFormat, &upload)) {
        // Null data is allowed by GL: storage is reserved and its contents are undefined.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(upload.format), static_cast<GLsizei>(pixelsWide),
                     static_cast<GLsizei>(pixelsHigh), 0, upload.format, upload.type, data);
    }
    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = pixelFormat;
    // The share of the texture that the content covers: 100 pixels in a width of 128 give 0.78125.
    // A zero size gives 0 instead of a division by zero.
    m_fMaxS = pixelsWide ? contentSize.width / static_cast<float>(pixelsWide) : 0.0f;
    m_fMaxT = pixelsHigh ? contentSize.height / static_cast<float>(pixelsHigh) : 0.0f;
    // Raw pixels carry no alpha information, so a caller that knows better must set the flag after
    // this call.
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTexture));
    return true;
}

// Expects tightly packed pixels, 4 bytes each with alpha and 3 without. An empty result means that
// no conversion was made, and initWithImage then uploads the source as it is.
std::vector<unsigned char> GXTexture2D::convertPixels(const unsigned char* data, size_t pixelCount, bool hasAlpha,
                                                      GXTexture2DPixelFormat format) {
    std::vector<unsigned char> out;
    const size_t step = hasAlpha ? 4 : 3;
    // Shared loop of the 16-bit formats: pack turns one pixel into a word, and a source without
    // alpha counts as opaque. Words are stored in the machine's own byte order, which is how GL
    // reads packed short types.
    auto words = [&](auto pack) {
        out.resize(pixelCount * 2);
        auto* dst = reinterpret_cast<uint16_t*>(out.data());
        for (size_t i = 0; i < pixelCount; ++i) {
            const unsigned char* p = data + i * step;
            const uint16_t word = pack(p[0], p[1], p[2], hasAlpha ? p[3] : 255);
            std::memcpy(dst + i, &word, 2);
        }
    };
    if (format == kGXTexture2DPixelFormat_RGB565) {
        words([](unsigned r, unsigned g, unsigned b, unsigned) {
            // Keeps the top 5, 6 and 5 bits: (255, 128, 0) becomes 0xFC00.
            return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        });
    } else if (hasAlpha && format == kGXTexture2DPixelFormat_RGBA4444) {
        words([](unsigned r, unsigned g, unsigned b, unsigned a) {
            // Keeps the top 4 bits of each channel: (255, 128, 0, 255) becomes 0xF80F.
            return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
        });
    } else if (hasAlpha && format == kGXTexture2DPixelFormat_RGB5A1) {
        words([](unsigned r, unsigned g, unsigned b, unsigned a) {
            // Alpha shrinks to one bit, so 128 and above is opaque and anything lower is clear.
            // (255, 128, 0, 255) becomes 0xFC01.
            return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
        });
    } else if (hasAlpha && format == kGXTexture2DPixelFormat_A8) {
        out.resize(pixelCount);
        // Only the alpha byte of each pixel survives; the colour is dropped.
        for (size_t i = 0; i < pixelCount; ++i) out[i] = data[i * 4 + 3];
    } else if (hasAlpha && format == kGXTexture2DPixelFormat_RGB888) {
        out.resize(pixelCount * 3);
        for (size_t i = 0; i < pixelCount; ++i) std::memcpy(&out[i * 3], data + i * 4, 3);
    }
    return out;
}

bool GXTexture2D::initWithImage(GXImage* image) {
    if (image == nullptr || image->getData() == nullptr) return false;
    const unsigned int width = image->getWidth();
    const unsigned int height = image->getHeight();
    const int maxTextureSize = GXConfiguration::sharedConfiguration()->getMaxTextureSize();
    // Checked before any GL object is made, so a refused image leaves this texture unchanged.
    if (width > static_cast<unsigned int>(maxTextureSize) || height > static_cast<unsigned int>(maxTextureSize)) {
        return false;
    }
    const bool hasAlpha = image->hasAlpha();
    GXTexture2DPixelFormat format;
    if (hasAlpha) {
        format = s_defaultAlphaPixelFormat;
    } else {
        // Images with fewer than 8 bits per component go to 16-bit pixels, halving the memory of a
        // 32-bit format.
        format = image->getBitsPerComponent() >= 8 ? kGXTexture2DPixelFormat_RGB888 : kGXTexture2DPixelFormat_RGB565;
    }
    // Must live until the upload is done, since pixels may point into it. glTexImage2D has copied
    // the data when it returns.
    const std::vector<unsigned char> converted =
        convertPixels(image->getData(), static_cast<size_t>(width) * height, hasAlpha, format);
    const void* pixels = converted.empty() ? static_cast<const void*>(image->getData()) : converted.data();
    initWithData(pixels, format, width, height, GXSize(static_cast<float>(width), static_cast<float>(height)));
    // Has to follow initWithData, which resets the flag to false.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

bool GXTexture2D::initWithString(const char* text, const _gxFontDefinition& textDefinition) {
    // The vertical choice fills the high four bits and the horizontal one the low four: centred
    // both ways gives 0x33. An unknown vertical value returns before the image is made, so there
    // is nothing to release.
    unsigned char vertical;
    switch (textDefinition.m_vertAlignment) {
        case kGXVerticalTextAlignmentTop: vertical = 0x10; break;
        case kGXVerticalTextAlignmentCenter: vertical = 0x30; break;
        case kGXVerticalTextAlignmentBottom: vertical = 0x20; break;
        default: return false;
    }
    const unsigned char horizontal = textDefinition.m_alignment == kGXTextAlignmentLeft     ? 0x1
                                     : textDefinition.m_alignment == kGXTextAlignmentCenter ? 0x3
                                                                                            : 0x2;
    const auto align = static_cast<GXTextAlignMask>(vertical | horizontal);
    const _gxFontShadow& shadow = textDefinition.m_shadow;
    const _gxFontStroke& stroke = textDefinition.m_stroke;
    const bool shadowOn = shadow.m_shadowEnabled;
    const bool strokeOn = stroke.m_strokeEnabled;
    auto* image = new GXImage();
    // Colour channels go from 0–255 to 0–1. Values of a disabled shadow or stroke are passed as 0,
    // so whatever their fields hold has no effect.
    const bool ok = image->initWithStringShadowStroke(
        text, static_cast<int>(textDefinition.m_dimensions.width), static_cast<int>(textDefinition.m_dimensions.height),
        align, textDefinition.m_fontName.c_str(), textDefinition.m_fontSize, textDefinition.m_fontFillColor.r / 255.0f,
        textDefinition.m_fontFillColor.g / 255.0f, textDefinition.m_fontFillColor.b / 255.0f, shadowOn,
        shadowOn ? shadow.m_shadowOffset.width : 0, shadowOn ? shadow.m_shadowOffset.height : 0,
        shadowOn ? shadow.m_shadowOpacity : 0, shadowOn ? shadow.m_shadowBlur : 0, strokeOn,
        strokeOn ? stroke.m_strokeColor.r / 255.0f : 0, strokeOn ? stroke.m_strokeColor.g / 255.0f : 0,
        strokeOn ? stroke.m_strokeColor.b / 255.0f : 0, strokeOn ? stroke.m_strokeSize : 0);
    // The upload runs only if the text was drawn. The image can be released right after, as GL has
    // its own copy of the pixels by then.
    const bool result = ok && initWithImage(image);
    image->release();
    return result;
}

bool GXTexture2D::initWithPVRFile(const char* file) {
    auto* pvr = new GXTexturePVR();
    if (!pvr->initWithContentsOfFile(file)) return false;  // the loader released itself
    // Set before the release below, because this texture goes on using the GL name and deletes it
    // in its destructor.
    pvr->setRetainName(true);
    m_uName = pvr->getName();
    m_fMaxS = 1.0f;
    m_fMaxT = 1.0f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = GXSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    // Comes from the shared setting, not from the file, so the setting must be right before the
    // load.
    m_bHasPremultipliedAlpha = s_PVRHaveAlphaPremultiplied;
    m_ePixelFormat = pvr->getFormat();
    // Decides whether setAliasTexParameters picks a mipmap filter.
    m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
    pvr->release();
    return true;
}

bool GXTexture2D::initWithETCFile(const char* file) {
    auto* etc = new GXTextureETC();
    const bool ok = etc->initWithFile(file);
    // On failure the fields here stay as they were. Unlike the PVR path, the loader is released
    // below in both cases.
    if (ok) {
        m_uName = etc->getName();
        m_fMaxS = 1.0f;
        m_fMaxT = 1.0f;
        m_uPixelsWide = etc->getWidth();
        m_uPixelsHigh = etc->getHeight();
        m_tContentSize = GXSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
        m_bHasPremultipliedAlpha = true;
    }
    etc->release();
    return ok;
}

GXSize GXTexture2D::getContentSize() const {
    // m_tContentSize is in pixels: a width of 200 at scale 2 is reported as 100.
    const float scale = directorContentScaleFactor();
    return GXSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

void GXTexture2D::setShaderProgram(GXGLProgram* program) {
    // Retained before the old one is released, so setting the same program again cannot drop its
    // last reference. Null simply clears the program.
    GX_SAFE_RETAIN(program);
    GX_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = program;
}

void GXTexture2D::setAliasTexParameters() {
    // glTexParameteri acts on the bound texture, so the bind must come first.
    bindCachedTexture2D(m_uName);
    // Magnifying has no mipmap variants, so only this filter depends on the mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GXTexture2D::setDefaultAlphaPixelFormat(GXTexture2DPixelFormat format) { s_defaultAlphaPixelFormat = format; }
GXTexture2DPixelFormat GXTexture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }
void GXTexture2D::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}
bool GXTexture2D::getPVRImagesHavePremultipliedAlpha() { return s_PVRHaveAlphaPremultiplied; }

}  // namespace gx
