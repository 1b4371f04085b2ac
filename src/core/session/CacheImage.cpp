/*
 * Turns JPEG or PNG bytes into tightly packed 8-bit RGB rows, fills and resamples such pictures,
 * and writes them back as JPEG. decode picks the codec from the leading bytes, not from a file
 * name. Both decoders check the size before they allocate pixels, and failures come back as a null
 * pointer or nothing. libjpeg reports fatal errors through a callback that may not return, so both
 * JPEG paths jump back to a setjmp point that frees the codec's state.
 */
#include "core/session/CacheImage.h"

#include <png.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

namespace {

// At this limit a picture takes 16384 * 16384 * 3 = 805306368 bytes, which bounds the pixel buffer
// of one decode, fill or resample.
constexpr int kMaxSide = 16384;

// `mgr` must stay the first member: libjpeg hands back a pointer to it, and jpegFail casts that
// pointer to the whole struct to reach `jump`.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, since libjpeg
// assumes that control has left after a fatal error.
void jpegFail(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(e->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

std::shared_ptr<CacheImage> decodeJpeg(std::string_view bytes) {
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    std::vector<uint8_t> pixels;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > kMaxSide || info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // libjpeg converts greyscale and YCbCr files to three channels here; a colour space it cannot
    // convert, such as CMYK, ends in jpegFail and so in nullptr.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    pixels.resize(static_cast<size_t>(w) * h * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::make_shared<CacheImage>(w, h, std::move(pixels));
}

std::shared_ptr<CacheImage> decodePng(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // The output format has no alpha, so libpng blends transparent pixels onto this background: a
    // fully transparent pixel becomes 255, 255, 255.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return std::make_shared<CacheImage>(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

}  // namespace

std::shared_ptr<CacheImage> CacheImage::decode(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xD8)
        return decodeJpeg(bytes);
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return decodePng(bytes);
    return nullptr;
}

std::shared_ptr<CacheImage> CacheImage::make(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    return std::make_shared<CacheImage>(width, height, std::move(pixels));
}

std::optional<std::string> CacheImage::encodeJpeg(double quality) const {
    if (m_width <= 0 || m_height <= 0) return std::nullopt;
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    // jpeg_mem_dest allocates this buffer with malloc and may replace it as it grows, so it is
    // released with std::free after the copy into `bytes`.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(m_width);
    info.image_height = static_cast<JDIMENSION>(m_height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // 0.6 becomes 60; 0 is raised to 1 and values above 1 end at 100.
    jpeg_set_quality(&info, std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(m_pixels.data()) + static_cast<size_t>(info.next_scanline) * m_width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), outSize);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

std::shared_ptr<CacheImage> CacheImage::scaled(int width, int height) const {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    // An empty source has nothing to sample, so the zero-filled buffer, a black picture, is
    // returned.
    if (m_width <= 0 || m_height <= 0) return std::make_shared<CacheImage>(width, height, std::move(out));
    // Bilinear sampling at pixel centres.
    const double sx = static_cast<double>(m_width) / width, sy = static_cast<double>(m_height) / height;
    for (int y = 0; y < height; ++y) {
        // Shrinking 4 rows to 2 gives sy = 2, so y = 0 maps to 0.5 and mixes rows 0 and 1 equally.
        // Enlarging 2 rows to 4 gives -0.25 for y = 0, which the clamp raises to 0. The columns
        // work the same way.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, m_height - 1.0);
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, m_height - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, m_width - 1.0);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, m_width - 1);
            const double wx = fx - x0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) { return m_pixels[(static_cast<size_t>(py) * m_width + px) * 3 + c]; };
                const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
                const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
                out[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return std::make_shared<CacheImage>(width, height, std::move(out));
}
