#pragma once
// A small progressive JPEG whose frame header declares another size. Its few bytes hold a
// 16 × 16 picture: a reader that starts decoding before it checks the declared size gathers
// every scan of the whole declared picture into memory first, which for a huge one takes
// seconds and gigabytes.

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

inline std::string progressiveJpegDeclaring(uint16_t width, uint16_t height) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &mem, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(16 * 3, 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(mem), size);
    std::free(mem);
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
