// System-font labels: CJK text rendered through the font renderer, re-rendering only on
// change, and the render request.

#include "LabelsTestSupport.h"

#include "engine/GXDirector.h"
#include "engine/label_nodes/GXLabelTTF.h"
#include "engine/textures/GXTexture2D.h"

using namespace gx;

namespace {

using TTFLabelTest = labelstest::LabelGLTest;

TEST_F(TTFLabelTest, RendersCJKTextOntoTheScreen) {
    GXLabelTTF* label = GXLabelTTF::create("你好世界", "Helvetica", 24);
    ASSERT_NE(label, nullptr);
    const GXSize size = label->getContentSize();
    EXPECT_GT(size.width, 4 * 12);  // four wide glyphs
    EXPECT_GT(size.height, 12);
    label->setAnchorPoint(GXPointZero);
    label->setPosition(GXPoint(20, 20));
    EXPECT_EQ(drawFrameWith(label), 1);

    const std::vector<unsigned char> area =
        m_surface->readPixels(20, 20, static_cast<int>(size.width), static_cast<int>(size.height));
    int lit = 0;
    for (size_t i = 0; i < area.size(); i += 4) lit += area[i] > 128 ? 1 : 0;
    EXPECT_GT(lit, 40);
    EXPECT_EQ(rgb(10, 10), (spritetest::Rgba{0, 0, 0}));  // outside the label
}

TEST_F(TTFLabelTest, RendersOnlyWhenSomethingChanges) {
    GXLabelTTF* label = GXLabelTTF::create();
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getFontName(), "Helvetica");
    EXPECT_EQ(label->getFontSize(), 12);
    EXPECT_EQ(label->getHorizontalAlignment(), kGXTextAlignmentLeft);

    GXTexture2D* empty = label->getTexture();
    label->setFontSize(30);  // no text: nothing is rendered
    EXPECT_EQ(label->getTexture(), empty);

    label->setString("直播间");
    GXTexture2D* first = label->getTexture();
    EXPECT_NE(first, empty);
    EXPECT_GT(first->getPixelsWide(), 0u);
    label->setString("直播间");  // the same text: rendered once
    EXPECT_EQ(label->getTexture(), first);
    label->setFontSize(30);
    EXPECT_EQ(label->getTexture(), first);
    label->setFontSize(16);
    EXPECT_NE(label->getTexture(), first);
    EXPECT_STREQ(label->getString(), "直播间");
}

TEST_F(TTFLabelTest, DefinitionCarriesTheStyle) {
    GXLabelTTF* label = GXLabelTTF::create("abc", "Helvetica", 12.7f, GXSize(100, 40), kGXTextAlignmentRight,
                                           kGXVerticalTextAlignmentBottom);
    ASSERT_NE(label, nullptr);
    const _gxFontDefinition definition = label->prepareTextDefinition(true);
    EXPECT_EQ(definition.m_fontSize, 12);
    EXPECT_EQ(definition.m_fontName, "Helvetica");
    EXPECT_EQ(definition.m_alignment, kGXTextAlignmentRight);
    EXPECT_EQ(definition.m_vertAlignment, kGXVerticalTextAlignmentBottom);
    EXPECT_TRUE(definition.m_dimensions.equals(GXSize(100, 40)));
    EXPECT_FALSE(definition.m_shadow.m_shadowEnabled);
    EXPECT_FALSE(definition.m_stroke.m_strokeEnabled);
    EXPECT_EQ(definition.m_fontFillColor.g, 255);
    // A fixed box: the texture has the box's size.
    EXPECT_TRUE(label->getContentSize().equals(GXSize(100, 40)));
}

// Adjusted for the screen's resolution, the request carries the size and the box scaled by the
// content scale factor (the size cut to whole points); unadjusted, as they were set.
TEST_F(TTFLabelTest, DefinitionForTheResolutionIsScaledByTheContentScaleFactor) {
    GXLabelTTF* label = GXLabelTTF::create("abc", "Helvetica", 12.7f, GXSize(100, 40), kGXTextAlignmentRight,
                                           kGXVerticalTextAlignmentBottom);
    ASSERT_NE(label, nullptr);
    struct Factor {
        explicit Factor(float f) { GXDirector::sharedDirector()->setContentScaleFactor(f); }
        ~Factor() { GXDirector::sharedDirector()->setContentScaleFactor(1); }
    } factor(2);
    const _gxFontDefinition adjusted = label->prepareTextDefinition(true);
    EXPECT_EQ(adjusted.m_fontSize, 25);
    EXPECT_TRUE(adjusted.m_dimensions.equals(GXSize(200, 80)));
    const _gxFontDefinition plain = label->prepareTextDefinition(false);
    EXPECT_EQ(plain.m_fontSize, 12);
    EXPECT_TRUE(plain.m_dimensions.equals(GXSize(100, 40)));
}

}  // namespace
