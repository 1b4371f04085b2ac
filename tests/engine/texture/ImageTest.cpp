// Image decoding (PNG, JPEG, TIFF, WebP), raw pixels and text rendering.
#include "ImageFixtures.h"

#include "engine/GXImage.h"
#include "engine/platform/GXFileUtils.h"

#include "engine/base/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using ImageTest = enginetest::PoolTest;

struct Decoded {
    gx::GXImage* image;
    bool ok;
};

Decoded decode(const fixtures::Bytes& bytes, gx::GXImageFormat format = gx::kFmtUnKnown) {
    auto* image = new gx::GXImage();
    image->autorelease();
    return {image, image->initWithImageData(bytes.data(), bytes.size(), format)};
}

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
    const unsigned char* half = pixel(d.image, 12, 12);
    EXPECT_EQ(std::vector<int>(half, half + 4), (std::vector<int>{100, 50, 25, 128}));
    const unsigned char* green = pixel(d.image, 12, 2);  // top row first
    EXPECT_EQ(std::vector<int>(green, green + 4), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(ImageTest, OpaqueAndPalettePngs) {
    fixtures::Bytes rgb(2 * 2 * 3, 90);
    Decoded opaque = decode(fixtures::encodePng(2, 2, PNG_COLOR_TYPE_RGB, rgb));
    ASSERT_TRUE(opaque.ok);
    EXPECT_FALSE(opaque.image->isPremultipliedAlpha());
    EXPECT_EQ(pixel(opaque.image, 1, 1)[3], 255);

    Decoded palette = decode(fixtures::encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1},
                                                 {{250, 0, 0}, {0, 0, 250}}, {255, 0}));
    ASSERT_TRUE(palette.ok);
    EXPECT_TRUE(palette.image->isPremultipliedAlpha());
    EXPECT_EQ(pixel(palette.image, 0, 0)[0], 250);
    EXPECT_EQ(std::vector<int>(pixel(palette.image, 1, 0), pixel(palette.image, 1, 0) + 4),
              (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ImageTest, OpaqueJpegHasAlpha255AndIsNotPremultiplied) {
    Decoded d = decode(fixtures::encodeJpeg(8, 8), gx::kFmtJpg);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.image->hasAlpha());
    EXPECT_FALSE(d.image->isPremultipliedAlpha());
    EXPECT_EQ(pixel(d.image, 7, 7)[3], 255);
    EXPECT_NEAR(pixel(d.image, 3, 3)[0], 220, 8);
}

TEST_F(ImageTest, TiffAndWebpDecode) {
    const auto scratch = std::filesystem::path(std::getenv("CORVINA_HOME")) / "t.tif";
    Decoded tiff = decode(fixtures::encodeTiff(scratch), gx::kFmtTiff);
    ASSERT_TRUE(tiff.ok);
    EXPECT_EQ(tiff.image->getWidth(), 4);
    EXPECT_TRUE(tiff.image->isPremultipliedAlpha());
    EXPECT_NEAR(pixel(tiff.image, 0, 0)[0], 100, 1);
    EXPECT_EQ(pixel(tiff.image, 3, 3)[3], 128);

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
    EXPECT_FALSE(decode(fixtures::Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))).ok);
    fixtures::Bytes jpeg = fixtures::encodeJpeg(8, 8);
    EXPECT_FALSE(decode(fixtures::Bytes(jpeg.begin(), jpeg.begin() + 20)).ok);
    EXPECT_FALSE(decode(fixtures::Bytes{'I', 'I', '*', 0, 1, 2}).ok);
    EXPECT_FALSE(decode(fixtures::Bytes{'R', 'I', 'F', 'F'}, gx::kFmtWebp).ok);
    EXPECT_FALSE(decode(fixtures::Bytes{1, 2, 3}).ok);
    auto* image = new gx::GXImage();
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageFile("/no/such/file.png"));
    image->release();
}

TEST_F(ImageTest, RawDataIsCheckedAgainstItsSize) {
    const fixtures::Bytes sixteen(16, 7);
    auto* image = new gx::GXImage();
    EXPECT_TRUE(image->initWithRawData(sixteen.data(), sixteen.size(), 2, 2, 8));
    EXPECT_EQ(image->getDataLen(), 16u);
    EXPECT_FALSE(image->initWithRawData(sixteen.data(), 15, 2, 2, 8));  // short buffer
    EXPECT_FALSE(image->initWithRawData(sixteen.data(), sixteen.size(), 0, 2, 8));
    EXPECT_FALSE(image->initWithRawData(sixteen.data(), SIZE_MAX, 65536, 1, 8));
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
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(ImageTest, CjkTextRendersWithInkedGlyphs) {
    auto* image = new gx::GXImage();
    image->autorelease();
    ASSERT_TRUE(image->initWithStringShadowStroke("你好，世界", 0, 0, gx::kAlignTopLeft, "微软雅黑", 24));
    EXPECT_TRUE(image->isPremultipliedAlpha());
    EXPECT_GE(image->getWidth(), 24 * 4);
    // Each ideograph has ink in its own column band.
    for (int c = 0; c < 2; ++c) {
        int ink = 0;
        for (int y = 0; y < image->getHeight(); ++y) {
            for (int x = c * 24; x < (c + 1) * 24; ++x) ink += pixel(image, x, y)[3] > 128;
        }
        EXPECT_GT(ink, 20) << c;
    }
    const gx::GXSize two = gx::calculateStringSize("ab\n你好世界", "Helvetica", 20, gx::GXSizeZero);
    const gx::GXSize one = gx::calculateStringSize("你好世界", "Helvetica", 20, gx::GXSizeZero);
    EXPECT_FLOAT_EQ(two.width, one.width);
    EXPECT_FLOAT_EQ(two.height, 2 * one.height);
    // Wrapped to a box narrower than the text: more lines, none wider than the box.
    const gx::GXSize wrapped = gx::calculateStringSize("你好世界你好世界", "Helvetica", 20, gx::GXSize(50, 0));
    EXPECT_LE(wrapped.width, 50);
    EXPECT_GE(wrapped.height, 3 * one.height);
}

// Each line is measured within the box's height too: a box lower than the text holds the
// measure and the bitmap to the box, wrapped or not; the text is drawn clipped to it.
TEST_F(ImageTest, TextIsHeldToTheBoxHeight) {
    const gx::GXSize line = gx::calculateStringSize("你好", "Sans", 20, gx::GXSizeZero);
    ASSERT_GT(line.height, 10);
    const std::string longText = "你好世界你好世界你好世界你好世界你好世界你好世界你好世界你好";
    ASSERT_GE(gx::calculateStringSize(longText.c_str(), "Sans", 20, gx::GXSize(200, 0)).height, 3 * line.height);
    for (const std::string& text : {std::string("你好"), longText}) {
        const gx::GXSize held = gx::calculateStringSize(text.c_str(), "Sans", 20, gx::GXSize(200, 10));
        EXPECT_EQ(held.height, 10) << text;
        EXPECT_LE(held.width, 200) << text;
        auto* image = new gx::GXImage();
        image->autorelease();
        ASSERT_TRUE(image->initWithStringShadowStroke(text.c_str(), 200, 10, gx::kAlignTopLeft, "Sans", 20));
        EXPECT_EQ(image->getWidth(), 200) << text;
        EXPECT_EQ(image->getHeight(), 10) << text;
        EXPECT_GE(inkRows(image).first, 0) << text;
    }
    // A box two and a bit lines high keeps the rows that start inside it.
    const float box = 2 * line.height + 4;
    EXPECT_EQ(gx::calculateStringSize(longText.c_str(), "Sans", 20, gx::GXSize(200, box)).height, box);
    EXPECT_EQ(gx::calculateStringSize("你好", "Sans", 20, gx::GXSize(200, box)).height, line.height);
}

TEST_F(ImageTest, TextAlignsVerticallyInItsBoxAndLeavesShadowAndStrokeMargins) {
    const gx::GXSize dim = gx::calculateStringSize("Hg", "Sans", 16, gx::GXSizeZero);
    int firstRow[3];
    const gx::GXTextAlignMask masks[3] = {gx::kAlignTopLeft, gx::kAlignLeft, gx::kAlignBottomLeft};
    for (int i = 0; i < 3; ++i) {
        auto* image = new gx::GXImage();
        image->autorelease();
        ASSERT_TRUE(image->initWithStringShadowStroke("Hg", 0, 100, masks[i], "Sans", 16));
        EXPECT_EQ(image->getHeight(), 100);
        firstRow[i] = inkRows(image).first;
    }
    EXPECT_EQ(firstRow[1] - firstRow[0], static_cast<int>((100 - dim.height) * 0.5f));
    EXPECT_EQ(firstRow[2] - firstRow[0], static_cast<int>(100 - dim.height));

    auto* shadowed = new gx::GXImage();
    shadowed->autorelease();
    ASSERT_TRUE(shadowed->initWithStringShadowStroke("Hg", 0, 0, gx::kAlignTopLeft, "Sans", 16, 1, 1, 1, true,
                                                     -3.7f, 2.2f, 1, 0));
    EXPECT_EQ(shadowed->getWidth(), dim.width + 3);
    EXPECT_EQ(shadowed->getHeight(), dim.height + 2);
    auto* stroked = new gx::GXImage();
    stroked->autorelease();
    ASSERT_TRUE(stroked->initWithStringShadowStroke("Hg", 0, 0, gx::kAlignTopLeft, "Sans", 16, 1, 1, 1, false, 0,
                                                    0, 0, 0, true, 1, 0, 0, 1.2f));
    EXPECT_EQ(stroked->getWidth(), dim.width + 2);
    EXPECT_EQ(stroked->getHeight(), dim.height + 2);
    auto* none = new gx::GXImage();
    EXPECT_FALSE(none->initWithStringShadowStroke(nullptr, 0, 0, gx::kAlignTopLeft, "Sans", 16));
    none->release();
    gx::GXFileUtils::purgeFileUtils();
}

}  // namespace
