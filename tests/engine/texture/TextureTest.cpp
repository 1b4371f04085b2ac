// Textures in every pixel format, the texture cache and the PVR loader on Mesa.
#include "ImageFixtures.h"
#include "TextureTestSupport.h"

#include "engine/GXImage.h"
#include "engine/platform/GXFileUtilsLinux.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTexturePVR.h"

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// Runs pixel conversion, uploads, text textures, the shared texture cache and the PVR loader
// against a live GL context. The fixture gives the shared file utilities a scratch folder as
// bundle path, so a test writes a file below root and then loads it, by relative name through the
// cache or by full path through loadPvr. Default alpha format is class-wide state that outlives a
// texture, so teardown puts it back. Textures made with new are released by the test, while those
// returned by addImage are borrowed from the cache.
class TextureTest : public enginetest::TextureGLTest {
protected:
    // The early return is needed because a fatal failure in the base SetUp only leaves that
    // function; without it this body would go on without a working context. The base teardown
    // purges the file utilities, so the bundle path has to be set again for each test.
    void SetUp() override {
        TextureGLTest::SetUp();
        if (HasFatalFailure()) return;
        // CORVINA_HOME must be set by the time this runs.
        root = fs::path(std::getenv("CORVINA_HOME")) / "textures";
        fs::create_directories(root);
        // The cast is unchecked and relies on the shared instance being the Linux implementation,
        // which is where setBundlePath is reached.
        static_cast<gx::GXFileUtilsLinux*>(gx::GXFileUtils::sharedFileUtils())->setBundlePath(root.string());
    }
    // The folder goes last, after the base teardown has purged the texture cache and the file
    // utilities that point into it.
    void TearDown() override {
        gx::GXTexture2D::setDefaultAlphaPixelFormat(gx::kGXTexture2DPixelFormat_RGBA8888);
        TextureGLTest::TearDown();
        fs::remove_all(root);
    }
    // Makes an opaque red image of w × h pixels, four bytes each, so 5 × 3 takes 60 bytes. The
    // image is autoreleased: callers pass it on and must not release it.
    gx::GXImage* rawImage(int w, int h) {
        auto* image = new gx::GXImage();
        image->autorelease();
        // Widening w before multiplying keeps the whole product in size_t instead of int.
        Bytes px(static_cast<size_t>(w) * h * 4, 0);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = 255;
            px[i + 3] = 255;
        }
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(image->initWithRawData(px.data(), px.size(), w, h, 8));
        return image;
    }
    fs::path root;
};

// Reads the first two bytes in the machine's own byte order, so expected values can be written as
// 16-bit numbers. The copy avoids casting a byte pointer; v must hold at least two bytes.
uint16_t word(const std::vector<unsigned char>& v) {
    uint16_t w;
    std::memcpy(&w, v.data(), 2);
    return w;
}

TEST_F(TextureTest, OpaqueRedInSixteenBitFormats) {
    const unsigned char red[4] = {255, 0, 0, 255};
    // Four bits per channel from the top: F for red, 0 for green and blue, F for alpha.
    EXPECT_EQ(word(gx::GXTexture2D::convertPixels(red, 1, true, gx::kGXTexture2DPixelFormat_RGBA4444)), 0xF00F);
    // Five bits of red on top give 0xF800, and the single alpha bit at the bottom adds 1.
    EXPECT_EQ(word(gx::GXTexture2D::convertPixels(red, 1, true, gx::kGXTexture2DPixelFormat_RGB5A1)), 0xF801);
    EXPECT_EQ(word(gx::GXTexture2D::convertPixels(red, 1, true, gx::kGXTexture2DPixelFormat_RGB565)), 0xF800);
    // RGB565 has no alpha bit, so changing the flag leaves the word as it was.
    EXPECT_EQ(word(gx::GXTexture2D::convertPixels(red, 1, false, gx::kGXTexture2DPixelFormat_RGB565)), 0xF800);
    EXPECT_EQ(gx::GXTexture2D::convertPixels(red, 1, true, gx::kGXTexture2DPixelFormat_A8),
              std::vector<unsigned char>{255});
    // For RGBA8888 an empty vector is expected, not a copy of the four bytes.
    EXPECT_TRUE(gx::GXTexture2D::convertPixels(red, 1, true, gx::kGXTexture2DPixelFormat_RGBA8888).empty());
    // The cast passes a bare number instead of a named format; the expected answer is all ones,
    // the unsigned form of −1.
    EXPECT_EQ(gx::GXTexture2D::bitsPerPixelForFormat(static_cast<gx::GXTexture2DPixelFormat>(10)), 0xFFFFFFFFu);
}

// The expected alignment is the largest power of two, up to 8, that divides the bytes in a row.
// RGB888 at width 3 has 9 bytes and gets 1; RGB5A1 at width 3 has 6 and gets 2; RGBA8888 at width
// 4 has 16 and gets 8.
TEST_F(TextureTest, EveryPixelFormatUploadsWithItsRowAlignment) {
    struct Case {
        gx::GXTexture2DPixelFormat format;
        unsigned width;
        GLint alignment;
    } cases[] = {{gx::kGXTexture2DPixelFormat_RGB888, 3, 1}, {gx::kGXTexture2DPixelFormat_RGBA8888, 4, 8},
                 {gx::kGXTexture2DPixelFormat_RGB565, 2, 4}, {gx::kGXTexture2DPixelFormat_RGB565, 1, 2},
                 {gx::kGXTexture2DPixelFormat_A8, 3, 1},     {gx::kGXTexture2DPixelFormat_I8, 8, 8},
                 {gx::kGXTexture2DPixelFormat_AI88, 2, 4},   {gx::kGXTexture2DPixelFormat_RGBA4444, 4, 8},
                 {gx::kGXTexture2DPixelFormat_RGB5A1, 3, 2}};
    // 256 bytes cover the largest case, 4 × 2 pixels of RGBA8888, which reads 32.
    const Bytes data(64 * 4, 0x55);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto* texture = new gx::GXTexture2D();
        // Errors stay recorded until read, so older ones are cleared for the check below to speak
        // of this upload only.
        gx::drainGLErrors();
        // The content is half a pixel narrower than the texture, so getMaxS must be a real
        // fraction, 2.5 / 3 at width 3, and not simply 1.
        EXPECT_TRUE(texture->initWithData(data.data(), c.format, c.width, 2, gx::GXSize(c.width - 0.5f, 2)));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(gx::guardedGetInteger(GL_UNPACK_ALIGNMENT), c.alignment);
        EXPECT_NE(texture->getName(), 0u);
        EXPECT_FLOAT_EQ(texture->getMaxS(), (c.width - 0.5f) / c.width);
        EXPECT_NE(texture->getShaderProgram(), nullptr);
        texture->release();
    }
}

TEST_F(TextureTest, ImagesTakeTheDefaultAlphaFormatAndTheMaximumSize) {
    for (auto format :
         {gx::kGXTexture2DPixelFormat_RGBA8888, gx::kGXTexture2DPixelFormat_RGBA4444,
          gx::kGXTexture2DPixelFormat_RGB5A1, gx::kGXTexture2DPixelFormat_RGB565, gx::kGXTexture2DPixelFormat_A8,
          gx::kGXTexture2DPixelFormat_RGB888, gx::kGXTexture2DPixelFormat_I8, gx::kGXTexture2DPixelFormat_AI88}) {
        // Has to precede initWithImage, which takes its target format from this setting.
        gx::GXTexture2D::setDefaultAlphaPixelFormat(format);
        auto* texture = new gx::GXTexture2D();
        gx::drainGLErrors();
        ASSERT_TRUE(texture->initWithImage(rawImage(5, 3)));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << format;
        EXPECT_EQ(texture->getPixelFormat(), format);
        texture->release();
    }
    // The loop ends with AI88 set; the size checks below should run in the usual format.
    gx::GXTexture2D::setDefaultAlphaPixelFormat(gx::kGXTexture2DPixelFormat_RGBA8888);
    // The limit is asked for, not assumed, since it depends on the driver. A height of 1 keeps the
    // image small: a limit of 16384 would need 64 KiB.
    const int max = gx::GXConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    auto* atMax = new gx::GXTexture2D();
    EXPECT_TRUE(atMax->initWithImage(rawImage(max, 1)));
    atMax->release();
    auto* tooWide = new gx::GXTexture2D();
    // One pixel over the limit is refused before a GL name is kept. Unlike the PVR loader, a
    // refused texture still belongs to the caller, so it can be tried again with null and needs
    // its release.
    EXPECT_FALSE(tooWide->initWithImage(rawImage(max + 1, 1)));
    EXPECT_EQ(tooWide->getName(), 0u);
    EXPECT_FALSE(tooWide->initWithImage(nullptr));
    tooWide->release();
}

TEST_F(TextureTest, TextTexturesAndTheirAlignmentCodes) {
    gx::_gxFontDefinition font;
    font.m_fontName = "Helvetica";
    font.m_fontSize = 18;
    font.m_alignment = gx::kGXTextAlignmentRight;
    font.m_vertAlignment = gx::kGXVerticalTextAlignmentCenter;
    font.m_dimensions = gx::GXSize(120, 40);
    auto* texture = new gx::GXTexture2D();
    ASSERT_TRUE(texture->initWithString("礼物 x3", font));
    // The texture takes its size from m_dimensions, not from the extent of the drawn text.
    EXPECT_EQ(texture->getPixelsWide(), 120u);
    EXPECT_EQ(texture->getPixelsHigh(), 40u);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();
    // A bare 3 instead of a named vertical alignment has to make init fail.
    font.m_vertAlignment = 3;
    auto* refused = new gx::GXTexture2D();
    EXPECT_FALSE(refused->initWithString("x", font));
    refused->release();
}

TEST_F(TextureTest, CacheKeepsOneTexturePerFullPath) {
    fixtures::writeFile(root / "sub/Hero.PNG", fixtures::quadrantPng());
    fixtures::writeFile(root / "d.png/photo.jpg", fixtures::encodeJpeg(8, 8));
    gx::GXTextureCache* cache = gx::GXTextureCache::sharedTextureCache();
    gx::GXTexture2D* hero = cache->addImage("sub/Hero.PNG");
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->hasPremultipliedAlpha());
    // With sub as a search path, the short name resolves to the same full path, so the lookup must
    // return the same pointer and leave the count at 1.
    gx::GXFileUtils::sharedFileUtils()->addSearchPath("sub");
    EXPECT_EQ(cache->addImage("Hero.PNG"), hero);  // another name of the same file
    EXPECT_EQ(cache->addImage((root / "sub/Hero.PNG").c_str()), hero);
    EXPECT_EQ(cache->textureForKey("sub/Hero.PNG"), hero);
    EXPECT_EQ(cache->count(), 1u);
    // ".png" anywhere in the path picks the PNG hint; the decoder still knows the JPEG bytes.
    EXPECT_NE(cache->addImage("d.png/photo.jpg"), nullptr);
    // Only the name is examined here; none of these files exist.
    EXPECT_EQ(gx::GXTextureCache::imageFormatForPath("a/b.jpeg"), gx::kFmtJpg);
    EXPECT_EQ(gx::GXTextureCache::imageFormatForPath("a/b.tiff"), gx::kFmtTiff);
    EXPECT_EQ(gx::GXTextureCache::imageFormatForPath("a/b.bmp"), gx::kFmtUnKnown);
    EXPECT_EQ(cache->addImage("x.pkm"), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    // Hero and the photo. The two failed loads must leave no entry behind.
    EXPECT_EQ(cache->count(), 2u);

    // Removal resolves the relative name as addImage does. The cache may have held the last
    // reference, so hero is not used from here on; loading again brings the count from 1 back to
    // 2.
    cache->removeTextureForKey("sub/Hero.PNG");
    EXPECT_EQ(cache->textureForKey("sub/Hero.PNG"), nullptr);
    EXPECT_NE(cache->addImage("sub/Hero.PNG"), nullptr);
    EXPECT_EQ(cache->count(), 2u);

    gx::GXTexture2D* ui = cache->addUIImage(rawImage(2, 2), "white");
    ASSERT_NE(ui, nullptr);
    // The key alone decides: the second image, though of another size, is ignored.
    EXPECT_EQ(cache->addUIImage(rawImage(4, 4), "white"), ui);
    // Without a key nothing is cached. A retain count of 1 shows the caller is the sole owner and
    // has to release it.
    gx::GXTexture2D* owned = cache->addUIImage(rawImage(2, 2), nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->retainCount(), 1u);
    owned->release();
}

// Plain copies of what the loader reported, usable after it is gone. After a failed load the
// fields other than ok stay zero or empty.
struct PvrResult {
    bool ok;
    unsigned levels;
    std::vector<unsigned> lengths;
    GLuint name;
    GLint minFilter;
};

// Balances ownership on both paths. The count starts at 2; a failing init takes one away itself,
// on success the inner release does so, and the last release frees the object either way.
PvrResult loadPvr(const fs::path& path) {
    auto* pvr = new gx::GXTexturePVR();
    pvr->retain();  // keep it readable after a failure released it once
    PvrResult r{pvr->initWithContentsOfFile(path.c_str()), 0, {}, 0, 0};
    if (r.ok) {
        // Queries whatever is bound to GL_TEXTURE_2D, so it depends on the loader leaving its
        // texture bound.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &r.minFilter);
        r.levels = pvr->getNumberOfMipmaps();
        for (unsigned i = 0; i < r.levels; ++i) r.lengths.push_back(pvr->getMipmapLength(i));
        r.name = pvr->getName();
        pvr->release();
    }
    pvr->release();
    return r;
}

TEST_F(TextureTest, PvrVersion2CutsMipLevels) {
    // 340 bytes are a full chain at four bytes per pixel: 256 for 8 × 8, 64 for 4 × 4, 16 for 2 ×
    // 2 and 4 for 1 × 1.
    fixtures::writeFile(root / "a.pvr", fixtures::pvrV2(8, 8, 0x12, 340, 340));
    PvrResult r = loadPvr(root / "a.pvr");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.levels, 4u);
    EXPECT_EQ(r.lengths, (std::vector<unsigned>{256, 64, 16, 4}));
    EXPECT_NE(r.name, 0u);
    EXPECT_EQ(r.minFilter, GL_LINEAR_MIPMAP_NEAREST);

    // No pixel data still counts as a successful load, but with no levels and no GL name; success
    // alone does not mean there is something to draw.
    fixtures::writeFile(root / "empty.pvr", fixtures::pvrV2(8, 8, 0x12, 0, 0));
    r = loadPvr(root / "empty.pvr");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.levels, 0u);
    EXPECT_EQ(r.name, 0u);
}

TEST_F(TextureTest, PvrVersion3WithMetadataAndCompressedCopies) {
    // One 4 × 4 level at four bytes per pixel is 64 bytes. The metadata before it must be skipped
    // and not counted in the level's length.
    Bytes v3 = fixtures::pvrV3(4, 4, fixtures::kV3RGBA8888, 1, 12, 64, 2);
    fixtures::writeFile(root / "m.pvr", v3);
    fixtures::writeFile(root / "m.pvr.gz", fixtures::gzipped(v3));
    fixtures::writeFile(root / "m.pvr.gxz", fixtures::gxz(v3));
    for (const char* name : {"m.pvr", "m.pvr.gz", "m.pvr.gxz"}) {
        PvrResult r = loadPvr(root / name);
        ASSERT_TRUE(r.ok) << name;
        EXPECT_EQ(r.lengths, std::vector<unsigned>{64}) << name;
        // A single level gets plain linear filtering, where the chain in the version 2 test gets a
        // mipmap filter.
        EXPECT_EQ(r.minFilter, GL_LINEAR);
    }
    // Through the texture: it takes the name and the class-wide premultiplied setting.
    gx::GXTexture2D::setPVRImagesHavePremultipliedAlpha(false);
    gx::GXTexture2D* texture = gx::GXTextureCache::sharedTextureCache()->addImage("m.pvr.gxz");
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_FALSE(texture->hasMipmaps());
    EXPECT_EQ(texture->getPixelsWide(), 4u);
}

// Works on its own copy. An n beyond the current size would pad with zeros instead of cutting.
Bytes cut(Bytes bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

// Each file breaks one rule. A version 3 header has 52 bytes, so 51 is one short; the first level
// of 8 × 8 needs 256 bytes where 200 are given; 16 × 16 needs 1024 where 100 are given.
TEST_F(TextureTest, BadPvrFilesFailCleanly) {
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"v3-51.pvr", cut(fixtures::pvrV3(4, 4, fixtures::kV3RGBA8888, 0, 0, 0), 51)},
        {"pvrtc.pvr", fixtures::pvrV2(8, 8, 0x19, 32, 32)},
        {"bgra.pvr", fixtures::pvrV2(2, 2, 0x1A, 16, 16)},
        {"long-v2.pvr", fixtures::pvrV2(8, 8, 0x12, 340, 300)},
        {"short-level.pvr", fixtures::pvrV2(8, 8, 0x12, 200, 200)},
        {"many-levels.pvr", fixtures::pvrV2(1, 1, 0x12, 17 * 16, 17 * 16)},
        {"meta-past-end.pvr", cut(fixtures::pvrV3(4, 4, fixtures::kV3RGBA8888, 1, 1000, 64), 52 + 64)},
        {"v3-17-levels.pvr", fixtures::pvrV3(1, 1, fixtures::kV3RGBA8888, 17, 0, 17 * 4)},
        {"v3-short.pvr", fixtures::pvrV3(16, 16, fixtures::kV3RGBA8888, 1, 0, 100)},
        {"header-cut.pvr", cut(fixtures::pvrV2(8, 8, 0x12, 340, 340), 30)},
        {"garbage.pvr.gz", Bytes{0x1f, 0x8b, 8, 0, 1, 2, 3}},
        {"garbage.pvr.gxz", Bytes{'G', 'X', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1, 0, 9, 9}},
    };
    for (const Case& c : cases) {
        fixtures::writeFile(root / c.name, c.bytes);
        EXPECT_FALSE(loadPvr(root / c.name).ok) << c.name;
    }
    EXPECT_FALSE(loadPvr(root / "missing.pvr").ok);
    // Uses a file written by the loop. Through the cache, a failed load must show as null and not
    // as a texture without pixels.
    EXPECT_EQ(gx::GXTextureCache::sharedTextureCache()->addImage("pvrtc.pvr"), nullptr);
}

TEST_F(TextureTest, StaleGLErrorsDoNotFailAValidUpload) {
    GLint ignored = 0;
    // An unknown enum makes GL record an error that waits for the next glGetError. A loader that
    // checked without clearing first would blame its own upload.
    glGetIntegerv(0xDEAD, &ignored);  // leaves GL_INVALID_ENUM behind
    // At two bytes per pixel 4 × 4 takes 32 bytes and 2 × 2 takes 8; the remaining 8 form the
    // third and last level.
    fixtures::writeFile(root / "ok.pvr", fixtures::pvrV2(4, 4, 0x10, 32 + 8 + 2 * 4, 32 + 8 + 2 * 4));
    PvrResult r = loadPvr(root / "ok.pvr");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.levels, 3u);
}

}  // namespace
