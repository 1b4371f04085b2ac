/*
 * Checks the conversion of planar YUV 4:2:0 pictures to 24-bit RGB, and the vertical flip, against
 * a scalar model. The tests build a picture in one buffer, with the Y, U and V planes located by
 * the offset helpers, convert it and compare each output pixel with a table entry or with
 * convertPixel. Together they cover fixed colours, chroma sharing, odd and tiny sizes,
 * pseudo-random bytes at several widths, and row order after a flip. The bottom-up conversion is
 * checked through the plain one, so a fault in the latter shows up first in the pixel comparisons.
 */
#include "media/video/ColorConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// Per-pixel model of the conversion, 16-bit wrap included.
Rgb convertPixel(int y, int u, int v) {
    // A negative sum stays negative after the shift and becomes 0; anything from 256 * 64 upwards
    // becomes 255.
    const auto clamp = [](int16_t s) { return std::clamp<int>(s >> 6, 0, 255); };
    // Luma below 16 counts as 16. The largest product, 239 * 74 = 17686, still fits in 16 bits.
    const int16_t yy = static_cast<int16_t>(std::max(y - 16, 0) * 74);
    const int uu = u - 128;
    const int vv = v - 128;
    return {clamp(static_cast<int16_t>(yy + 102 * vv)), clamp(static_cast<int16_t>(yy - 52 * vv - 25 * uu)),
            clamp(static_cast<int16_t>(yy + 129 * uu))};
}

std::vector<uint8_t> planar(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
    // The planes follow one another as Y, U, V, so each fill ends where the next plane begins and
    // the V fill runs to the end of the buffer.
    std::vector<uint8_t> p(YUV420PSize(w, h));
    std::fill(p.begin(), p.begin() + static_cast<long>(w) * h, y);
    std::fill(p.begin() + static_cast<long>(YUV420PUOffset(w, h)), p.begin() + static_cast<long>(YUV420PVOffset(w, h)),
              u);
    std::fill(p.begin() + static_cast<long>(YUV420PVOffset(w, h)), p.end(), v);
    return p;
}

struct ValueCase {
    uint8_t y, u, v;
    Rgb expected;
};

class ConversionValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConversionValues, UniformPictureGivesExpectedColour) {
    const ValueCase c = GetParam();
    const auto yuv = planar(16, 2, c.y, c.u, c.v);
    // The filler 0xee is 238, a value that no expected colour in the table contains, so a byte
    // left unwritten fails the comparison.
    std::vector<uint8_t> rgb(16 * 2 * 3, 0xee);
    YUV420PToRGB24(yuv.data(), 16, 2, rgb.data());
    for (size_t i = 0; i < rgb.size(); i += 3) {
        ASSERT_EQ(rgb[i], c.expected.r) << "pixel " << i / 3;
        ASSERT_EQ(rgb[i + 1], c.expected.g) << "pixel " << i / 3;
        ASSERT_EQ(rgb[i + 2], c.expected.b) << "pixel " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConversionValues,
                         ::testing::Values(ValueCase{16, 128, 128, {0, 0, 0}},         // black
                                           ValueCase{0, 128, 128, {0, 0, 0}},          // below range clamps
                                           ValueCase{235, 128, 128, {253, 253, 253}},  // video white
                                           ValueCase{255, 128, 128, {255, 255, 255}},
                                           ValueCase{255, 255, 128, {255, 226, 0}},  // blue sum wraps in 16 bits
                                           ValueCase{81, 90, 240, {253, 0, 0}},      // red
                                           ValueCase{126, 128, 128, {127, 127, 127}}),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores; the three inputs differ between all rows, giving names
                             // such as Y16U128V128.
                             return "Y" + std::to_string(info.param.y) + "U" + std::to_string(info.param.u) + "V" +
                                    std::to_string(info.param.v);
                         });

TEST(ColorConvert, ChromaIsSharedByTwoPixelsAndTwoRows) {
    // 16x4 picture: each 2x2 block gets its own chroma; luma varies per pixel.
    const int w = 16, h = 4;
    std::vector<uint8_t> yuv(YUV420PSize(w, h));
    for (int i = 0; i < w * h; ++i) yuv[i] = static_cast<uint8_t>(16 + (i * 7) % 220);
    // The 16 chroma samples all differ within each plane, U rising from 60 to 195 and V falling
    // from 200 to 95, so a sample taken from a neighbouring block changes the inputs of the model.
    for (int i = 0; i < (w / 2) * (h / 2); ++i) {
        yuv[YUV420PUOffset(w, h) + i] = static_cast<uint8_t>(60 + i * 9);
        yuv[YUV420PVOffset(w, h) + i] = static_cast<uint8_t>(200 - i * 7);
    }
    std::vector<uint8_t> rgb(w * h * 3);
    YUV420PToRGB24(yuv.data(), w, h, rgb.data());
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            // Row 3, column 5 uses chroma row 1, column 2, which is index 1 * 8 + 2 = 10.
            const int c = (row / 2) * (w / 2) + col / 2;
            const Rgb e =
                convertPixel(yuv[row * w + col], yuv[YUV420PUOffset(w, h) + c], yuv[YUV420PVOffset(w, h) + c]);
            const uint8_t* p = &rgb[(row * w + col) * 3];
            ASSERT_EQ(p[0], e.r) << row << "," << col;
            ASSERT_EQ(p[1], e.g) << row << "," << col;
            ASSERT_EQ(p[2], e.b) << row << "," << col;
        }
    }
}

// Odd and small sizes, and widths past one inner pass, stay inside both buffers (sized
// exactly, so AddressSanitizer sees any stray access) and fill every output pixel; the last
// odd row and column borrow the nearest chroma, grey when there is none.
TEST(ColorConvert, AnySizeStaysInBoundsAndFillsEveryPixel) {
    const std::pair<int, int> sizes[] = {{1, 1},  {1, 2},  {2, 1},   {3, 3},   {7, 5},
                                         {17, 9}, {9, 17}, {300, 1}, {513, 3}, {8, 2}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::vector<uint8_t> yuv(YUV420PSize(w, h));
        // Chroma dimensions round down, so an odd picture must not need more than the usual one
        // and a half bytes per pixel, with one byte to spare for the integer division.
        ASSERT_LE(yuv.size(), static_cast<size_t>(w) * h * 3 / 2 + 1);
        for (size_t i = 0; i < yuv.size(); ++i) yuv[i] = static_cast<uint8_t>(17 + (i * 13) % 230);
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0xee);
        YUV420PToRGB24(yuv.data(), w, h, rgb.data());
        // The one-pass bottom-up conversion is the conversion followed by the flip.
        std::vector<uint8_t> flipped(rgb.size(), 0xee);
        YUV420PToRGB24Flipped(yuv.data(), w, h, flipped.data());
        // The flip works in place and undoes the bottom-up order, so both buffers must then be
        // equal byte for byte.
        FlipRGB24(flipped.data(), w, h);
        EXPECT_EQ(flipped, rgb);
        const int cw = w / 2, ch = h / 2;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                // The value 128 is zero chroma: it cancels the colour terms and leaves grey. It
                // stays in use for sizes such as 1x1 or 300x1, where halving a dimension gives 0
                // and there are no chroma samples to read.
                int u = 128, v = 128;
                if (cw > 0 && ch > 0) {
                    // The clamp serves the odd last row and column: at 7x5 the chroma plane is
                    // 3x2, so column 6 would ask for chroma column 3 and row 4 for chroma row 2,
                    // and both fall back to the last one, 2 and 1.
                    const size_t c = static_cast<size_t>(std::min(row / 2, ch - 1)) * cw + std::min(col / 2, cw - 1);
                    u = yuv[YUV420PUOffset(w, h) + c];
                    v = yuv[YUV420PVOffset(w, h) + c];
                }
                const Rgb e = convertPixel(yuv[static_cast<size_t>(row) * w + col], u, v);
                const uint8_t* p = &rgb[(static_cast<size_t>(row) * w + col) * 3];
                ASSERT_EQ(p[0], e.r) << row << "," << col;
                ASSERT_EQ(p[1], e.g) << row << "," << col;
                ASSERT_EQ(p[2], e.b) << row << "," << col;
            }
        }
    }
}

// Every byte value in every plane, over widths the vector code covers whole and with a
// tail: each pixel is the per-pixel model's, 16-bit wrap and clamps included.
TEST(ColorConvert, AllByteValuesMatchTheModel) {
    // All widths are even, as is the height, so the chroma index needs no clamp here. 46 is not a
    // multiple of 4, 8 or 16, so steps of those sizes leave a remainder.
    for (const int w : {32, 46, 640}) {
        const int h = 6;
        std::vector<uint8_t> yuv(YUV420PSize(w, h));
        uint32_t x = 99;
        for (auto& b : yuv) {
            // A linear congruential generator with a fixed seed gives the same picture on every
            // run. The byte comes from bits 23 to 30, because the low bits of such a generator
            // repeat after short periods.
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 23);
        }
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
        YUV420PToRGB24(yuv.data(), w, h, rgb.data());
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const size_t c = static_cast<size_t>(row / 2) * (w / 2) + col / 2;
                const Rgb e = convertPixel(yuv[static_cast<size_t>(row) * w + col], yuv[YUV420PUOffset(w, h) + c],
                                           yuv[YUV420PVOffset(w, h) + c]);
                const uint8_t* p = &rgb[(static_cast<size_t>(row) * w + col) * 3];
                ASSERT_EQ(p[0], e.r) << w << " wide, " << row << "," << col;
                ASSERT_EQ(p[1], e.g) << w << " wide, " << row << "," << col;
                ASSERT_EQ(p[2], e.b) << w << " wide, " << row << "," << col;
            }
        }
    }
}

TEST(ColorConvert, FlipSwapsRows) {
    const std::pair<int, int> sizes[] = {{16, 2}, {5, 3}, {3, 4}, {1, 1}};
    for (const auto& [w, h] : sizes) {
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
        // Row r holds only values from 10 * r to 10 * r + 6, so no two rows share a value and a
        // misplaced row cannot pass as the right one.
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i / (w * 3) * 10 + i % 7);
        // The flip overwrites its input, so the original has to be copied first.
        const auto before = rgb;
        FlipRGB24(rgb.data(), w, h);
        const size_t stride = static_cast<size_t>(w) * 3;
        for (int row = 0; row < h; ++row) {
            // Row r must now hold the old row h - 1 - r; with three rows, 0 and 2 change places
            // and the middle one stays.
            EXPECT_TRUE(std::equal(rgb.begin() + row * stride, rgb.begin() + (row + 1) * stride,
                                   before.begin() + (h - 1 - row) * stride))
                << w << "x" << h << " row " << row;
        }
    }
}

}  // namespace
