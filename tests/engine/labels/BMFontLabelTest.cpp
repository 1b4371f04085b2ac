// Bitmap fonts: parsing of the font file, the shared configuration cache, and the label's
// layout with kerning, line breaking, alignment and colour.

#include "LabelsTestSupport.h"

#include "engine/label_nodes/GXBMFontConfiguration.h"
#include "engine/label_nodes/GXLabelBMFont.h"
#include "engine/sprites/GXSprite.h"

using namespace gx;

namespace {

// Builds labels from a small font written to disk and checks them at three levels: the parsed
// configuration, the sprites laid out from it, and the pixels drawn. Tests write the font file
// first and then load it, directly or through a label, and loading the same path again hands back
// the cached configuration until the cache is purged. Expected numbers come from the test font:
// glyphs 8 wide and 10 high, advance 10, line height 12. Sprites are looked up by tag, which is
// the character's index in the displayed text, so a newline uses up a tag without having a sprite.
class BMFontLabelTest : public labelstest::LabelGLTest {
protected:
    // The configuration cache is shared between labels and outlives them, so it is emptied here
    // before the base fixture is torn down; otherwise a parsed font could carry over into the next
    // test.
    void TearDown() override {
        FNTConfigRemoveCache();
        labelstest::LabelGLTest::TearDown();
    }
    // Returns null when no sprite has the tag, so a test must assert the result first if the
    // sprite may be absent.
    static GXSprite* glyph(GXLabelBMFont* label, int tag) { return static_cast<GXSprite*>(label->getChildByTag(tag)); }
    static std::string displayed(GXLabelBMFont* label) {
        const std::u16string& text = label->getDisplayedString();
        // Narrows each UTF-16 unit to one char, which is correct only for ASCII text such as these
        // tests use.
        return std::string(text.begin(), text.end());
    }
};

TEST_F(BMFontLabelTest, ParsesEveryKindOfLineAndSkipsTheCountLines) {
    const std::string file = writeFont("font.fnt",
                                       "char id=67 x=0 y=0 width=8\n"  // lacks keys: ignored
                                       "kernings count=2\n"
                                       "kerning first=65  second=66  amount=-2\r\n"
                                       "kerning first=66  second=65");  // last line without '\n'
    GXBMFontConfiguration* config = FNTConfigLoadFile(file.c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->m_nCommonHeight, 12);
    // The font file says padding=1,2,3,4, read in the order top, right, bottom, left, so left is
    // the last number, 4.
    EXPECT_EQ(config->m_tPadding.left, 4);
    EXPECT_EQ(config->m_tPadding.top, 1);
    EXPECT_EQ(config->m_tPadding.right, 2);
    EXPECT_EQ(config->m_tPadding.bottom, 3);
    EXPECT_EQ(config->m_sAtlasName, (m_dir / "page.png").string());
    EXPECT_EQ(config->getCharacterSet(), (std::set<unsigned int>{32, 65, 66}));
    const gxBMFontDef* b = config->definitionForChar(66);
    ASSERT_NE(b, nullptr);
    // 'B' is the second glyph written, at index 1, so its x on the page is 1 * 8 = 8.
    EXPECT_EQ(b->rect.origin.x, 8);
    EXPECT_EQ(b->rect.size.height, 10);
    EXPECT_EQ(b->yOffset, 1);
    EXPECT_EQ(b->xAdvance, 10);
    // The key holds the first character in the high 16 bits and the second in the low 16, so the
    // order of the pair matters: (65, 66) and (66, 65) are separate entries.
    EXPECT_EQ(config->kerningAmountForKey((65u << 16) | 66u), -2);
    EXPECT_EQ(config->kerningAmountForKey((66u << 16) | 65u), 0);  // the line lacks "amount="
}

TEST_F(BMFontLabelTest, LabelsShareOneConfigurationUntilTheCacheIsPurged) {
    const std::string file = writeFont("font.fnt");
    GXLabelBMFont* a = GXLabelBMFont::create("A", file.c_str());
    GXLabelBMFont* b = GXLabelBMFont::create("B", file.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getConfiguration(), b->getConfiguration());
    GXLabelBMFont::purgeCachedData();
    GXLabelBMFont* c = GXLabelBMFont::create("A", file.c_str());
    ASSERT_NE(c, nullptr);
    // This relies on a still holding its configuration after the purge; if that were freed, the
    // new one could be allocated at the same address and the pointers would compare equal.
    EXPECT_NE(c->getConfiguration(), a->getConfiguration());
    EXPECT_EQ(GXLabelBMFont::create("A", (m_dir / "missing.fnt").c_str()), nullptr);
}

TEST_F(BMFontLabelTest, KerningPullsTheSecondCharacterCloserAndShrinksTheWidth) {
    GXLabelBMFont* plain = GXLabelBMFont::create("AB", writeFont("plain.fnt").c_str());
    // The second font needs its own file name: with the same path the cache would return the
    // configuration without kerning.
    GXLabelBMFont* kerned = GXLabelBMFont::create(
        "AB", writeFont("kerned.fnt", "kernings count=1\nkerning first=65  second=66  amount=-2\n").c_str());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(kerned, nullptr);
    // The width is the sum of the advances, 10 + 10, although the last glyph's pixels end at 18.
    // Kerning of -2 brings the sum down to 18.
    EXPECT_FLOAT_EQ(plain->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(kerned->getContentSize().width, 18);
    // The centre of 'B' is at 10 + 4 = 14 without kerning and at 8 + 4 = 12 with it. The first
    // glyph has no predecessor, so it stays put.
    EXPECT_FLOAT_EQ(glyph(plain, 1)->getPositionX() - glyph(kerned, 1)->getPositionX(), 2);
    EXPECT_FLOAT_EQ(glyph(plain, 0)->getPositionX(), glyph(kerned, 0)->getPositionX());
}

TEST_F(BMFontLabelTest, LaysOutLinesFromTheTop) {
    GXLabelBMFont* label = GXLabelBMFont::create("A\nB", writeFont("font.fnt").c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize().height, 2 * kLineHeight);
    EXPECT_EQ(label->getChildByTag(1), nullptr);  // the newline has no sprite
    // Glyph centres: x = advance origin + half the glyph, y = line top − yoffset − half height.
    EXPECT_FLOAT_EQ(glyph(label, 0)->getPositionX(), 4);
    // The first line's top is at 24, the full height of two lines, which gives 18. The second
    // line's top is at 12, which gives 6.
    EXPECT_FLOAT_EQ(glyph(label, 0)->getPositionY(), 12 + 12 - 1 - 5);
    EXPECT_FLOAT_EQ(glyph(label, 2)->getPositionX(), 4);
    EXPECT_FLOAT_EQ(glyph(label, 2)->getPositionY(), 12 - 1 - 5);

    // A closing newline is not counted; a space is a glyph like any other.
    label->setString("A A\n");
    EXPECT_EQ(label->getContentSize().height, kLineHeight);
    ASSERT_NE(glyph(label, 1), nullptr);
    // Two advances of 10, one of them for the space, plus half a glyph: 20 + 4.
    EXPECT_FLOAT_EQ(glyph(label, 2)->getPositionX(), 24);
}

TEST_F(BMFontLabelTest, WidthBreaksLinesInScaledUnits) {
    struct Case {
        float scale;
        float width;
        const char* expected;
    };
    // The text is nine glyphs of 10, so 90 points at scale 1. A width of -1 sets no limit, which
    // keeps the text on one line at either scale.
    const Case cases[] = {
        {1, -1, "AAAA AAAA"},
        {1, 100, "AAAA AAAA"},
        {2, 100, "AAAA\nAAAA"},  // 90 points at scale 2 do not fit in 100; 50 do
        {2, -1, "AAAA AAAA"},
    };
    const std::string file = writeFont("font.fnt");
    for (const Case& c : cases) {
        // At creation the scale is still 1 and the text fits in 100, so the break in the third
        // case can only come from setScale below.
        GXLabelBMFont* label = GXLabelBMFont::create("AAAA AAAA", file.c_str(), c.width);
        ASSERT_NE(label, nullptr);
        label->setScale(c.scale);  // re-runs the line breaking
        EXPECT_EQ(displayed(label), c.expected) << "scale " << c.scale << " width " << c.width;
        // Breaking changes only the displayed string; the text that was set keeps its space.
        EXPECT_EQ(label->getString(), std::string("AAAA AAAA"));
    }
}

TEST_F(BMFontLabelTest, BreakingWithoutSpacesEndsEvenForAGlyphWiderThanTheLine) {
    GXLabelBMFont* label = GXLabelBMFont::create("AAAA", writeFont("font.fnt").c_str(), 25);
    ASSERT_NE(label, nullptr);
    // There is no space to break at, so this flag is what permits a break inside the word. It
    // takes effect at once: two glyphs take 20 of the 25 points and a third would not fit.
    label->setLineBreakWithoutSpace(true);
    EXPECT_EQ(displayed(label), "AA\nAA");
    label->setWidth(5);  // narrower than one glyph: one glyph per line, and no endless loop
    EXPECT_EQ(displayed(label), "A\nA\nA\nA");
}

TEST_F(BMFontLabelTest, AlignmentMovesEachLineAgainstTheLabelWidth) {
    GXLabelBMFont* label = GXLabelBMFont::create("AB\nA", writeFont("font.fnt").c_str());
    ASSERT_NE(label, nullptr);
    const float width = label->getContentSize().width;
    EXPECT_FLOAT_EQ(width, 20);
    auto rightEdge = [&](int tag) { return glyph(label, tag)->getPositionX() + kGlyphWidth / 2.0f; };

    label->setAlignment(kGXTextAlignmentRight);
    // Alignment goes by the glyph's edge, not its advance: unshifted, 'B' ends at 18, so the line
    // moves right by 2 to reach 20.
    EXPECT_FLOAT_EQ(rightEdge(1), width);
    EXPECT_FLOAT_EQ(rightEdge(3), width);
    EXPECT_FLOAT_EQ(glyph(label, 0)->getPositionX(), 6);  // the line moves as a whole

    label->setAlignment(kGXTextAlignmentCenter);
    // The second line is one glyph 8 wide; centred in 20 it runs from 6 to 14. The shift from the
    // earlier right alignment does not add up with this one.
    EXPECT_FLOAT_EQ(rightEdge(3), width / 2 + 4);
}

TEST_F(BMFontLabelTest, AnchorScaleAndCascadeRules) {
    GXLabelBMFont* label = GXLabelBMFont::create("AB", writeFont("font.fnt").c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getAnchorPoint().equals(GXPoint(0.5f, 0.5f)));
    label->setCascadeColorEnabled(true);
    // The setter has no effect on this class: the label passes its colour and opacity on itself.
    EXPECT_FALSE(label->isCascadeColorEnabled());
    EXPECT_FALSE(label->isCascadeOpacityEnabled());

    // The label pushes its colour and opacity to its sprites.
    label->setColor(_gxColorRGB{255, 128, 0});
    label->setOpacity(128);
    // Green remains 128 although the opacity is also 128, so opacity is not multiplied into the
    // displayed colour.
    EXPECT_EQ(glyph(label, 1)->getDisplayedColor().g, 128);
    EXPECT_EQ(glyph(label, 1)->getDisplayedOpacity(), 128);
    EXPECT_EQ(label->getColor().g, 128);

    // A sprite made later takes the label's displayed values; hidden sprites stay for reuse.
    label->setString("ABA");
    EXPECT_EQ(glyph(label, 2)->getDisplayedOpacity(), 128);
    label->setString("A");
    // The child count follows the longest text so far, not the current one, so code that counts
    // visible glyphs must check isVisible.
    EXPECT_EQ(label->getChildrenCount(), 3u);
    EXPECT_FALSE(glyph(label, 2)->isVisible());
}

TEST_F(BMFontLabelTest, LabelWithoutFontLaysOutNothing) {
    GXLabelBMFont* label = GXLabelBMFont::create();
    ASSERT_NE(label, nullptr);
    // The text is kept even though there is no font to lay it out with, so the getter works while
    // the size and the child count stay zero.
    label->setString("AB");
    EXPECT_EQ(label->getString(), std::string("AB"));
    EXPECT_EQ(label->getChildrenCount(), 0u);
    EXPECT_TRUE(label->getContentSize().equals(GXSizeZero));
}

TEST_F(BMFontLabelTest, DrawsAllGlyphsInOneCall) {
    GXLabelBMFont* label = GXLabelBMFont::create("ABAB", writeFont("font.fnt").c_str());
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(GXPointZero);
    label->setPosition(GXPoint(10, 10));
    EXPECT_EQ(drawFrameWith(label), 1);
    EXPECT_EQ(rgb(10 + 4, 10 + 6), (spritetest::Rgba{255, 255, 255}));  // inside the first glyph
    // The first glyph covers x from 10 to 18 and the next starts at 20. The glyphs touch on the
    // page image, so a quad wider than 8 would show white here.
    EXPECT_EQ(rgb(10 + 9, 10 + 6), (spritetest::Rgba{0, 0, 0}));        // the gap between glyphs
}

}  // namespace
