// Atlas node and character-atlas labels: cell lookup, quads, colour and opacity rules, and
// what reaches the screen.

#include "LabelsTestSupport.h"

#include "engine/GXDirector.h"
#include "engine/label_nodes/GXAtlasNode.h"
#include "engine/label_nodes/GXLabelAtlas.h"
#include "engine/textures/GXTextureAtlas.h"
#include "engine/textures/GXTextureCache.h"

using namespace gx;

namespace {

class AtlasLabelTest : public labelstest::LabelGLTest {
protected:
    // 120×32: ten 12×32 cells, cell k filled with cellColour(k).
    static spritetest::Rgba cellColour(int k) {
        // Neighbouring cells differ by 25 in red and in green, far more than the tolerance of 2
        // used when reading the screen. For k from 0 to 9 both stay within a byte.
        return {static_cast<unsigned char>(25 * k), static_cast<unsigned char>(250 - 25 * k), 100, 255};
    }
    std::string writeDigits() {
        const std::filesystem::path path = m_dir / "digits.png";
        // Integer division turns the pixel column into the cell number, so x = 23 still belongs to
        // cell 1.
        spritetest::writePng(path, 120, 32, [](int x, int) { return cellColour(x / 12); });
        return path.string();
    }
};

TEST_F(AtlasLabelTest, DigitsUseTheirCellsAndReachTheScreen) {
    GXLabelAtlas* label = GXLabelAtlas::create("0123", writeDigits().c_str(), 12, 32, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemsPerRow(), 10u);
    EXPECT_EQ(label->getItemsPerColumn(), 1u);
    EXPECT_TRUE(label->getContentSize().equals(GXSize(48, 32)));

    const GXQuad* quads = label->getTextureAtlas()->getQuads();
    for (int i = 0; i < 4; ++i) {
        // One cell is 12 of 120 pixels, a tenth of the map's width.
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.u, i * 0.1f) << i;
        EXPECT_FLOAT_EQ(quads[i].br.texCoords.u, (i + 1) * 0.1f) << i;
        EXPECT_FLOAT_EQ(quads[i].tl.vertices.x, i * 12.0f) << i;
        // Vertex y grows upwards while texture v grows downwards, so the top edge is at 32 and the
        // bottom edge has v = 1.
        EXPECT_FLOAT_EQ(quads[i].tl.vertices.y, 32.0f) << i;
        EXPECT_FLOAT_EQ(quads[i].br.texCoords.v, 1.0f) << i;
    }

    // All four characters go out in a single draw call.
    EXPECT_EQ(drawFrameWith(label), 1);
    for (int i = 0; i < 4; ++i) {
        // Samples the middle of each cell, away from edges where neighbouring colours could mix.
        const spritetest::Rgba got = rgb(12 * i + 6, 16);
        const spritetest::Rgba want = cellColour(i);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[ch], 2) << "cell " << i;
    }
    // One cell past the text the background must still be black.
    EXPECT_EQ(rgb(12 * 4 + 6, 16), (spritetest::Rgba{0, 0, 0}));
}

// With a content scale factor of 2 a cell of 12 × 32 points takes 24 × 64 of the map's pixels,
// unless the label ignores the factor; the quads keep their size in points.
TEST_F(AtlasLabelTest, AContentScaleFactorOfTwoTakesCellsTwiceAsLargeFromTheMap) {
    const std::filesystem::path path = m_dir / "digits-2x.png";
    spritetest::writePng(path, 240, 64, [](int x, int) { return cellColour(x / 24); });
    struct Factor {
        explicit Factor(float f) { GXDirector::sharedDirector()->setContentScaleFactor(f); }
        // The director is shared, so the destructor restores the factor even when a failed ASSERT
        // leaves the test early.
        ~Factor() { GXDirector::sharedDirector()->setContentScaleFactor(1); }
    } factor(2);
    GXLabelAtlas* label = GXLabelAtlas::create("01", path.string().c_str(), 12, 32, '0');
    ASSERT_NE(label, nullptr);
    const GXQuad* quads = label->getTextureAtlas()->getQuads();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // 24 of 240 pixels is again a tenth, while the vertices below stay at 12 points a cell.
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.u, i * 0.1f);
        EXPECT_FLOAT_EQ(quads[i].br.texCoords.u, (i + 1) * 0.1f);
        EXPECT_FLOAT_EQ(quads[i].br.texCoords.v, 1.0f);
        EXPECT_FLOAT_EQ(quads[i].tl.vertices.x, i * 12.0f);
        EXPECT_FLOAT_EQ(quads[i].br.vertices.x, (i + 1) * 12.0f);
        EXPECT_FLOAT_EQ(quads[i].tl.vertices.y, 32.0f);
    }
    label->setIgnoreContentScaleFactor(true);
    label->updateAtlasValues();
    // With the factor ignored a cell is 12 of 240 pixels wide and 32 of 64 high, so the second one
    // spans 0.05 to 0.1 and ends at v = 0.5. The quads are rewritten in place, so the pointer
    // taken above still serves.
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0.05f);
    EXPECT_FLOAT_EQ(quads[1].br.texCoords.u, 0.1f);
    EXPECT_FLOAT_EQ(quads[1].br.texCoords.v, 0.5f);
}

TEST_F(AtlasLabelTest, ByteBelowTheFirstCharacterWrapsAround) {
    // '/' has code 47 and '0' has 48; the difference of -1 wraps to 255 as an unsigned byte.
    GXLabelAtlas* label = GXLabelAtlas::create("/", writeDigits().c_str(), 12, 32, '0');
    ASSERT_NE(label, nullptr);
    const GXQuad& quad = label->getTextureAtlas()->getQuads()[0];
    // 255 → column 5, row 25.
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.5f);
    // A row is as high as the whole map, so row 25 starts at v = 25, outside the 0 to 1 range.
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 25.0f);
}

TEST_F(AtlasLabelTest, ShorterTextKeepsTheCapacityAndDrawsFewerQuads) {
    GXLabelAtlas* label = GXLabelAtlas::create("0123", writeDigits().c_str(), 12, 32, '0');
    ASSERT_NE(label, nullptr);
    label->setString("01234567");
    // The atlas was made for four characters and had to grow for eight.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 8u);
    EXPECT_EQ(label->getQuadsToDraw(), 8u);
    label->setString("9");
    // The space is kept for later texts; only the number of quads to draw follows the length.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 8u);
    EXPECT_EQ(label->getQuadsToDraw(), 1u);
    EXPECT_STREQ(label->getString(), "9");
    // A null text counts as empty, so no draw call is made.
    label->setString(nullptr);
    EXPECT_EQ(label->getQuadsToDraw(), 0u);
    EXPECT_EQ(drawFrameWith(label), 0);
}

TEST_F(AtlasLabelTest, ZeroCellSizeOrMissingMapFailsCreation) {
    const std::string digits = writeDigits();
    // The cell counts come from dividing the map size by the cell size, so a zero side must be
    // refused.
    EXPECT_EQ(GXLabelAtlas::create("0", digits.c_str(), 0, 32, '0'), nullptr);
    EXPECT_EQ(GXLabelAtlas::create("0", digits.c_str(), 12, 0, '0'), nullptr);
    EXPECT_EQ(GXLabelAtlas::create("0", (m_dir / "none.png").c_str(), 12, 32, '0'), nullptr);
    // Cells larger than the map leave no cell to draw from, and nothing divides by zero.
    GXLabelAtlas* huge = GXLabelAtlas::create("00", digits.c_str(), 200, 32, '0');
    ASSERT_NE(huge, nullptr);
    // 120 / 200 is 0 in whole numbers. The label still exists, so later lookups have to cope with
    // a row of no cells.
    EXPECT_EQ(huge->getItemsPerRow(), 0u);
}

TEST_F(AtlasLabelTest, OpacityModifiesTheColourOnlyWithPremultipliedAlpha) {
    // A PNG with alpha decodes premultiplied; raw pixels are taken as they are.
    GXTexture2D* premultiplied = GXTextureCache::sharedTextureCache()->addImage(writeDigits().c_str());
    ASSERT_NE(premultiplied, nullptr);
    ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
    struct Case {
        GXTexture2D* texture;
        unsigned int blendSource;
        unsigned char shownRed;
    };
    // With GL_ONE the blending doesn't apply alpha to the source, so the colour itself must be
    // scaled: 255 * 128 / 255 = 128. With GL_SRC_ALPHA the blending does it, and scaling the
    // colour too would darken it twice.
    for (const Case& c : {Case{premultiplied, GL_ONE, 128}, Case{solidTexture(120, 32), GL_SRC_ALPHA, 255}}) {
        auto* node = new GXAtlasNode();
        // Hands over the only reference before an ASSERT can leave the test.
        node->autorelease();
        ASSERT_TRUE(node->initWithTexture(c.texture, 12, 32, 4));
        EXPECT_EQ(node->getBlendFunc().src, c.blendSource);
        node->setOpacity(128);
        // The colour that was set stays intact, so a later opacity can be worked out from it
        // again.
        EXPECT_EQ(node->getColor().r, 255);
        EXPECT_EQ(node->getDisplayedColor().r, c.shownRed);
        EXPECT_EQ(node->getDisplayedOpacity(), 128);
    }
}

TEST_F(AtlasLabelTest, QuadsToDrawZeroDrawsNothingButKeepsTheQuads) {
    GXLabelAtlas* label = GXLabelAtlas::create("01", writeDigits().c_str(), 12, 32, '0');
    ASSERT_NE(label, nullptr);
    label->setQuadsToDraw(0);
    EXPECT_EQ(drawFrameWith(label), 0);
    // The limit affects drawing only; raising it again needs no new quads.
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 2u);
}

}  // namespace
