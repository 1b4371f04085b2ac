/*
 * Draws a strip of characters into an RGBA pixel buffer and compresses it to a PNG in memory with
 * libpng. The two public functions both go through image(), which runs encode() once and keeps the
 * result, so pointer and length describe the same bytes. An empty vector stands for failure along
 * the whole path and comes out as null and length 0.
 */
#include "engine/label_nodes/GXStatsDigits.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace gx {

namespace {

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr int kCells = 12;
constexpr int kGlyphScale = 2;
// Glyph origin inside its cell; the glyphs keep clear of the cell edges, so the edge texels
// are transparent.
constexpr int kGlyphLeft = 1;
// A glyph doubled in size is 10 × 14, so it fills columns 1 to 10 and rows 9 to 22 of its 12 × 32
// cell.
constexpr int kGlyphTop = 9;

// 5 × 7 glyphs, one row per byte (bit 4 the leftmost column), in cell order.
constexpr uint8_t kGlyphs[kCells][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // .
    {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10},  // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
};

// libpng hands over the output in pieces; the io pointer set by png_set_write_fn is the vector
// that collects them.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<unsigned char> encode() {
    constexpr int width = kCellWidth * kCells;
    constexpr int height = kCellHeight;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int cell = 0; cell < kCells; ++cell) {
        for (int row = 0; row < 7 * kGlyphScale; ++row) {
            for (int column = 0; column < 5 * kGlyphScale; ++column) {
                // Dividing by the scale makes each table bit a 2 × 2 block. For '0' (cell 2) the
                // top row 0x0E has its first set bit at column 2, giving x = 24 + 1 + 2 = 27 and y
                // = 9.
                if ((kGlyphs[cell][row / kGlyphScale] & (0x10 >> (column / kGlyphScale))) == 0) continue;
                const int x = cell * kCellWidth + kGlyphLeft + column;
                const int y = kGlyphTop + row;
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                // Pixels are either all 0 or all 255, so the picture reads the same as straight or
                // premultiplied alpha.
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }

    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return out;
    png_infop info = png_create_info_struct(png);
    // An error inside the later libpng calls jumps back to this setjmp, which then returns
    // non-zero. The result is a fresh empty vector, so half-written output never gets out.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

const std::vector<unsigned char>& image() {
    // Kept on the heap and never deleted, so the pointer handed out outlives static destruction. A
    // failed encode is kept as well and is not tried again.
    static const std::vector<unsigned char>* bytes = new std::vector<unsigned char>(encode());
    return *bytes;
}

}  // namespace

const unsigned char* gxStatsDigitsPNG() { return image().empty() ? nullptr : image().data(); }

size_t gxStatsDigitsPNGLength() { return image().size(); }

}  // namespace gx
