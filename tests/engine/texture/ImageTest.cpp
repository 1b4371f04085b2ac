// Image decoding (PNG, JPEG including CMYK, TIFF, GIF, BMP, WebP), raw pixels and text rendering.
#include "ImageFixtures.h"

#include "engine/GXImage.h"
#include "engine/platform/GXFileUtils.h"

#include "engine/base/EngineTestSupport.h"
#include "platform/foundation/Log.h"
#include "support/JpegBytes.h"
#include "support/MainTurns.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ImageTest = enginetest::PoolTest;

// The image is already autoreleased when a test gets it, so tests read it without releasing it and
// must not keep it beyond the pool.
struct Decoded {
    gx::GXImage* image;
    bool ok;
};

// Leaving `format` out passes no hint, so the picture has to be recognised from its bytes alone.
// Several tests below pass a hint that disagrees with the bytes on purpose.
Decoded decode(const fixtures::Bytes& bytes, gx::GXImageFormat format = gx::kFmtUnKnown) {
    auto* image = new gx::GXImage();
    // Autoreleasing before the decode means a refused picture needs no cleanup of its own; the
    // object still comes back, with `ok` false.
    image->autorelease();
    return {image, image->initWithImageData(bytes.data(), bytes.size(), format)};
}

// Assumes four bytes a pixel and rows packed without padding, top row first. In a 16 pixel wide
// image, (12, 2) lies at (2 × 16 + 12) × 4 = byte 176. Nothing checks the range, so `x` and `y`
// must lie inside a picture that did decode.
const unsigned char* pixel(gx::GXImage* image, int x, int y) {
    return image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
}

TEST_F(ImageTest, AlphaPngComesBackPremultiplied) {
    Decoded d = decode(fixtures::quadrantPng(), gx::kFmtPng);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getWidth(), 16);
    EXPECT_EQ(d.image->getBitsPerComponent(), 8);
    EXPECT_TRUE(d.image->hasAlpha());
    EXPECT_TRUE(d.image->isPremultipliedAlpha());
    // Premultiplied channels are scaled by alpha: a straight 200 at alpha 128 is stored as 200 ×
    // 128 / 255, about 100. Unscaled colours here would mean the flag checked above does not match
    // the data.
    const unsigned char* half = pixel(d.image, 12, 12);
    EXPECT_EQ(std::vector<int>(half, half + 4), (std::vector<int>{100, 50, 25, 128}));
    const unsigned char* green = pixel(d.image, 12, 2);  // top row first
    EXPECT_EQ(std::vector<int>(green, green + 4), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(ImageTest, OpaqueAndPalettePngs) {
    // Three bytes a pixel go in and four come out, so the decoder has to supply the 255 checked
    // below as the alpha of every pixel.
    fixtures::Bytes rgb(2 * 2 * 3, 90);
    Decoded opaque = decode(fixtures::encodePng(2, 2, PNG_COLOR_TYPE_RGB, rgb));
    ASSERT_TRUE(opaque.ok);
    EXPECT_FALSE(opaque.image->isPremultipliedAlpha());
    EXPECT_EQ(pixel(opaque.image, 1, 1)[3], 255);

    // The last list gives an alpha for each palette entry: entry 0 is opaque and entry 1 fully
    // clear. Pixel 1 is blue at alpha 0, so premultiplying wipes its 250 to 0 as well.
    Decoded palette =
        decode(fixtures::encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, {{250, 0, 0}, {0, 0, 250}}, {255, 0}));
    ASSERT_TRUE(palette.ok);
    EXPECT_TRUE(palette.image->isPremultipliedAlpha());
    EXPECT_EQ(pixel(palette.image, 0, 0)[0], 250);
    EXPECT_EQ(std::vector<int>(pixel(palette.image, 1, 0), pixel(palette.image, 1, 0) + 4),
              (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ImageTest, OpaqueJpegHasAlpha255AndIsNotPremultiplied) {
    Decoded d = decode(fixtures::encodeJpeg(8, 8), gx::kFmtJpg);
    ASSERT_TRUE(d.ok);
    // JPEG stores no alpha, but the decoded pixels have a fourth byte, and `hasAlpha` is true for
    // that layout rather than for any transparency in the picture.
    EXPECT_TRUE(d.image->hasAlpha());
    EXPECT_FALSE(d.image->isPremultipliedAlpha());
    EXPECT_EQ(pixel(d.image, 7, 7)[3], 255);
    // JPEG is lossy, so the colour is compared within a tolerance, while the alpha the decoder
    // fills in must be exact.
    EXPECT_NEAR(pixel(d.image, 3, 3)[0], 220, 8);
}

TEST_F(ImageTest, TiffAndWebpDecode) {
    // The TIFF fixture is given a scratch path under `CORVINA_HOME`, so that variable has to be
    // set before this test runs.
    const auto scratch = std::filesystem::path(std::getenv("CORVINA_HOME")) / "t.tif";
    Decoded tiff = decode(fixtures::encodeTiff(scratch), gx::kFmtTiff);
    ASSERT_TRUE(tiff.ok);
    EXPECT_EQ(tiff.image->getWidth(), 4);
    EXPECT_TRUE(tiff.image->isPremultipliedAlpha());
    EXPECT_NEAR(pixel(tiff.image, 0, 0)[0], 100, 1);
    EXPECT_EQ(pixel(tiff.image, 3, 3)[3], 128);

    // Unlike PNG and TIFF, WebP colours stay straight even with alpha: green is still 180 at alpha
    // 64, where premultiplying would have brought it down to about 45.
    for (bool alpha : {true, false}) {
        Decoded webp = decode(fixtures::encodeWebp(alpha), gx::kFmtWebp);
        ASSERT_TRUE(webp.ok) << alpha;
        EXPECT_TRUE(webp.image->hasAlpha());
        EXPECT_FALSE(webp.image->isPremultipliedAlpha());
        EXPECT_EQ(pixel(webp.image, 2, 2)[1], 180);
        EXPECT_EQ(pixel(webp.image, 2, 2)[3], alpha ? 64 : 255);
    }
    // WebP is only taken with its hint; without it the bytes are not recognised.
    EXPECT_FALSE(decode(fixtures::encodeWebp(true)).ok);
}

TEST_F(ImageTest, BrokenInputFailsCleanly) {
    fixtures::Bytes png = fixtures::quadrantPng();
    // Half of the file still starts with the PNG signature, so it is taken for a PNG and the
    // failure has to come out of the decoding itself.
    EXPECT_FALSE(decode(fixtures::Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))).ok);
    fixtures::Bytes jpeg = fixtures::encodeJpeg(8, 8);
    EXPECT_FALSE(decode(fixtures::Bytes(jpeg.begin(), jpeg.begin() + 20)).ok);
    // These are the little-endian TIFF signature and two bytes of the four-byte directory offset,
    // so the format is recognised but the header ends too early.
    EXPECT_FALSE(decode(fixtures::Bytes{'I', 'I', '*', 0, 1, 2}).ok);
    // With the WebP hint the bytes do go to the WebP decoder, which has to refuse a container cut
    // off after its first tag.
    EXPECT_FALSE(decode(fixtures::Bytes{'R', 'I', 'F', 'F'}, gx::kFmtWebp).ok);
    EXPECT_FALSE(decode(fixtures::Bytes{1, 2, 3}).ok);
    // One object takes both failing calls, so a refused init must leave it fit for another attempt
    // and for release. It is not autoreleased, hence the explicit `release`.
    auto* image = new gx::GXImage();
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageFile("/no/such/file.png"));
    image->release();
}

// Widening the bytes to `int` lets a whole pixel be compared at once, and a mismatch prints as
// numbers rather than characters.
std::vector<int> rgba(gx::GXImage* image, int x, int y) {
    const unsigned char* p = pixel(image, x, y);
    return {p[0], p[1], p[2], p[3]};
}

// The first frame only, placed on the logical screen; uncovered pixels and the transparent
// colour come out clear, which makes the picture premultiplied.
TEST_F(ImageTest, GifFirstFrameOnItsScreen) {
    const std::vector<GifColorType> colors = {{0, 0, 0}, {250, 0, 0}, {0, 200, 0}, {10, 20, 30}};
    fixtures::GifFrame whole;
    whole.width = 4;
    whole.height = 2;
    // Row 0 is 1, 2, 3, 1 and row 1 is 3, 2, 1, 0. Hence (2, 0) must show colour 3, and (3, 1)
    // must show colour 0, which is opaque black here because this frame names no transparent
    // colour.
    whole.indices = {1, 2, 3, 1, 3, 2, 1, 0};
    fixtures::GifFrame second = whole;
    // The second frame is colour 2 throughout. Had it been drawn over the first, (0, 0) would read
    // green instead of the red expected below.
    second.indices.assign(8, 2);
    Decoded opaque = decode(fixtures::encodeGif(4, 2, colors, {whole, second}));
    ASSERT_TRUE(opaque.ok);
    EXPECT_EQ(opaque.image->getWidth(), 4);
    EXPECT_EQ(opaque.image->getHeight(), 2);
    EXPECT_TRUE(opaque.image->hasAlpha());
    EXPECT_FALSE(opaque.image->isPremultipliedAlpha());
    EXPECT_EQ(rgba(opaque.image, 0, 0), (std::vector<int>{250, 0, 0, 255}));
    EXPECT_EQ(rgba(opaque.image, 2, 0), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_EQ(rgba(opaque.image, 3, 1), (std::vector<int>{0, 0, 0, 255}));

    // An interlaced 4×5 frame at (1, 1) on a 6×7 screen, colour 0 transparent; row y holds
    // colour 1 + y % 3 except a transparent first column.
    fixtures::GifFrame inner;
    inner.left = 1;
    inner.top = 1;
    inner.width = 4;
    inner.height = 5;
    inner.transparent = 0;
    // Five interlaced rows are stored in the order 0, 4, 2, 1, 3. Their colours repeat every three
    // rows, so a decoder that kept the stored order would still match on rows 0 to 2; rows 3 and 4
    // would come out swapped and give it away.
    inner.interlaced = true;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 4; ++x) inner.indices.push_back(static_cast<unsigned char>(x == 0 ? 0 : 1 + y % 3));
    }
    // The PNG hint is wrong on purpose: the bytes are recognised as a GIF all the same.
    Decoded placed = decode(fixtures::encodeGif(6, 7, colors, {inner}), gx::kFmtPng);
    ASSERT_TRUE(placed.ok);
    EXPECT_EQ(placed.image->getWidth(), 6);
    EXPECT_EQ(placed.image->getHeight(), 7);
    EXPECT_TRUE(placed.image->isPremultipliedAlpha());
    // (0, 0) lies outside the frame, while (1, 1) is the frame's own corner holding the
    // transparent colour. Both must come out as four zero bytes, though for different reasons.
    EXPECT_EQ(rgba(placed.image, 0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(rgba(placed.image, 1, 1), (std::vector<int>{0, 0, 0, 0}));
    const std::vector<int> rowColors[3] = {{250, 0, 0, 255}, {0, 200, 0, 255}, {10, 20, 30, 255}};
    // Screen column 2 is frame column 1, the first that is not transparent, and frame row y lands
    // on screen row 1 + y.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(rgba(placed.image, 2, 1 + y), rowColors[y % 3]) << y;
    EXPECT_EQ(rgba(placed.image, 5, 6), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ImageTest, UncompressedBmps) {
    // 3×2 so that 24-bit rows carry padding: red, green, blue over white, half-clear grey, black.
    const fixtures::Bytes px = {255, 0,   0,   255, 0,   255, 0,   255, 0, 0, 255, 255,
                                255, 255, 255, 255, 100, 100, 100, 128, 0, 0, 0,   255};
    fixtures::Bytes noAlpha = px;
    // With every fourth byte 0, reading it as alpha would make the whole picture invisible. The
    // decoder has to treat such a bitmap as opaque, which the matching case below expects.
    for (size_t i = 3; i < noAlpha.size(); i += 4) noAlpha[i] = 0;  // fourth byte unused
    struct Case {
        const char* name;
        fixtures::BmpKind kind;
        fixtures::Bytes pixels;
        bool topDown;
        // Tells whether the fourth byte should count as alpha; it decides both the premultiplied
        // flag and the expected grey pixel.
        bool alpha;
    };
    const Case cases[] = {
        {"24-bit", fixtures::BmpKind::Rgb24, px, false, false},
        {"24-bit top-down", fixtures::BmpKind::Rgb24, px, true, false},
        {"32-bit with alpha", fixtures::BmpKind::Rgb32, px, false, true},
        {"32-bit, fourth byte 0", fixtures::BmpKind::Rgb32, noAlpha, false, false},
        {"32-bit masks", fixtures::BmpKind::Masked32, px, true, true},
    };
    // In the 24-bit cases a row takes 3 × 3 = 9 bytes, padded to 12, so a reader that skipped no
    // padding would go wrong from its second row on.
    for (const Case& c : cases) {
        // The JPEG hint is wrong for every case, so the bitmaps must be recognised by content. The
        // pixels are the same for both row orders, and the checks below use the same coordinates,
        // so a missed or needless flip shows up as swapped rows.
        Decoded d = decode(fixtures::encodeBmp(c.kind, 3, 2, c.pixels, c.topDown), gx::kFmtJpg);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.image->getWidth(), 3) << c.name;
        EXPECT_EQ(d.image->getHeight(), 2) << c.name;
        EXPECT_EQ(d.image->isPremultipliedAlpha(), c.alpha) << c.name;
        EXPECT_EQ(rgba(d.image, 0, 0), (std::vector<int>{255, 0, 0, 255})) << c.name;
        EXPECT_EQ(rgba(d.image, 2, 0), (std::vector<int>{0, 0, 255, 255})) << c.name;
        EXPECT_EQ(rgba(d.image, 0, 1), (std::vector<int>{255, 255, 255, 255})) << c.name;
        // With alpha, 100 × 128 / 255 gives 50. Without it, the 128 in the source is dropped and
        // the grey stays 100 at full opacity.
        const std::vector<int> grey =
            c.alpha ? std::vector<int>{50, 50, 50, 128} : std::vector<int>{100, 100, 100, 255};
        EXPECT_EQ(rgba(d.image, 1, 1), grey) << c.name;
    }
    // 8-bit with a three-colour table; 5 pixels a row, so rows are padded to 8 bytes.
    const fixtures::Bytes indices = {0, 1, 2, 1, 0, 2, 2, 1, 0, 0};
    Decoded palette = decode(fixtures::encodeBmp(fixtures::BmpKind::Palette8, 5, 2, indices, false,
                                                 {{{10, 20, 30}}, {{200, 0, 100}}, {{0, 0, 255}}}));
    ASSERT_TRUE(palette.ok);
    EXPECT_FALSE(palette.image->isPremultipliedAlpha());
    EXPECT_EQ(rgba(palette.image, 1, 0), (std::vector<int>{200, 0, 100, 255}));
    EXPECT_EQ(rgba(palette.image, 4, 0), (std::vector<int>{10, 20, 30, 255}));
    // This is the first index of the second row, 2. If the three padding bytes after the first row
    // were not skipped, the pixel would come from the padding instead.
    EXPECT_EQ(rgba(palette.image, 0, 1), (std::vector<int>{0, 0, 255, 255}));
}

// CMYK and YCCK pictures go through libjpeg's colour conversion to CMYK and come out RGB.
TEST_F(ImageTest, CmykAndYcckJpegs) {
    struct Case {
        bool ycck;
        bool adobe;
        // The plain inks are the complements of the expected colour: 255 - 55 = 200, 255 - 155 =
        // 100 and 255 - 205 = 50. That is why all three cases can share the same checks.
        std::array<unsigned char, 4> samples;
    };
    // (200, 100, 50) with no black: inverted inks under the Adobe marker, plain inks without.
    const Case cases[] = {
        {false, true, {200, 100, 50, 255}},
        {true, true, {200, 100, 50, 255}},
        {false, false, {55, 155, 205, 0}},
    };
    for (const Case& c : cases) {
        Decoded d = decode(fixtures::encodeCmykJpeg(8, 8, c.samples, c.ycck, c.adobe));
        ASSERT_TRUE(d.ok) << c.ycck << c.adobe;
        EXPECT_FALSE(d.image->isPremultipliedAlpha());
        const unsigned char* p = pixel(d.image, 5, 3);
        EXPECT_NEAR(p[0], 200, 3) << c.ycck << c.adobe;
        EXPECT_NEAR(p[1], 100, 3) << c.ycck << c.adobe;
        EXPECT_NEAR(p[2], 50, 3) << c.ycck << c.adobe;
        EXPECT_EQ(p[3], 255);
    }
    // Black ink halves each colour.
    Decoded half = decode(fixtures::encodeCmykJpeg(8, 8, {200, 100, 50, 128}, false, true));
    ASSERT_TRUE(half.ok);
    // Under the Adobe marker black is inverted as well, so 128 leaves about half the light: 200 ×
    // 128 / 255 is about 100.
    EXPECT_NEAR(pixel(half.image, 0, 0)[0], 100, 3);
}

TEST_F(ImageTest, UnknownOrBrokenDataIsRefused) {
    // The capture has to exist before the decode, or the message checked below would already have
    // gone by.
    platform::LogCapture log;
    EXPECT_FALSE(decode(fixtures::Bytes{'<', 's', 'v', 'g', '>'}).ok);
    EXPECT_TRUE(log.contains("GXImage: 5 bytes of data in no known image format"));
    const fixtures::Bytes gif =
        fixtures::encodeGif(4, 4, {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 4, 4, fixtures::Bytes(16, 1), -1, false}});
    const fixtures::Bytes bmp = fixtures::encodeBmp(fixtures::BmpKind::Rgb24, 4, 4, fixtures::Bytes(64, 9));
    for (const fixtures::Bytes* whole : {&gif, &bmp}) {
        // The whole file must decode first; otherwise the cuts below could fail for a reason that
        // has nothing to do with the missing bytes.
        ASSERT_TRUE(decode(*whole).ok);
        // (A GIF needs its frame's closing block, not the trailer after it.)
        for (size_t cut : {size_t{2}, size_t{13}, whole->size() / 2, whole->size() - 2}) {
            // Two bytes are less than a GIF signature but all of a bitmap's. Thirteen end a GIF
            // just after its screen descriptor and a bitmap one byte short of its file header. The
            // last cut takes the GIF's trailer and the closing block before it, and two bytes of
            // the bitmap's pixels.
            EXPECT_FALSE(decode(fixtures::Bytes(whole->begin(), whole->begin() + static_cast<long>(cut))).ok) << cut;
        }
    }
    // Compressed and 16-bit bitmaps are refused.
    fixtures::Bytes rle = bmp;
    // Byte 30 is the low byte of the compression field, 16 bytes into the info header that follows
    // the 14-byte file header; 1 stands for run-length coding.
    rle[30] = 1;
    EXPECT_FALSE(decode(rle).ok);
    fixtures::Bytes sixteen = bmp;
    // Byte 28 is the low byte of the bits-per-pixel field, so this turns 24 into 16 and leaves the
    // rest of the file as it was.
    sixteen[28] = 16;
    EXPECT_FALSE(decode(sixteen).ok);
    // A GIF whose frame lies on a 0×0 screen still decodes on the frame's extent.
    const fixtures::Bytes noScreen =
        fixtures::encodeGif(0, 0, {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 2, 2, fixtures::Bytes(4, 1), -1, false}});
    Decoded frameOnly = decode(noScreen);
    ASSERT_TRUE(frameOnly.ok);
    EXPECT_EQ(frameOnly.image->getWidth(), 2);
}

// A lossless WebP of a few bytes whose header declares `width` × `height`.
fixtures::Bytes tinyWebp(uint32_t width, uint32_t height) {
    fixtures::Bytes vp8l = {0x2f};  // signature, then 14 bits each of width - 1 and height - 1
    // Both sizes must lie in 1 to 16384: 0 would wrap round to all ones, and a larger width would
    // spill into the height's bits. A width of 16384 is stored as 16383, which fills its 14 bits
    // exactly. The top four bits stay 0.
    const uint32_t bits = (width - 1) | ((height - 1) << 14);
    for (int i = 0; i < 4; ++i) vp8l.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    vp8l.insert(vp8l.end(), 14, 0);
    fixtures::Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'};
    // RIFF sizes are little-endian, so the lowest byte goes out first whatever the host's own byte
    // order.
    const auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    le32(static_cast<uint32_t>(vp8l.size()));
    out.insert(out.end(), vp8l.begin(), vp8l.end());
    // The RIFF size leaves out the tag and the size field itself, so it can be filled in only once
    // everything is appended. Here 16 + 4 + 19 = 39 bytes give 31, written over the four zeros
    // left after the tag.
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
    return out;
}

// A few bytes declaring a picture over the bound are refused from the header, at once and
// without allocating it; within the bound they still decode.
TEST_F(ImageTest, TinyFilesDeclaringHugePicturesFailFast) {
    const std::vector<GifColorType> colors = {{0, 0, 0}, {9, 9, 9}};
    // A single pixel keeps the compressed data minimal, so the declared screen or the frame's
    // position alone makes the picture large.
    const fixtures::GifFrame dot{0, 0, 1, 1, {1}, -1, false};
    struct Case {
        const char* name;
        fixtures::Bytes bytes;
    };
    // The second GIF declares a 1 × 1 screen, but its frame ends at 7999 + 1 = 8000 both ways.
    // Checking the declared screen alone would let it through, so the frame's extent has to be
    // held to the bound as well.
    const Case cases[] = {
        {"GIF screen 8000 x 8000", fixtures::encodeGif(8000, 8000, colors, {dot})},
        {"GIF frame placed at 7999, 7999", fixtures::encodeGif(1, 1, colors, {{7999, 7999, 1, 1, {1}, -1, false}})},
        {"WebP 8000 x 8000", tinyWebp(8000, 8000)},
        {"WebP 16384 x 1025", tinyWebp(16384, 1025)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Confirms that the input really is tiny, so its length gives no warning of the size it
        // declares.
        EXPECT_LT(c.bytes.size(), 64u);
        // Refused from the header: the work it takes (this thread's CPU time) stays small.
        EXPECT_LT(testsupport::cpuTimeOf([&] { EXPECT_FALSE(decode(c.bytes).ok); }), std::chrono::milliseconds(50));
    }
    // A progressive JPEG is refused from its header too, before its scans are gathered.
    const std::string progressive = testsupport::progressiveJpegDeclaring(30000, 60000);
    // An empty string would be refused by the decoder as well, and the check below would then pass
    // without testing a JPEG at all.
    ASSERT_FALSE(progressive.empty());
    EXPECT_LT(testsupport::cpuTimeOf(
                  [&] { EXPECT_FALSE(decode(fixtures::Bytes(progressive.begin(), progressive.end())).ok); }),
              std::chrono::milliseconds(50));
    // 4096 × 4096 is 16,777,216 pixels, or 64 MiB at four bytes each, and must still be accepted.
    // The frame covers one pixel of it, so the full screen is produced from a few bytes.
    const Decoded bound = decode(fixtures::encodeGif(4096, 4096, colors, {dot}));
    ASSERT_TRUE(bound.ok);
    EXPECT_EQ(bound.image->getWidth(), 4096);
}

TEST_F(ImageTest, RawDataIsCheckedAgainstItsSize) {
    const fixtures::Bytes sixteen(16, 7);
    auto* image = new gx::GXImage();
    // 2 × 2 pixels at four bytes each need exactly the 16 bytes given. The same object then takes
    // every call below, so failing and succeeding inits may follow one another.
    EXPECT_TRUE(image->initWithRawData(sixteen.data(), sixteen.size(), 2, 2, 8));
    EXPECT_EQ(image->getDataLen(), 16u);
    EXPECT_FALSE(image->initWithRawData(sixteen.data(), 15, 2, 2, 8));  // short buffer
    EXPECT_FALSE(image->initWithRawData(sixteen.data(), sixteen.size(), 0, 2, 8));
    // The claimed length would cover 65536 × 1 × 4 bytes, yet the buffer really holds 16, so the
    // call has to refuse before it copies anything.
    EXPECT_FALSE(image->initWithRawData(sixteen.data(), SIZE_MAX, 65536, 1, 8));
    // Raw data can also come in through the general entry point; it has no header, so the width,
    // height and bits per component must be passed along.
    EXPECT_TRUE(image->initWithImageData(sixteen.data(), 16, gx::kFmtRawData, 2, 2, 8));
    image->release();
}

// First and last rows holding any ink.
std::pair<int, int> inkRows(gx::GXImage* image) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < image->getHeight(); ++y) {
        for (int x = 0; x < image->getWidth(); ++x) {
            if (pixel(image, x, y)[3] != 0) {
                if (first < 0) first = y;
                last = y;
                // One inked pixel settles the row, so the rest of it is skipped.
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(ImageTest, CjkTextRendersWithInkedGlyphs) {
    auto* image = new gx::GXImage();
    image->autorelease();
    // A box of 0 × 0 lets the bitmap take its size from the text.
    ASSERT_TRUE(image->initWithStringShadowStroke("你好，世界", 0, 0, gx::kAlignTopLeft, "微软雅黑", 24));
    EXPECT_TRUE(image->isPremultipliedAlpha());
    // Five characters at size 24 could take 120 pixels; asking for four leaves room for a narrower
    // comma.
    EXPECT_GE(image->getWidth(), 24 * 4);
    // Each ideograph has ink in its own column band.
    for (int c = 0; c < 2; ++c) {
        int ink = 0;
        for (int y = 0; y < image->getHeight(); ++y) {
            // Counting pixels above half opacity ignores faint edges. The bands are columns 0 to
            // 23 and 24 to 47, so a glyph that failed to draw leaves its own band empty even if
            // its neighbour is fine.
            for (int x = c * 24; x < (c + 1) * 24; ++x) ink += pixel(image, x, y)[3] > 128;
        }
        EXPECT_GT(ink, 20) << c;
    }
    const gx::GXSize two = gx::calculateStringSize("ab\n你好世界", "Helvetica", 20, gx::GXSizeZero);
    const gx::GXSize one = gx::calculateStringSize("你好世界", "Helvetica", 20, gx::GXSizeZero);
    // The widest line sets the width, and "ab" is narrower than the four ideographs, so adding it
    // changes the height alone.
    EXPECT_FLOAT_EQ(two.width, one.width);
    EXPECT_FLOAT_EQ(two.height, 2 * one.height);
    // Wrapped to a box narrower than the text: more lines, none wider than the box.
    const gx::GXSize wrapped = gx::calculateStringSize("你好世界你好世界", "Helvetica", 20, gx::GXSize(50, 0));
    // At about 20 pixels a glyph, two fit into 50 and a third would reach 60, so eight characters
    // take about four lines; the check below asks for at least three. The box height of 0 leaves
    // the height open.
    EXPECT_LE(wrapped.width, 50);
    EXPECT_GE(wrapped.height, 3 * one.height);
}

// Each line is measured within the box's height too: a box lower than the text holds the
// measure and the bitmap to the box, wrapped or not; the text is drawn clipped to it.
TEST_F(ImageTest, TextIsHeldToTheBoxHeight) {
    const gx::GXSize line = gx::calculateStringSize("你好", "Sans", 20, gx::GXSizeZero);
    // The 10 pixel box used below has to be lower than one line, or nothing would be cut.
    ASSERT_GT(line.height, 10);
    const std::string longText = "你好世界你好世界你好世界你好世界你好世界你好世界你好世界你好";
    // Thirty characters at about ten to a 200 pixel line make three lines, which ensures that the
    // long text really wraps.
    ASSERT_GE(gx::calculateStringSize(longText.c_str(), "Sans", 20, gx::GXSize(200, 0)).height, 3 * line.height);
    for (const std::string& text : {std::string("你好"), longText}) {
        const gx::GXSize held = gx::calculateStringSize(text.c_str(), "Sans", 20, gx::GXSize(200, 10));
        EXPECT_EQ(held.height, 10) << text;
        EXPECT_LE(held.width, 200) << text;
        auto* image = new gx::GXImage();
        image->autorelease();
        ASSERT_TRUE(image->initWithStringShadowStroke(text.c_str(), 200, 10, gx::kAlignTopLeft, "Sans", 20));
        // The bitmap takes the full box even though the short text is much narrower than 200.
        EXPECT_EQ(image->getWidth(), 200) << text;
        EXPECT_EQ(image->getHeight(), 10) << text;
        // -1 would mean a blank bitmap: text cut to the box must still show some ink.
        EXPECT_GE(inkRows(image).first, 0) << text;
    }
    // A box two and a bit lines high keeps the rows that start inside it.
    const float box = 2 * line.height + 4;
    EXPECT_EQ(gx::calculateStringSize(longText.c_str(), "Sans", 20, gx::GXSize(200, box)).height, box);
    // The box caps the height but does not stretch it: one line in a taller box still measures one
    // line.
    EXPECT_EQ(gx::calculateStringSize("你好", "Sans", 20, gx::GXSize(200, box)).height, line.height);
}

TEST_F(ImageTest, TextAlignsVerticallyInItsBoxAndLeavesShadowAndStrokeMargins) {
    const gx::GXSize dim = gx::calculateStringSize("Hg", "Sans", 16, gx::GXSizeZero);
    int firstRow[3];
    // The order is top, middle, bottom; the mask that names no vertical side centres the text, as
    // the offsets checked below show.
    const gx::GXTextAlignMask masks[3] = {gx::kAlignTopLeft, gx::kAlignLeft, gx::kAlignBottomLeft};
    for (int i = 0; i < 3; ++i) {
        auto* image = new gx::GXImage();
        image->autorelease();
        ASSERT_TRUE(image->initWithStringShadowStroke("Hg", 0, 100, masks[i], "Sans", 16));
        EXPECT_EQ(image->getHeight(), 100);
        firstRow[i] = inkRows(image).first;
    }
    // Subtracting the top-aligned row cancels the blank rows above the glyphs. Text 19 high in the
    // 100 box must move down by 40.5, cut to 40, when centred and by 81 at the bottom.
    EXPECT_EQ(firstRow[1] - firstRow[0], static_cast<int>((100 - dim.height) * 0.5f));
    EXPECT_EQ(firstRow[2] - firstRow[0], static_cast<int>(100 - dim.height));

    auto* shadowed = new gx::GXImage();
    shadowed->autorelease();
    ASSERT_TRUE(shadowed->initWithStringShadowStroke("Hg", 0, 0, gx::kAlignTopLeft, "Sans", 16, 1, 1, 1, true, -3.7f,
                                                     2.2f, 1, 0));
    // The margin is the size of the offset with its fraction cut and its sign ignored: -3.7 adds 3
    // columns and 2.2 adds 2 rows.
    EXPECT_EQ(shadowed->getWidth(), dim.width + 3);
    EXPECT_EQ(shadowed->getHeight(), dim.height + 2);
    auto* stroked = new gx::GXImage();
    stroked->autorelease();
    ASSERT_TRUE(stroked->initWithStringShadowStroke("Hg", 0, 0, gx::kAlignTopLeft, "Sans", 16, 1, 1, 1, false, 0, 0, 0,
                                                    0, true, 1, 0, 0, 1.2f));
    // A stroke of 1.2 adds 2 in total to each dimension, not 2 on each side.
    EXPECT_EQ(stroked->getWidth(), dim.width + 2);
    EXPECT_EQ(stroked->getHeight(), dim.height + 2);
    auto* none = new gx::GXImage();
    EXPECT_FALSE(none->initWithStringShadowStroke(nullptr, 0, 0, gx::kAlignTopLeft, "Sans", 16));
    none->release();
    gx::GXFileUtils::purgeFileUtils();
}

// Faces are shared by every size: text drawn at one size, then another, then the first again
// comes out at each size, the first and last alike to the byte.
TEST_F(ImageTest, TextSizesTakenInTurnEachDrawAtTheirOwnSize) {
    // The images are autoreleased, so all three stay alive together for the comparisons below. The
    // lambda returns a value, which rules out `ASSERT_TRUE` inside it, as that macro returns
    // without one.
    const auto draw = [](int size) {
        auto* image = new gx::GXImage();
        image->autorelease();
        EXPECT_TRUE(image->initWithStringShadowStroke("Hg你好", 0, 0, gx::kAlignTopLeft, "Sans", size));
        return image;
    };
    gx::GXImage* small = draw(16);
    gx::GXImage* large = draw(32);
    gx::GXImage* again = draw(16);
    const auto inkHeight = [](gx::GXImage* image) {
        const auto [top, bottom] = inkRows(image);
        return bottom - top + 1;
    };
    // If the shared face had stayed at size 16, both heights would be equal. The slack of 3 allows
    // for rounding of the glyph outlines to pixels.
    EXPECT_NEAR(inkHeight(large), 2 * inkHeight(small), 3);
    EXPECT_GT(large->getWidth(), 2 * small->getWidth() - 4);
    // Equal dimensions are required first, so that comparing over the length of `small` cannot run
    // past the end of `again`.
    ASSERT_EQ(again->getWidth(), small->getWidth());
    ASSERT_EQ(again->getHeight(), small->getHeight());
    EXPECT_EQ(std::memcmp(again->getData(), small->getData(), small->getDataLen()), 0);
}

}  // namespace
