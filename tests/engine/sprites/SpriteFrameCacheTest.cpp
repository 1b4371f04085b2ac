// Sprite-sheet property lists of formats 0 to 3 (written here), aliases, the first frame
// under a name winning, loading once, removal, texture names and unreadable input.
#include "SpriteTestSupport.h"

#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTextureCache.h"

#include <string>

using namespace gx;
using spritetest::Rgba;

namespace {

// Writes small sprite sheets as XML property lists, loads them through the shared sprite frame
// cache and checks the frames found by name. The string helpers nest: key/value pairs are joined
// with +, dict() wraps them under a key, and plist() makes the result the root dictionary. Each
// test writes the text into m_dir beside the pictures it needs, adds the sheet by path and then
// looks at the frames, their textures and the cache's count.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}
std::string key(const std::string& k) { return "<key>" + k + "</key>"; }
std::string str(const std::string& k, const std::string& v) { return key(k) + "<string>" + v + "</string>"; }
std::string real(const std::string& k, const std::string& v) { return key(k) + "<real>" + v + "</real>"; }
std::string integer(const std::string& k, const std::string& v) { return key(k) + "<integer>" + v + "</integer>"; }
std::string dict(const std::string& k, const std::string& body) { return key(k) + "<dict>" + body + "</dict>"; }
// With no texture given, the textureFileName key is left out altogether, so the loader has to take
// the texture from its caller or from the sheet's own name.
std::string metadata(int format, const std::string& texture = "") {
    return dict("metadata",
                integer("format", std::to_string(format)) + (texture.empty() ? "" : str("textureFileName", texture)));
}

class SpriteFrameCacheTest : public spritetest::SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure()) return;
        // The cache is shared, and the frame counts compared below are its totals, so they hold
        // only if it starts out empty.
        cache = GXSpriteFrameCache::sharedSpriteFrameCache();
        // The two pictures differ in width, 32 against 64, which lets a test tell from
        // getPixelsWide() which of them a frame got.
        spritetest::writePng(m_dir / "sheet.png", 32, 32, [](int, int) { return Rgba{255, 255, 255, 255}; });
        spritetest::writePng(m_dir / "art" / "other.png", 64, 64, [](int, int) { return Rgba{0, 0, 0, 255}; });
    }
    std::string write(const std::string& name, const std::string& text) {
        spritetest::writeText(m_dir / name, text);
        return (m_dir / name).string();
    }
    // Gives null for an unknown name, so tests assert on the result before reading from it.
    GXSpriteFrame* frame(const char* name) { return cache->spriteFrameByName(name); }

    GXSpriteFrameCache* cache = nullptr;
};

TEST_F(SpriteFrameCacheTest, FormatsZeroToThreeAndAliases) {
    // No metadata at all stands for format 0, where every number has a key of its own. The
    // original width is negative on purpose: the frame must come out with its absolute value, 30.
    const std::string f0 = write(
        "f0.plist",
        plist(dict("frames", dict("zero.png", real("x", "1") + real("y", "2") + real("width", "3") +
                                                  real("height", "4") + real("offsetX", "0.5") + real("offsetY", "-1") +
                                                  integer("originalWidth", "-30") + integer("originalHeight", "40")))));
    // Format 1 packs rectangle, offset and size into brace strings.
    const std::string f1 = write(
        "f1.plist",
        plist(metadata(1) + dict("frames", dict("one.png", str("frame", "{{2,4},{6,8}}") + str("offset", "{1,2}") +
                                                               str("sourceSize", "{10,12}")))));
    // Format 2 adds rotation, given here as a boolean and as strings: "0" and the empty string
    // mean not rotated, while "yes" means rotated. The last three entries also leave out offset
    // and source size and must still load.
    const std::string f2 =
        write("f2.plist",
              plist(metadata(2) +
                    dict("frames", dict("turned.png", str("frame", "{{0,0},{8,4}}") + str("offset", "{0,0}") +
                                                          str("sourceSize", "{8,4}") + key("rotated") + "<true/>") +
                                       dict("falsy.png", str("frame", "{{0,0},{8,4}}") + str("rotated", "0")) +
                                       dict("empty.png", str("frame", "{{0,0},{8,4}}") + str("rotated", "")) +
                                       dict("text.png", str("frame", "{{0,0},{8,4}}") + str("rotated", "yes")))));
    // Format 3 takes only the origin from textureRect; the size comes from spriteSize. The 99s are
    // there to show up if the wrong size is used: the expected rectangle is (3, 4, 5, 6).
    const std::string f3 = write(
        "f3.plist",
        plist(metadata(3) +
              dict("frames", dict("idle", str("spriteSize", "{5,6}") + str("spriteOffset", "{1,-1}") +
                                              str("spriteSourceSize", "{7,8}") + str("textureRect", "{{3,4},{99,99}}") +
                                              key("textureRotated") + "<false/>" + key("aliases") +
                                              "<array><string>stand</string><string>wait</string></array>"))));
    const std::string sheetPng = (m_dir / "sheet.png").string();
    // The texture is passed in explicitly, so none of the four sheets has to name one.
    for (const std::string& p : {f0, f1, f2, f3}) cache->addSpriteFramesWithFile(p.c_str(), sheetPng.c_str());
    // 1 + 1 + 4 + 1 frames; the two aliases of "idle" are not counted.
    EXPECT_EQ(cache->frameCount(), 7u);

    GXSpriteFrame* zero = frame("zero.png");
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->getRectInPixels().equals(GXRect(1, 2, 3, 4)));
    EXPECT_TRUE(zero->getOffsetInPixels().equals(GXPoint(0.5f, -1)));
    EXPECT_TRUE(zero->getOriginalSizeInPixels().equals(GXSize(30, 40)));
    EXPECT_EQ(zero->getTexture()->getPixelsWide(), 32u);

    GXSpriteFrame* one = frame("one.png");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->getRectInPixels().equals(GXRect(2, 4, 6, 8)));
    EXPECT_TRUE(one->getOffsetInPixels().equals(GXPoint(1, 2)));
    EXPECT_TRUE(one->getOriginalSizeInPixels().equals(GXSize(10, 12)));

    EXPECT_TRUE(frame("turned.png")->isRotated());
    EXPECT_FALSE(frame("falsy.png")->isRotated());
    EXPECT_FALSE(frame("empty.png")->isRotated());
    EXPECT_TRUE(frame("text.png")->isRotated());

    GXSpriteFrame* idle = frame("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->getRectInPixels().equals(GXRect(3, 4, 5, 6)));
    EXPECT_TRUE(idle->getOffsetInPixels().equals(GXPoint(1, -1)));
    EXPECT_TRUE(idle->getOriginalSizeInPixels().equals(GXSize(7, 8)));
    // An alias leads to the very same frame object, not to a copy.
    EXPECT_EQ(frame("stand"), idle);
    EXPECT_EQ(frame("wait"), idle);
    EXPECT_EQ(frame("run"), nullptr);

    GXSprite* sprite = GXSprite::createWithSpriteFrameName("stand");
    ASSERT_NE(sprite, nullptr);
    // The sprite takes the untrimmed source size, 7×8, rather than the 5×6 cut from the sheet; the
    // name used is an alias, so aliases work here as well.
    EXPECT_TRUE(sprite->getContentSize().equals(GXSize(7, 8)));
}

TEST_F(SpriteFrameCacheTest, TextureNamesFromMetadataOrTheSheetName) {
    // No metadata texture: sheet.plist takes sheet.png beside it.
    const std::string sheet = write("sheet.plist", plist(dict("frames", dict("a.png", real("width", "1")))));
    cache->addSpriteFramesWithFile(sheet.c_str());
    ASSERT_NE(frame("a.png"), nullptr);
    // Width 32 identifies sheet.png.
    EXPECT_EQ(frame("a.png")->getTexture()->getPixelsWide(), 32u);

    // Metadata texture relative to the sheet's directory.
    const std::string meta = write("meta.plist", plist(metadata(1, "art/other.png") +
                                                       dict("frames", dict("b.png", str("frame", "{{0,0},{1,1}}")))));
    cache->addSpriteFramesWithFile(meta.c_str());
    ASSERT_NE(frame("b.png"), nullptr);
    // Width 64 shows that the metadata name was followed into the art directory and that meta.png
    // was not needed.
    EXPECT_EQ(frame("b.png")->getTexture()->getPixelsWide(), 64u);

    // No texture: nothing added, not recorded, so a later call tries again.
    const std::string lonely = write("lonely.plist", plist(dict("frames", dict("c.png", real("width", "1")))));
    cache->addSpriteFramesWithFile(lonely.c_str());
    EXPECT_EQ(frame("c.png"), nullptr);
    EXPECT_FALSE(cache->isLoaded(lonely.c_str()));
    // The picture appears only now, under the name derived from lonely.plist, so the second call
    // succeeds only if the earlier failure was not remembered.
    spritetest::writePng(m_dir / "lonely.png", 4, 4, [](int, int) { return Rgba{1, 2, 3, 255}; });
    cache->addSpriteFramesWithFile(lonely.c_str());
    EXPECT_NE(frame("c.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, LoadOnceFirstNameWinsRemoveAndReload) {
    const std::string sheet = write("sheet.plist", plist(dict("frames", dict("hero.png", real("width", "1")))));
    // Lists hero.png again with width 2, so the width of the cached frame tells which sheet it
    // came from.
    const std::string second = write(
        "second.plist", plist(metadata(0, "sheet.png") + dict("frames", dict("hero.png", real("width", "2")) +
                                                                            dict("villain.png", real("width", "3")))));
    cache->addSpriteFramesWithFile(sheet.c_str());
    GXSpriteFrame* hero = frame("hero.png");
    cache->addSpriteFramesWithFile(sheet.c_str());
    // The same pointer as before: adding a loaded sheet again neither replaces nor rebuilds its
    // frames.
    EXPECT_EQ(frame("hero.png"), hero);
    cache->addSpriteFramesWithFile(second.c_str());
    EXPECT_EQ(frame("hero.png"), hero);
    // Width 1 is the first sheet's; the second sheet adds only villain.png, which makes two
    // frames.
    EXPECT_FLOAT_EQ(frame("hero.png")->getRectInPixels().size.width, 1);
    EXPECT_EQ(cache->frameCount(), 2u);

    // Removal goes by the names a sheet lists, not by which sheet supplied the frame, so hero.png
    // goes too although it came from the first one.
    cache->removeSpriteFramesFromFile(second.c_str());
    EXPECT_EQ(cache->frameCount(), 0u) << "both names the second sheet lists go";
    // The frame is already gone; this call makes the sheet count as not loaded, so that the next
    // add reads it again instead of skipping it.
    cache->removeSpriteFramesFromFile(sheet.c_str());
    cache->addSpriteFramesWithFile(sheet.c_str());
    EXPECT_EQ(cache->frameCount(), 1u);
}

TEST_F(SpriteFrameCacheTest, UnreadableOrUnknownSheetsAddNothing) {
    // The XML breaks off inside the frames dictionary, so there is nothing usable to read.
    const std::string broken = write("broken.plist", "<plist><dict><key>frames</key><dict>");
    cache->addSpriteFramesWithFile(broken.c_str());
    cache->addSpriteFramesWithFile((m_dir / "absent.plist").c_str());
    // Removing a sheet that doesn't exist must do nothing, just like adding one.
    cache->removeSpriteFramesFromFile((m_dir / "absent.plist").c_str());
    // Format 7 is outside the known range of 0 to 3. The texture does exist, so the format alone
    // is the reason that x.png isn't added.
    const std::string future = write(
        "future.plist", plist(metadata(7, "sheet.png") + dict("frames", dict("x.png", str("frame", "{{0,0},{1,1}}")))));
    cache->addSpriteFramesWithFile(future.c_str());
    // Wrong kinds of value inside a good sheet: an entry that is no dictionary is skipped, while a
    // dictionary with bad fields still becomes a frame.
    const std::string wrongKinds = write(
        "kinds.plist", plist(metadata(3, "sheet.png") +
                             dict("frames", str("notadict", "1") + dict("y.png", str("aliases", "notanarray") +
                                                                                     str("textureRect", "junk")))));
    cache->addSpriteFramesWithFile(wrongKinds.c_str());
    // Only y.png got in, out of all the sheets so far; this is checked before the next sheet adds
    // a frame of its own.
    EXPECT_EQ(cache->frameCount(), 1u);
    ASSERT_NE(frame("y.png"), nullptr);
    // An unreadable rectangle string becomes the zero rectangle instead of making the load fail.
    EXPECT_TRUE(frame("y.png")->getRectInPixels().equals(GXRectZero));
    EXPECT_FALSE(cache->isLoaded(broken.c_str()));
    // A sheet name without an extension has nothing to replace, so .png is appended: nodot becomes
    // nodot.png.
    const std::string noDot = write("nodot", plist(dict("frames", dict("z.png", real("width", "1")))));
    spritetest::writePng(m_dir / "nodot.png", 4, 4, [](int, int) { return Rgba{1, 2, 3, 255}; });
    cache->addSpriteFramesWithFile(noDot.c_str());
    EXPECT_NE(frame("z.png"), nullptr);
}

}  // namespace
