// The nine-slice sprite on Mesa: how the parts are cut, placed and scaled, rotated sheet
// frames, colour across rebuilds, and the two degenerate cases (a centre without width or
// height, an image that cannot be loaded).
#include "GuiTestSupport.h"
#include "engine/scene/SceneTestSupport.h"

#include "engine/GXArray.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteBatchNode.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTexture2D.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "studio/gui/GXScale9Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace gx;
using gx::extension::GXScale9Sprite;

namespace {

using guitest::expectRect;
using guitest::kBlack;
using guitest::kBlue;
using guitest::kGreen;
using guitest::kRed;
using guitest::Rgb;
using PixelFn = std::function<Rgb(int x, int y)>;

// Builds nine-slice sprites from painted textures, files and sheet frames and checks them on two
// levels: the texture rectangle, place and scale of the single parts, and the pixels of a drawn
// frame. The pictures give each region its own colour, so a part cut or placed wrongly shows up as
// a wrong colour. Setting a size only stretches the existing parts, while changing insets or the
// frame cuts them anew, so tests fetch the parts again after such a change. Positions count
// upwards from the lower left, texture rectangles downwards from the top.
const Rgb kYellow{255, 255, 0};

// A 40 × 40 picture cut at 10 and 30: red corners, green edges, blue centre.
Rgb framePicture(int x, int y) {
    const bool xBorder = x < 10 || x >= 30;
    const bool yBorder = y < 10 || y >= 30;
    if (xBorder && yBorder) return kRed;
    if (xBorder || yBorder) return kGreen;
    return kBlue;
}

// A 30 × 20 picture in four coloured quadrants.
Rgb quadrants(int u, int v) {
    if (v < 10) return u < 15 ? kRed : kGreen;
    return u < 15 ? kBlue : kYellow;
}

// Keeps the setup short for sprites that get their picture from memory and not from a file.
class Scale9SpriteTest : public guitest::GuiGLTest {
protected:
    // The painter only returns a colour; the wrapper around it supplies the full alpha before the
    // texture is made.
    GXTexture2D* texture(int w, int h, const PixelFn& fn) { return spritetest::textureOf(w, h, guitest::opaque(fn)); }

    // An empty sprite loaded from a batch node on the texture, lower-left corner at (x, y).
    GXScale9Sprite* sliced(GXTexture2D* tex, const GXRect& rect, const GXRect& insets, float x = 0, float y = 0) {
        GXScale9Sprite* sprite = GXScale9Sprite::create();
        sprite->initWithBatchNode(GXSpriteBatchNode::createWithTexture(tex, 9), rect, insets);
        // With the anchor at the corner, a part's position plus the sprite's position gives its
        // screen place directly.
        sprite->setAnchorPoint(GXPointZero);
        sprite->setPosition(GXPoint(x, y));
        return sprite;
    }
};

// Row by row from the top left to the bottom right. The fixed order lets two lists taken at
// different times be compared index by index. The pointers are those of the moment, so call it
// again after insets or the frame have changed.
std::vector<GXSprite*> partsOf(GXScale9Sprite* s) {
    return {s->getTopLeft(), s->getTop(),        s->getTopRight(), s->getLeft(),       s->getCentre(),
            s->getRight(),   s->getBottomLeft(), s->getBottom(),   s->getBottomRight()};
}

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeEdgesAndCentreStretch) {
    GXScale9Sprite* sprite =
        sliced(texture(40, 40, framePicture), GXRect(0, 0, 40, 40), GXRect(10, 10, 20, 20), 20, 30);
    // Wider and taller than the source by different amounts, so a mix-up of the two axes would
    // show.
    sprite->setPreferredSize(GXSize(100, 50));
    m_scene->addChild(sprite);
    drawFrame();

    for (GXSprite* corner :
         {sprite->getTopLeft(), sprite->getTopRight(), sprite->getBottomLeft(), sprite->getBottomRight()}) {
        ASSERT_NE(corner, nullptr);
        EXPECT_FLOAT_EQ(corner->getContentSize().width, 10);
        EXPECT_FLOAT_EQ(corner->getContentSize().height, 10);
        EXPECT_FLOAT_EQ(corner->getScaleX(), 1);
        EXPECT_FLOAT_EQ(corner->getScaleY(), 1);
    }
    // 100 − 10 = 90 across and 50 − 10 = 40 up: the lower-left corner of the top-right part.
    EXPECT_FLOAT_EQ(sprite->getTopRight()->getPosition().x, 90);
    EXPECT_FLOAT_EQ(sprite->getTopRight()->getPosition().y, 40);
    // The corners take 10 on each side, leaving 80 × 30 for a centre of 20 × 20. That gives scales
    // of 80 / 20 = 4 and 30 / 20 = 1.5.
    EXPECT_FLOAT_EQ(sprite->getCentre()->getScaleX(), 4);
    EXPECT_FLOAT_EQ(sprite->getCentre()->getScaleY(), 1.5f);
    // An edge stretches along its own direction only: the top one shares the centre's horizontal
    // scale, the right one its vertical scale.
    EXPECT_FLOAT_EQ(sprite->getTop()->getScaleX(), 4);
    EXPECT_FLOAT_EQ(sprite->getRight()->getScaleY(), 1.5f);
    expectRect(sprite->getTopRight()->getTextureRect(), 30, 0, 10, 10);
    expectRect(sprite->getCentre()->getTextureRect(), 10, 10, 20, 20);

    // On screen: the sprite covers x 20..120 and y 30..80.
    EXPECT_EQ(rgb(115, 75), kRed);    // top-right corner
    EXPECT_EQ(rgb(25, 35), kRed);     // bottom-left corner
    EXPECT_EQ(rgb(70, 55), kBlue);    // centre
    EXPECT_EQ(rgb(70, 75), kGreen);   // top edge
    EXPECT_EQ(rgb(25, 55), kGreen);   // left edge
    EXPECT_EQ(rgb(125, 55), kBlack);  // outside
}

TEST_F(Scale9SpriteTest, RotatedSheetFrameLooksLikeTheUnrotatedImage) {
    // One sheet holds the 30 × 20 picture twice: turned a quarter clockwise at (2, 2) and as
    // it is at (30, 2).
    GXTexture2D* sheet = texture(64, 34, [](int x, int y) {
        // The turned picture takes 20 columns and 30 rows. Its u runs down the sheet and its v
        // from right to left: sheet pixel (21, 2) is the picture's top left (0, 0), and (2, 2) is
        // its bottom left (0, 19).
        if (x >= 2 && x < 22 && y >= 2 && y < 32) return quadrants(y - 2, 20 - 1 - (x - 2));
        if (x >= 30 && x < 60 && y >= 2 && y < 22) return quadrants(x - 30, y - 2);
        return kBlack;
    });
    GXScale9Sprite* rotated = GXScale9Sprite::create();
    // The rectangle carries the size of the upright picture, 30 × 20, although the area on the
    // sheet is 20 × 30. The flag tells the sprite to swap the sides.
    ASSERT_TRUE(rotated->initWithSpriteFrame(
        GXSpriteFrame::createWithTexture(sheet, GXRect(2, 2, 30, 20), true, GXPointZero, GXSize(30, 20))));
    GXScale9Sprite* plain = GXScale9Sprite::create();
    ASSERT_TRUE(plain->initWithSpriteFrame(
        GXSpriteFrame::createWithTexture(sheet, GXRect(30, 2, 30, 20), false, GXPointZero, GXSize(30, 20))));
    // No insets are given, so the cuts lie at thirds: 10 wide and 20 / 3 high, counted from the
    // frame's origin at (30, 2).
    expectRect(plain->getCentre()->getTextureRect(), 40, 2 + 20.0f / 3, 10, 20.0f / 3);
    rotated->setPosition(GXPoint(20, 20));
    plain->setPosition(GXPoint(120, 20));
    for (GXScale9Sprite* s : {rotated, plain}) {
        s->setAnchorPoint(GXPointZero);
        s->setPreferredSize(GXSize(60, 40));
        m_scene->addChild(s);
    }
    // A single part without the flag would sample an upright area of the sheet and show foreign
    // pixels.
    for (GXSprite* part : partsOf(rotated)) EXPECT_TRUE(part->isTextureRectRotated());
    drawFrame();

    // The samples avoid the middle, where the quadrants meet. Of the 60 points, 10 on each side
    // belong to the corners, so 0.1 and 0.9 fall in the outer columns and 0.3 and 0.7 in the
    // stretched one.
    for (float fx : {0.1f, 0.3f, 0.7f, 0.9f}) {
        for (float fy : {0.1f, 0.3f, 0.7f, 0.9f}) {
            SCOPED_TRACE(testing::Message() << fx << "," << fy);
            const int dx = static_cast<int>(fx * 60);
            const int dy = static_cast<int>(fy * 40);
            // Scene y grows upwards, the picture's v downwards.
            const Rgb expected = quadrants(fx < 0.5f ? 0 : 29, fy < 0.5f ? 19 : 0);
            EXPECT_EQ(rgb(120 + dx, 20 + dy), expected);
            EXPECT_EQ(rgb(20 + dx, 20 + dy), expected);
        }
    }
}

TEST_F(Scale9SpriteTest, ZeroInsetsCutTheMiddleThird) {
    const std::string file = solid("panel.png", 90, 60, kGreen);
    GXScale9Sprite* sprite = GXScale9Sprite::create();
    ASSERT_TRUE(sprite->initWithFile(file.c_str()));
    // The insets stay at zero although the cuts are made at thirds, so a caller can still tell
    // that none were set.
    expectRect(sprite->getCapInsets(), 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(sprite->getSourceSize().width, 90);
    EXPECT_FLOAT_EQ(sprite->getPreferredSize().height, 60);
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 90);
    EXPECT_FLOAT_EQ(sprite->getAnchorPoint().x, 0.5f);

    struct Part {
        GXSprite* sprite;
        float x, y;
        int z, tag;
    };
    // The fields are sprite, left and top of its texture rectangle, z order and tag. The z order
    // puts corners (2) above edges (1) and edges above the centre (0).
    const Part parts[] = {
        {sprite->getTopLeft(), 0, 0, 2, 6},       {sprite->getTop(), 30, 0, 1, 1},
        {sprite->getTopRight(), 60, 0, 2, 5},     {sprite->getLeft(), 0, 20, 1, 2},
        {sprite->getCentre(), 30, 20, 0, 0},      {sprite->getRight(), 60, 20, 1, 3},
        {sprite->getBottomLeft(), 0, 40, 2, 8},   {sprite->getBottom(), 30, 40, 1, 4},
        {sprite->getBottomRight(), 60, 40, 2, 7},
    };
    GXSpriteBatchNode* batch = sprite->getBatchNode();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getParent(), sprite);
    // The parts hang under the batch node, not directly under the sprite.
    EXPECT_EQ(batch->getChildrenCount(), 9u);
    for (const Part& p : parts) {
        SCOPED_TRACE(p.tag);
        ASSERT_NE(p.sprite, nullptr);
        expectRect(p.sprite->getTextureRect(), p.x, p.y, 30, 20);
        EXPECT_EQ(p.sprite->getZOrder(), p.z);
        // The tag must lead to the very part the getter returns, as both refer to one object.
        EXPECT_EQ(batch->getChildByTag(p.tag), p.sprite);
    }

    // Inset values: one set cuts there; all four back at 0 fall back to the middle third.
    sprite->setInsetLeft(10);
    // The inset becomes a centre rectangle that starts at 10 and keeps what is left, 90 − 10 = 80,
    // by the full height of 60.
    expectRect(sprite->getCapInsets(), 10, 0, 80, 60);
    EXPECT_FLOAT_EQ(sprite->getTopLeft()->getTextureRect().size.width, 10);
    sprite->setInsetLeft(0);
    expectRect(sprite->getCapInsets(), 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(sprite->getTopLeft()->getTextureRect().size.width, 30);

    // A new frame: the middle third, and the inset values back at 0.
    sprite->setInsetTop(5);
    GXSpriteFrame* frame =
        GXSpriteFrame::createWithTexture(batch->getTexture(), GXRect(0, 0, 45, 30), false, GXPointZero, GXSize(45, 30));
    sprite->setSpriteFrame(frame);
    EXPECT_FLOAT_EQ(sprite->getInsetTop(), 0);
    expectRect(sprite->getCapInsets(), 0, 0, 0, 0);
    // Thirds of the new 45 × 30 frame, not of the 90 × 60 image it was taken from.
    expectRect(sprite->getCentre()->getTextureRect(), 15, 10, 15, 10);
}

TEST_F(Scale9SpriteTest, ColourAndOpacitySurviveRebuilds) {
    GXScale9Sprite* empty = GXScale9Sprite::create();
    // This sprite has no parts yet. The three setters change nothing, and the getters go on giving
    // white, 255 and false.
    empty->setColor(gxColor3B{1, 2, 3});
    empty->setOpacity(7);
    empty->setOpacityModifyRGB(true);
    EXPECT_EQ(empty->getColor().r, 255);
    EXPECT_EQ(empty->getOpacity(), 255);
    EXPECT_FALSE(empty->isOpacityModifyRGB());

    GXScale9Sprite* sprite = sliced(texture(40, 40, framePicture), GXRectZero, GXRectZero);
    sprite->setPreferredSize(GXSize(100, 50));
    sprite->setColor(gxColor3B{200, 100, 50});
    sprite->setOpacity(128);
    // Cuts the parts anew, so the size, colour and opacity set above have to be carried over to
    // them.
    sprite->setCapInsets(GXRect(5, 5, 10, 10));
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(sprite->getContentSize().height, 50);
    expectRect(sprite->getCapInsets(), 5, 5, 10, 10);
    EXPECT_EQ(sprite->getColor().g, 100);
    EXPECT_EQ(sprite->getOpacity(), 128);
    // The parts are collected only now, because those from before the new insets may no longer be
    // in use.
    for (GXSprite* part : partsOf(sprite)) {
        EXPECT_EQ(part->getColor().r, 200);
        EXPECT_EQ(part->getColor().b, 50);
        EXPECT_EQ(part->getOpacity(), 128);
    }
}

TEST_F(Scale9SpriteTest, ParentColourAndOpacityReachTheParts) {
    GXScale9Sprite* sprite = sliced(texture(40, 40, framePicture), GXRectZero, GXRectZero);
    // These are the calls by which a parent hands down its values. The sprite has to pass them on
    // to its parts and report them as its own.
    sprite->updateDisplayedOpacity(100);
    sprite->updateDisplayedColor(gxColor3B{10, 20, 30});
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_EQ(sprite->getColor().b, 30);
    for (GXSprite* part : partsOf(sprite)) {
        EXPECT_EQ(part->getOpacity(), 100);
        EXPECT_EQ(part->getColor().g, 20);
    }
    sprite->setOpacityModifyRGB(true);
    // Forces another cut, so the parts checked below must have received the flag again.
    sprite->setInsetRight(12);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    for (GXSprite* part : partsOf(sprite)) EXPECT_TRUE(part->isOpacityModifyRGB());
}

TEST_F(Scale9SpriteTest, LoadsBySpriteFrameName) {
    studiofixtures::writeSpriteSheet(m_dir, "gui", {"tile.png", "other.png"});
    GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((m_dir / "gui.plist").c_str());
    GXScale9Sprite* sprite = GXScale9Sprite::create();
    ASSERT_TRUE(sprite->initWithSpriteFrameName("other.png", GXRect(4, 4, 8, 8)));
    EXPECT_FLOAT_EQ(sprite->getSourceSize().width, 16);
    expectRect(sprite->getCapInsets(), 4, 4, 8, 8);
    ASSERT_NE(sprite->getCentre(), nullptr);
    // The second frame of the sheet lies beside the first.
    expectRect(sprite->getCentre()->getTextureRect(), 20, 4, 8, 8);
    // updateWithBatchNode alone resets the content and preferred sizes to the source size.
    sprite->setPreferredSize(GXSize(50, 50));
    // Unlike setCapInsets, which keeps a size that was set, this call goes back from 50 × 50 to 16
    // × 16.
    sprite->updateWithBatchNode(sprite->getBatchNode(), GXRect(0, 0, 16, 16), false, GXRectZero);
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 16);
    EXPECT_FLOAT_EQ(sprite->getPreferredSize().height, 16);
}

TEST_F(Scale9SpriteTest, CentreWithoutWidthOrHeightLeavesThePartsAsTheyWere) {
    // The first centre has no width, the second no height. Working out a scale would divide by
    // that zero, so each axis gets its own case.
    const GXRect cases[] = {GXRect(20, 10, 0, 20), GXRect(10, 20, 20, 0)};
    float x = 10;
    for (const GXRect& insets : cases) {
        SCOPED_TRACE(testing::Message() << insets.size.width << "x" << insets.size.height);
        GXScale9Sprite* sprite = sliced(texture(40, 40, framePicture), GXRect(0, 0, 40, 40), insets, x, 10);
        // Moves the second sprite to x 160, clear of the first, which would end at 110 if it were
        // stretched.
        x += 150;
        struct State {
            GXPoint position;
            float scaleX, scaleY;
        };
        std::vector<State> before;
        // Taken before the size is set; these are the values the parts must still have after the
        // draw pass.
        for (GXSprite* part : partsOf(sprite))
            before.push_back({part->getPosition(), part->getScaleX(), part->getScaleY()});
        sprite->setPreferredSize(GXSize(100, 50));
        m_scene->addChild(sprite);
        // The draw pass is where a pending new size would be applied to the parts.
        drawFrame();
        const std::vector<GXSprite*> parts = partsOf(sprite);
        for (size_t i = 0; i < parts.size(); ++i) {
            // Checked apart from the comparison below, because two equal infinities would pass
            // that one.
            EXPECT_TRUE(std::isfinite(parts[i]->getScaleX()) && std::isfinite(parts[i]->getScaleY()));
            EXPECT_FLOAT_EQ(parts[i]->getScaleX(), before[i].scaleX);
            EXPECT_FLOAT_EQ(parts[i]->getScaleY(), before[i].scaleY);
            EXPECT_FLOAT_EQ(parts[i]->getPosition().x, before[i].position.x);
            EXPECT_FLOAT_EQ(parts[i]->getPosition().y, before[i].position.y);
        }
    }
}

TEST_F(Scale9SpriteTest, MissingImageBuildsNothingAndDrawsNothing) {
    const std::string missing = (m_dir / "missing.png").string();
    GXScale9Sprite* sprite = GXScale9Sprite::create();
    // Loading from a file reports success even without an image, and also for a null name. A
    // missing or null sprite frame is reported as false, so the return value alone does not say
    // whether there is something to draw.
    EXPECT_TRUE(sprite->initWithFile(missing.c_str()));
    EXPECT_TRUE(sprite->initWithFile(GXRect(1, 1, 2, 2), missing.c_str()));
    EXPECT_TRUE(sprite->initWithFile(nullptr));
    EXPECT_FALSE(sprite->initWithSpriteFrameName("no such frame"));
    EXPECT_FALSE(sprite->initWithSpriteFrame(nullptr));
    sprite->setSpriteFrame(nullptr);
    // The failed calls leave nothing half built: no batch node, no parts and no children.
    EXPECT_EQ(sprite->getBatchNode(), nullptr);
    EXPECT_EQ(sprite->getCentre(), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), 0u);

    // Without a batch node the insets and the colour are ignored.
    sprite->setCapInsets(GXRect(1, 1, 2, 2));
    expectRect(sprite->getCapInsets(), 0, 0, 0, 0);
    sprite->setColor(gxColor3B{0, 0, 0});
    EXPECT_EQ(sprite->getColor().r, 255);
    sprite->setInsetLeft(3);
    // The single inset value is stored even though there is nothing to cut.
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 3);

    // A size is set so that the layout step in the draw pass runs for a sprite without parts.
    sprite->setPreferredSize(GXSize(100, 100));
    sprite->setPosition(GXPoint(160, 240));
    m_scene->addChild(sprite);
    drawFrame();
    EXPECT_EQ(sprite->getChildrenCount(), 0u);
    // The point where the sprite was placed, which stays in the background colour.
    EXPECT_EQ(rgb(160, 240), kBlack);
}

}  // namespace
