#pragma once
// JPEG files made with libjpeg for the picture readers' tests.

// jpeglib.h uses size_t and FILE without including their headers.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A JPEG whose every line is `row` (`components` samples a pixel in `space`); `configure`
// changes the settings after libjpeg's defaults.
inline std::vector<unsigned char> encodeJpegOfRow(int width, int height, int components, J_COLOR_SPACE space,
                                                  int quality, std::vector<unsigned char> row,
                                                  const std::function<void(jpeg_compress_struct&)>& configure = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    if (configure) configure(cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> out(mem, mem + size);
    std::free(mem);
    return out;
}

// A small progressive JPEG whose frame header declares another size. Its few bytes hold a
// 16 × 16 picture: a reader that starts decoding before it checks the declared size gathers
// every scan of the whole declared picture into memory first, which for a huge one takes
// seconds and gigabytes.
inline std::string progressiveJpegDeclaring(uint16_t width, uint16_t height) {
    const std::vector<unsigned char> bytes =
        encodeJpegOfRow(16, 16, 3, JCS_RGB, 75, std::vector<unsigned char>(16 * 3, 128),
                        [](jpeg_compress_struct& cinfo) { jpeg_simple_progression(&cinfo); });
    std::string out(bytes.begin(), bytes.end());
    // The progressive frame header (FF C2): length, precision, then height and width, big-endian.
    const size_t at = out.find("\xFF\xC2");
    if (at == std::string::npos || at + 9 > out.size()) return {};
    out[at + 5] = static_cast<char>(height >> 8);
    out[at + 6] = static_cast<char>(height & 0xFF);
    out[at + 7] = static_cast<char>(width >> 8);
    out[at + 8] = static_cast<char>(width & 0xFF);
    return out;
}

}  // namespace testsupport
