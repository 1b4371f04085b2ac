#include "engine/GXImage.h"

#include "engine/platform/GXFileUtils.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

namespace gx {

namespace {

bool sizeAcceptable(unsigned long width, unsigned long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxImagePixels;
}

unsigned char* allocPixels(unsigned long width, unsigned long height) {
    return new (std::nothrow) unsigned char[static_cast<size_t>(width) * static_cast<size_t>(height) * 4];
}

void premultiply(unsigned char* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned a = pixels[3];
        if (a == 255) continue;
        pixels[0] = static_cast<unsigned char>((pixels[0] * a + 127) / 255);
        pixels[1] = static_cast<unsigned char>((pixels[1] * a + 127) / 255);
        pixels[2] = static_cast<unsigned char>((pixels[2] * a + 127) / 255);
    }
}

// ---- PNG ----

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->offset) png_error(png, "truncated");
    std::memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

void pngWarning(png_structp, png_const_charp) {}

struct PngResult {
    unsigned char* pixels = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
};

// Kept free of C++ objects with destructors: libpng leaves through longjmp on errors.
bool decodePng(const unsigned char* data, size_t size, PngResult* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile pixels = nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        delete[] rows;
        delete[] pixels;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    PngSource source{data, size, 0};
    png_set_read_fn(png, &source, pngRead);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!sizeAcceptable(width, height)) png_error(png, "size");
    const int colorType = png_get_color_type(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out->alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!out->alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "layout");
    pixels = allocPixels(width, height);
    rows = new (std::nothrow) png_bytep[height];
    if (pixels == nullptr || rows == nullptr) png_error(png, "memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    out->pixels = pixels;
    out->width = width;
    out->height = height;
    return true;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpegOutputMessage(j_common_ptr) {}

bool decodeJpeg(const unsigned char* data, size_t size, unsigned char** outPixels, unsigned* outW, unsigned* outH) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegErrorExit;
    error.mgr.output_message = jpegOutputMessage;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(error.jump)) {
        delete[] pixels;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_RGBA;  // opaque: the fourth byte is 255
    jpeg_start_decompress(&cinfo);
    const unsigned width = cinfo.output_width;
    const unsigned height = cinfo.output_height;
    if (!sizeAcceptable(width, height) || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    pixels = allocPixels(width, height);
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < height) {
        JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * width * 4;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *outPixels = pixels;
    *outW = width;
    *outH = height;
    return true;
}

// ---- TIFF ----

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<TiffSource*>(h);
    if (n <= 0 || s->offset >= s->size) return 0;
    const toff_t left = s->size - s->offset;
    const toff_t count = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
    std::memcpy(buf, s->data + s->offset, count);
    s->offset += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->offset : s->size;
    if (off > UINT64_MAX - base) return static_cast<toff_t>(-1);
    s->offset = base + off;
    return s->offset;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

bool decodeTiff(const unsigned char* data, size_t size, unsigned char** outPixels, unsigned* outW, unsigned* outH,
                bool* alpha) {
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    TiffSource source{data, static_cast<toff_t>(size), 0};
    TIFF* tif = TIFFClientOpen("memory", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                               tiffUnmap);
    if (tif == nullptr) return false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    bool ok = false;
    char message[1024];
    if (sizeAcceptable(width, height) && TIFFRGBAImageOK(tif, message)) {
        unsigned char* pixels = allocPixels(width, height);
        // The reader premultiplies unassociated alpha, so the pixels come out premultiplied.
        if (pixels != nullptr && TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(pixels),
                                                           ORIENTATION_TOPLEFT, 0)) {
            *outPixels = pixels;
            *outW = width;
            *outH = height;
            *alpha = extraCount > 0;
            ok = true;
        } else {
            delete[] pixels;
        }
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace

GXImage::~GXImage() { delete[] m_pData; }

bool GXImage::adopt(unsigned char* pixels, unsigned int width, unsigned int height, bool premultiplied) {
    delete[] m_pData;
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = 8;
    m_bHasAlpha = true;
    m_bPreMulti = premultiplied;
    return true;
}

bool GXImage::initWithImageFile(const char* path, GXImageFormat format) {
    if (path == nullptr) return false;
    GXFileUtils* utils = GXFileUtils::sharedFileUtils();
    const std::string fullPath = utils->fullPathForFilename(path);
    unsigned long size = 0;
    unsigned char* data = utils->getFileData(fullPath.c_str(), "rb", &size);
    if (data == nullptr) return false;
    const bool ok = size > 0 && initWithImageData(data, size, format, 0, 0, 8);
    delete[] data;
    return ok;
}

bool GXImage::initWithImageData(const void* data, size_t dataLen, GXImageFormat format, int width, int height,
                                int bitsPerComponent) {
    if (data == nullptr || dataLen < 1) return false;
    if (format == kFmtWebp) return initWithWebpData(data, dataLen);
    if (format == kFmtRawData) return initWithRawData(data, dataLen, width, height, bitsPerComponent);
    return initWithDecoder(static_cast<const unsigned char*>(data), dataLen);
}

bool GXImage::initWithDecoder(const unsigned char* data, size_t size) {
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        PngResult result;
        if (!decodePng(data, size, &result)) return false;
        if (result.alpha) premultiply(result.pixels, static_cast<size_t>(result.width) * result.height);
        return adopt(result.pixels, result.width, result.height, result.alpha);
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        unsigned char* pixels = nullptr;
        unsigned width = 0;
        unsigned height = 0;
        if (!decodeJpeg(data, size, &pixels, &width, &height)) return false;
        return adopt(pixels, width, height, false);
    }
    if (size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)) {
        unsigned char* pixels = nullptr;
        unsigned width = 0;
        unsigned height = 0;
        bool alpha = false;
        if (!decodeTiff(data, size, &pixels, &width, &height, &alpha)) return false;
        return adopt(pixels, width, height, alpha);
    }
    return false;
}

bool GXImage::initWithRawData(const void* data, size_t dataLen, int width, int height, int bitsPerComponent) {
    if (data == nullptr || width <= 0 || height <= 0) return false;
    if (static_cast<unsigned>(width) > kMaxImageSide || static_cast<unsigned>(height) > kMaxImageSide) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (dataLen < bytes) return false;
    auto* pixels = new (std::nothrow) unsigned char[bytes];
    if (pixels == nullptr) return false;
    std::memcpy(pixels, data, bytes);
    delete[] m_pData;
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = bitsPerComponent;
    m_bHasAlpha = true;
    return true;
}

bool GXImage::initWithWebpData(const void* data, size_t dataLen) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(static_cast<const uint8_t*>(data), dataLen, &config.input) != VP8_STATUS_OK) return false;
    const int width = config.input.width;
    const int height = config.input.height;
    if (width <= 0 || height <= 0 || !sizeAcceptable(static_cast<unsigned long>(width), static_cast<unsigned long>(height))) {
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * static_cast<size_t>(height);
    auto* pixels = new (std::nothrow) unsigned char[bytes];
    if (pixels == nullptr) return false;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = bytes;
    config.output.is_external_memory = 1;
    if (WebPDecode(static_cast<const uint8_t*>(data), dataLen, &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        delete[] pixels;
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    return adopt(pixels, static_cast<unsigned>(width), static_cast<unsigned>(height), false);
}

}  // namespace gx
