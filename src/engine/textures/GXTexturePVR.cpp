/*
 * Loads a PVR file, version 2 or 3 and optionally packed as .gz or .gxz, into one GL texture with
 * its mipmaps. initWithContentsOfFile gets the bytes and tries unpackV2Data, then unpackV3Data;
 * each checks its header, finds the pixel format in a table and lets addLevel record where the
 * mipmaps lie. createGLTexture then uploads the recorded levels. The level table points into the
 * file bytes, so the upload must finish before they are freed.
 */
#include "engine/textures/GXTexturePVR.h"

#include "engine/GXConfiguration.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/support/ZipUtils.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gx {

namespace {

// Fills the format and type of compressed rows, for which glCompressedTexImage2D has no
// parameters.
constexpr GLenum kNoGL = 0xFFFFFFFFu;
constexpr GLenum kBGRA = 0x80E1;  // GL_BGRA_EXT

enum : uint32_t {
    kPVR2TexturePixelFormat_RGBA_4444 = 0x10,
    kPVR2TexturePixelFormat_RGBA_5551 = 0x11,
    kPVR2TexturePixelFormat_RGBA_8888 = 0x12,
    kPVR2TexturePixelFormat_RGB_565 = 0x13,
    kPVR2TexturePixelFormat_RGB_888 = 0x15,
    kPVR2TexturePixelFormat_I_8 = 0x16,
    kPVR2TexturePixelFormat_AI_88 = 0x17,
    kPVR2TexturePixelFormat_PVRTC_2BPP_RGBA = 0x18,
    kPVR2TexturePixelFormat_PVRTC_4BPP_RGBA = 0x19,
    kPVR2TexturePixelFormat_BGRA_8888 = 0x1A,
    kPVR2TexturePixelFormat_A_8 = 0x1B,
};

// kV2Rows and kV3Rows refer to these rows by index, so moving a row here changes how files are
// read unless both tables follow.
const GXPVRPixelFormatInfo kPixelFormats[] = {
    {GL_RGBA, kBGRA, GL_UNSIGNED_BYTE, 32, false, true, kGXTexture2DPixelFormat_RGBA8888},             // 0 BGRA8888
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kGXTexture2DPixelFormat_RGBA8888},           // 1 RGBA8888
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kGXTexture2DPixelFormat_RGBA4444},  // 2
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kGXTexture2DPixelFormat_RGB5A1},    // 3
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kGXTexture2DPixelFormat_RGB565},       // 4
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kGXTexture2DPixelFormat_RGB888},              // 5
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kGXTexture2DPixelFormat_A8},               // 6
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kGXTexture2DPixelFormat_I8},       // 7
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kGXTexture2DPixelFormat_AI88},  // 8
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNoGL, kNoGL, 2, true, true, kGXTexture2DPixelFormat_PVRTC2},         // 9
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNoGL, kNoGL, 4, true, true, kGXTexture2DPixelFormat_PVRTC4},         // 10
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNoGL, kNoGL, 2, true, false, kGXTexture2DPixelFormat_PVRTC2},         // 11
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNoGL, kNoGL, 4, true, false, kGXTexture2DPixelFormat_PVRTC4},         // 12
};

struct V2Row {
    uint32_t type;
    const GXPVRPixelFormatInfo* info;
};
// The nine uncompressed rows must stay first: without PVRTC support unpackV2Data searches only the
// first 9.
const V2Row kV2Rows[] = {
    {kPVR2TexturePixelFormat_BGRA_8888, &kPixelFormats[0]},
    {kPVR2TexturePixelFormat_RGBA_8888, &kPixelFormats[1]},
    {kPVR2TexturePixelFormat_RGBA_4444, &kPixelFormats[2]},
    {kPVR2TexturePixelFormat_RGBA_5551, &kPixelFormats[3]},
    {kPVR2TexturePixelFormat_RGB_565, &kPixelFormats[4]},
    {kPVR2TexturePixelFormat_RGB_888, &kPixelFormats[5]},
    {kPVR2TexturePixelFormat_A_8, &kPixelFormats[6]},
    {kPVR2TexturePixelFormat_I_8, &kPixelFormats[7]},
    {kPVR2TexturePixelFormat_AI_88, &kPixelFormats[8]},
    {kPVR2TexturePixelFormat_PVRTC_2BPP_RGBA, &kPixelFormats[9]},
    {kPVR2TexturePixelFormat_PVRTC_4BPP_RGBA, &kPixelFormats[10]},
};

// Packs a version 3 format code with the channel letters in the low four bytes and the bits per
// channel in the high four. "rgba" with 8, 8, 8, 8 gives 0x0808080861626772, where 0x72 is the r.
constexpr uint64_t v3Format(const char (&letters)[5], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return static_cast<uint64_t>(static_cast<uint8_t>(letters[0])) |
           static_cast<uint64_t>(static_cast<uint8_t>(letters[1])) << 8 |
           static_cast<uint64_t>(static_cast<uint8_t>(letters[2])) << 16 |
           static_cast<uint64_t>(static_cast<uint8_t>(letters[3])) << 24 | static_cast<uint64_t>(b0) << 32 |
           static_cast<uint64_t>(b1) << 40 | static_cast<uint64_t>(b2) << 48 | static_cast<uint64_t>(b3) << 56;
}

struct V3Row {
    uint64_t format;
    const GXPVRPixelFormatInfo* info;
};
// The first nine rows are again the uncompressed ones. The codes 0 to 3 have a zero high half, so
// they can't equal a row built from letters and bit counts; 0 and 2 are PVRTC without alpha, 1 and
// 3 with it.
const V3Row kV3Rows[] = {
    {v3Format("bgra", 8, 8, 8, 8), &kPixelFormats[0]},
    {v3Format("rgba", 8, 8, 8, 8), &kPixelFormats[1]},
    {v3Format("rgba", 4, 4, 4, 4), &kPixelFormats[2]},
    {v3Format("rgba", 5, 5, 5, 1), &kPixelFormats[3]},
    {v3Format("rgb\0", 5, 6, 5, 0), &kPixelFormats[4]},
    {v3Format("rgb\0", 8, 8, 8, 0), &kPixelFormats[5]},
    {v3Format("a\0\0\0", 8, 0, 0, 0), &kPixelFormats[6]},
    {v3Format("l\0\0\0", 8, 0, 0, 0), &kPixelFormats[7]},
    {v3Format("la\0\0", 8, 8, 0, 0), &kPixelFormats[8]},
    {0, &kPixelFormats[11]},
    {1, &kPixelFormats[9]},
    {2, &kPixelFormats[12]},
    {3, &kPixelFormats[10]},
};

// Reads little-endian byte by byte, so neither the alignment of p nor the byte order of the host
// matters. The caller must have checked that four bytes are there.
uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// v & (v - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero would pass
// that test, so it is refused separately.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

GXTexturePVR::~GXTexturePVR() {
    // With m_bRetainName set the GL texture outlives this object, and whoever took the name has to
    // delete it.
    if (m_uName != 0 && !m_bRetainName) deleteCachedTexture(m_uName);
}

void GXTexturePVR::resetLevels() {
    m_uNumberOfMipmaps = 0;
    std::memset(m_asMipmaps, 0, sizeof m_asMipmaps);
}

// Records one mipmap as a pointer into the file bytes, without a copy, and reports the bytes it
// used through taken. m_pPixelFormatInfo must be set before the call.
bool GXTexturePVR::addLevel(const unsigned char* at, uint64_t left, unsigned int width, unsigned int height,
                            uint64_t* taken) {
    if (m_uNumberOfMipmaps >= GX_PVRMIPMAP_MAX) return false;
    const GXPVRPixelFormatInfo* info = m_pPixelFormatInfo;
    uint64_t blockSize = 1;
    uint64_t widthBlocks = width;
    uint64_t heightBlocks = height;
    if (info->compressed && info->bpp == 4) {
        // A block covers 4 x 4 pixels and takes 16 * 4 / 8 = 8 bytes, so a 64 x 64 level has 16 *
        // 16 blocks and 2048 bytes.
        blockSize = 4 * 4;
        widthBlocks = width / 4;
        heightBlocks = height / 4;
    } else if (info->compressed && info->bpp == 2) {
        // Here a block covers 8 x 4 pixels, again 8 bytes, so a 64 x 64 level has 8 * 16 blocks
        // and 1024 bytes.
        blockSize = 8 * 4;
        widthBlocks = width / 8;
        heightBlocks = height / 4;
    }
    // PVRTC stores at least 2 x 2 blocks, so its smallest levels still take 32 bytes. The minimum
    // also touches uncompressed levels: a final 1 x 1 RGBA8888 level computes to 16 bytes, is cut
    // to the 4 that are left, and passes because needed is 4.
    if (widthBlocks < 2) widthBlocks = 2;
    if (heightBlocks < 2) heightBlocks = 2;
    uint64_t size = widthBlocks * heightBlocks * (blockSize * info->bpp / 8);
    if (size > left) size = left;
    // GL reads width × height pixels (whole blocks when compressed): a shorter level would
    // make it read past the file.
    const uint64_t needed = info->compressed ? size : static_cast<uint64_t>(width) * height * info->bpp / 8;
    if (size < needed || size > 0xFFFFFFFFu) return false;
    m_asMipmaps[m_uNumberOfMipmaps].address = at;
    m_asMipmaps[m_uNumberOfMipmaps].len = static_cast<unsigned int>(size);
    ++m_uNumberOfMipmaps;
    *taken = size;
    return true;
}

bool GXTexturePVR::unpackV2Data(const unsigned char* data, unsigned int len) {
    if (data == nullptr || len < kPVRHeaderLength) return false;
    // The tag is the text "PVR!" read as a little-endian number.
    if (readU32(data + 44) != 0x21525650u) return false;
    GXConfiguration* configuration = GXConfiguration::sharedConfiguration();
    const uint32_t height = readU32(data + 4);
    const uint32_t width = readU32(data + 8);
    if (!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) return false;
    const uint32_t type = readU32(data + 16) & 0xFF;
    const size_t rows = configuration->supportsPVRTC() ? std::size(kV2Rows) : 9;
    m_pPixelFormatInfo = nullptr;
    for (size_t i = 0; i < rows; ++i) {
        if (kV2Rows[i].type == type) m_pPixelFormatInfo = kV2Rows[i].info;
    }
    if (m_pPixelFormatInfo == nullptr) return false;
    if (m_pPixelFormatInfo->format == kBGRA && !configuration->supportsBGRA8888()) return false;
    m_uWidth = width;
    m_uHeight = height;
    // The alpha mask in the header decides here; the alpha column of the table is used for version
    // 3 only.
    m_bHasAlpha = readU32(data + 40) != 0;
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    const uint32_t dataLength = readU32(data + 20);
    // len is at least the header length at this point, so the subtraction can't wrap.
    if (dataLength > len - kPVRHeaderLength) return false;  // longer than the file
    uint64_t offset = 0;
    unsigned int w = width;
    unsigned int h = height;
    // Levels are taken until the data is used up, not by a count. A level never computes to zero
    // bytes and is cut to what is left, so each pass advances and the loop ends. The sides halve
    // and stop at 1: 8 x 2 is followed by 4 x 1 and 2 x 1.
    while (offset < dataLength) {
        uint64_t taken = 0;
        if (!addLevel(data + kPVRHeaderLength + offset, dataLength - offset, w, h, &taken)) return false;
        offset += taken;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    return true;
}

bool GXTexturePVR::unpackV3Data(const unsigned char* data, unsigned int dataLength) {
    if (data == nullptr || dataLength < kPVRHeaderLength) return false;
    // The tag is the text "PVR" followed by a byte of value 3.
    if (readU32(data) != 0x03525650u) return false;
    GXConfiguration* configuration = GXConfiguration::sharedConfiguration();
    const uint64_t pixelFormat = static_cast<uint64_t>(readU32(data + 8)) | static_cast<uint64_t>(readU32(data + 12))
                                                                                << 32;
    const size_t rows = configuration->supportsPVRTC() ? std::size(kV3Rows) : 9;
    m_pPixelFormatInfo = nullptr;
    for (size_t i = 0; i < rows; ++i) {
        if (kV3Rows[i].format == pixelFormat) m_pPixelFormatInfo = kV3Rows[i].info;
    }
    if (m_pPixelFormatInfo == nullptr) return false;
    if (m_pPixelFormatInfo->format == kBGRA && !configuration->supportsBGRA8888()) return false;
    m_bHasAlpha = m_pPixelFormatInfo->alpha;
    // Version 3 states in bit 1 of its flags whether the colours are premultiplied. The version 2
    // path leaves both fields untouched.
    m_bForcePremultipliedAlpha = true;
    m_bHasPremultipliedAlpha = (readU32(data + 4) & 2u) != 0;
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    const uint32_t height = readU32(data + 24);
    const uint32_t width = readU32(data + 28);
    m_uWidth = width;
    m_uHeight = height;
    const uint32_t levels = readU32(data + 44);
    // Level data starts after the header and a metadata block whose length is at offset 48. The
    // 64-bit sum keeps a huge length from wrapping and slipping through the check below.
    const uint64_t dataOffset = kPVRHeaderLength + static_cast<uint64_t>(readU32(data + 48));
    if (dataOffset > dataLength || levels > GX_PVRMIPMAP_MAX) return false;
    uint64_t offset = dataOffset;
    unsigned int w = width;
    unsigned int h = height;
    // addLevel never takes more than is left, so offset stays within dataLength and the
    // subtraction can't wrap.
    for (uint32_t i = 0; i < levels; ++i) {
        uint64_t taken = 0;
        if (!addLevel(data + offset, dataLength - offset, w, h, &taken)) return false;
        offset += taken;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    return true;
}

// Uploads the recorded levels into a new GL texture, replacing an earlier one. If a level fails,
// the name stays in m_uName for the destructor to delete. With no levels it reports success and
// creates no texture.
bool GXTexturePVR::createGLTexture() {
    if (m_uNumberOfMipmaps == 0) return true;
    GXConfiguration* configuration = GXConfiguration::sharedConfiguration();
    if (m_uName != 0) deleteCachedTexture(m_uName);
    // The rows have no padding. GL's default alignment of 4 would step 12 bytes for a 3-pixel
    // RGB888 row that has only 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &m_uName);
    bindCachedTexture2D(m_uName);
    // A mipmap filter needs the full chain of levels, which a single level larger than 1 x 1
    // doesn't provide.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_uNumberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL ES 2.0 requires edge clamping for textures whose sides aren't powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GXPVRPixelFormatInfo* info = m_pPixelFormatInfo;
    unsigned int width = m_uWidth;
    unsigned int height = m_uHeight;
    for (unsigned int i = 0; i < m_uNumberOfMipmaps; ++i) {
        if (info->compressed && !configuration->supportsPVRTC()) return false;
        // Only this upload's own error counts, not one left by an earlier call.
        drainGLErrors();
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), info->internalFormat,
                                   static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                                   static_cast<GLsizei>(m_asMipmaps[i].len), m_asMipmaps[i].address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(info->internalFormat),
                         static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, info->format, info->type,
                         m_asMipmaps[i].address);
        }
        if (glGetError() != GL_NO_ERROR) return false;
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }
    return true;
}

// On failure the object releases itself once, so a caller that holds only the creation reference
// must neither use it nor release it afterwards.
bool GXTexturePVR::initWithContentsOfFile(const char* path) {
    std::string lower = path ? path : "";
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    unsigned char* data = nullptr;
    long long length = -1;
    // Remembers which way the bytes must be given back: free for the inflated buffers, delete[]
    // for the array from getFileData.
    bool mallocd = false;
    if (lower.find(".gxz") != std::string::npos) {
        length = ZipUtils::gxInflateGXZFile(path, &data);
        mallocd = true;
    } else if (lower.find(".gz") != std::string::npos) {
        length = ZipUtils::gxInflateGZipFile(path, &data);
        mallocd = true;
    } else if (path != nullptr) {
        unsigned long size = 0;
        data = GXFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        length = data ? static_cast<long long>(size) : -1;
    }
    bool ok = false;
    // The unpackers take a 32-bit length, so longer data is refused here instead of being cut by
    // the cast.
    if (length >= 0 && data != nullptr && length <= 0xFFFFFFFFll) {
        resetLevels();
        m_pPixelFormatInfo = nullptr;
        m_uWidth = m_uHeight = 0;
        const auto len = static_cast<unsigned int>(length);
        // Only a failed parse leads on to version 3; a version 2 file whose upload fails is not
        // tried again. The failed parse may already have recorded levels, so the table is cleared
        // first.
        if (unpackV2Data(data, len)) {
            ok = createGLTexture();
        } else {
            resetLevels();
            ok = unpackV3Data(data, len) && createGLTexture();
        }
    }
    if (mallocd) {
        std::free(data);
    } else {
        delete[] data;
    }
    // The level table pointed into the bytes just freed.
    for (GXPVRMipmap& level : m_asMipmaps) level.address = nullptr;
    if (!ok) release();
    return ok;
}

}  // namespace gx
