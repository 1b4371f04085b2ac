// Sprites: texture coordinates (plain, rotated, flipped), frame offsets, colour with and
// without premultiplied opacity, the white texture, blend functions, drawing alone.
#include "SpriteTestSupport.h"

#include "engine/platform/GXDirectorHooks.h"
#include "engine/sprites/GXAnimationCache.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/textures/GXTextureCache.h"

using namespace gx;
using spritetest::Rgba;

namespace {

using SpriteTest = spritetest::SpriteGLTest;

// Expected coordinates are kept in texels of a 256×256 texture, so the table can be checked by
// hand against the rectangle; expectUV() does the scaling.
struct UV {
    float u, v;
};
struct CoordCase {
    const char* name;
    bool rotated, flipX, flipY;
    UV bl, br, tl, tr;  // in 256ths
};

// Divides the table's values by 256, the side of the texture the test makes: 40 becomes 0.15625.
// The case name and corner go into the message because the same two checks run for all rows of the
// table.
void expectUV(const gxTex2F& got, UV want, const char* corner, const char* name) {
    EXPECT_FLOAT_EQ(got.u, want.u / 256.0f) << name << " " << corner << ".u";
    EXPECT_FLOAT_EQ(got.v, want.v / 256.0f) << name << " " << corner << ".v";
}

TEST_F(SpriteTest, TextureCoordinatesFollowTheRectangleRotationAndFlips) {
    GXTexture2D* tex = solidTexture(256, 256);
    // The rectangle starts at (10, 20) and is 30×40. Plain, u runs 10 to 10 + 30 = 40 and v runs
    // 20 to 20 + 40 = 60, with v growing downwards, so the bottom corners have 60. Rotated, the
    // sides change places in the texture: u runs 10 to 50 and v runs 20 to 50. A flip on x swaps
    // left corners with right ones and a flip on y swaps bottom with top, rotated or not.
    const CoordCase cases[] = {
        {"plain", false, false, false, {10, 60}, {40, 60}, {10, 20}, {40, 20}},
        {"flipX", false, true, false, {40, 60}, {10, 60}, {40, 20}, {10, 20}},
        {"flipY", false, false, true, {10, 20}, {40, 20}, {10, 60}, {40, 60}},
        {"rotated", true, false, false, {10, 20}, {10, 50}, {50, 20}, {50, 50}},
        {"rotated flipX", true, true, false, {10, 50}, {10, 20}, {50, 50}, {50, 20}},
        {"rotated flipY", true, false, true, {50, 20}, {50, 50}, {10, 20}, {10, 50}},
    };
    for (const CoordCase& c : cases) {
        // A new sprite per case keeps the flips of one row from reaching the next. It comes from
        // new, so the loop has to release it itself.
        auto* sprite = new GXSprite();
        ASSERT_TRUE(sprite->initWithTexture(tex, GXRect(10, 20, 30, 40), c.rotated));
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        const GXQuad& q = sprite->getQuad();
        expectUV(q.bl.texCoords, c.bl, "bl", c.name);
        expectUV(q.br.texCoords, c.br, "br", c.name);
        expectUV(q.tl.texCoords, c.tl, "tl", c.name);
        expectUV(q.tr.texCoords, c.tr, "tr", c.name);
        sprite->release();
    }
}

TEST_F(SpriteTest, FrameOffsetPlacesTheTrimmedRectangle) {
    GXSpriteFrame* frame = GXSpriteFrame::createWithTexture(solidTexture(64, 64), GXRect(0, 0, 30, 40), false,
                                                            GXPoint(2, -3), GXSize(40, 50));
    GXSprite* sprite = GXSprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(GXSize(40, 50)));
    // The 30×40 rectangle is centred in the 40×50 original and then shifted by the frame's offset:
    // (40 - 30) / 2 + 2 = 7 and (50 - 40) / 2 - 3 = 2. The top right corner follows as 7 + 30 = 37
    // and 2 + 40 = 42.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(GXPoint(7, 2)));
    const GXQuad& q = sprite->getQuad();
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 7);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 2);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 37);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 42);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    // Flipping mirrors the shift but not the centring, so x becomes 5 - 2 = 3 while y stays 2.
    sprite->setFlipX(true);
    EXPECT_TRUE(sprite->getOffsetPosition().equals(GXPoint(3, 2)));

    // Read while the sprite is still flipped: the frame handed back has to carry the unflipped
    // offset (2, -3), not the mirrored one.
    GXSpriteFrame* shown = sprite->displayFrame();
    EXPECT_TRUE(shown->getRectInPixels().equals(GXRect(0, 0, 30, 40)));
    EXPECT_TRUE(shown->getOffsetInPixels().equals(GXPoint(2, -3)));
    EXPECT_TRUE(shown->getOriginalSizeInPixels().equals(GXSize(40, 50)));
}

TEST_F(SpriteTest, OpacityModifiesTheColourOnlyWhenAsked) {
    GXSprite* sprite = GXSprite::create();
    sprite->setOpacityModifyRGB(true);
    sprite->setOpacity(128);
    gxColor4B c = sprite->getQuad().tl.colors;
    EXPECT_EQ((Rgba{c.r, c.g, c.b, c.a}), (Rgba{128, 128, 128, 128}));
    // Switching the mode off brings 255 back from 128, so the sprite must keep its unscaled colour
    // apart from the one in the quad, and must rewrite the quad when the mode changes.
    sprite->setOpacityModifyRGB(false);
    c = sprite->getQuad().br.colors;
    EXPECT_EQ((Rgba{c.r, c.g, c.b, c.a}), (Rgba{255, 255, 255, 128}));
    sprite->setColor(_gxColorRGB{10, 20, 30});
    c = sprite->getQuad().bl.colors;
    EXPECT_EQ((Rgba{c.r, c.g, c.b, c.a}), (Rgba{10, 20, 30, 128}));
}

TEST_F(SpriteTest, NoTextureMeansTheSharedWhiteTexture) {
    GXSprite* a = GXSprite::create();
    GXSprite* b = GXSprite::create();
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getTexture(), GXTextureCache::sharedTextureCache()->textureForKey("gx_2x2_white_image"));
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 2u);

    // A sprite from create() starts with an empty rectangle, so it needs a size before it can
    // show. At 20×10 around (100, 100) it covers x 90 to 110 and y 95 to 105: (108, 103) is inside
    // and (100, 107) just above.
    a->setTextureRect(GXRect(0, 0, 20, 10));
    a->setPosition(GXPoint(100, 100));
    a->setColor(_gxColorRGB{0, 255, 0});
    EXPECT_EQ(drawFrameWith(a), 1);
    EXPECT_EQ(rgb(100, 100), (Rgba{0, 255, 0}));
    EXPECT_EQ(rgb(108, 103), (Rgba{0, 255, 0}));
    EXPECT_EQ(rgb(100, 107), (Rgba{0, 0, 0}));
}

TEST_F(SpriteTest, BlendFunctionFollowsPremultipliedAlpha) {
    GXSprite* plain = new GXSprite();
    plain->initWithTexture(solidTexture(4, 4));
    EXPECT_EQ(plain->getBlendFunc().src, static_cast<unsigned int>(GL_SRC_ALPHA));
    EXPECT_EQ(plain->getBlendFunc().dst, static_cast<unsigned int>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    plain->release();

    spritetest::writePng(m_dir / "alpha.png", 4, 4, [](int, int) { return Rgba{255, 0, 0, 128}; });
    GXSprite* premultiplied = GXSprite::create((m_dir / "alpha.png").c_str());
    ASSERT_NE(premultiplied, nullptr);
    ASSERT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    // The colour already holds its alpha, so the source factor is GL_ONE. With GL_SRC_ALPHA red
    // 255 at alpha 128 would be scaled twice, to 128 and then to about 64.
    EXPECT_EQ(premultiplied->getBlendFunc().src, static_cast<unsigned int>(GL_ONE));
    EXPECT_EQ(premultiplied->getBlendFunc().dst, static_cast<unsigned int>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
}

TEST_F(SpriteTest, MissingInputGivesNoSprite) {
    EXPECT_EQ(GXSprite::create((m_dir / "absent.png").c_str()), nullptr);
    EXPECT_EQ(GXSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(GXSprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    auto* sprite = new GXSprite();
    // Unlike the create functions, a failed init leaves the object with the caller, who still has
    // to release it.
    EXPECT_FALSE(sprite->initWithTexture(nullptr));
    sprite->release();
    EXPECT_EQ(GXAnimationCache::sharedAnimationCache()->animationByName("walk"), nullptr);
    GXSprite* s = GXSprite::create();
    s->setDisplayFrameWithAnimationName("walk", 0);  // logged, nothing changes
    EXPECT_TRUE(s->getTextureRect().equals(GXRectZero));
}

TEST_F(SpriteTest, FrameGeometryIsInPointsAtTheContentScale) {
    GXDirectorHooks& hooks = directorHooks();
    // The hooks are reached by reference and the engine reads the same object, so the old function
    // has to be put back.
    const auto saved = hooks.contentScaleFactor;
    hooks.contentScaleFactor = [] { return 2.0f; };
    GXSpriteFrame* frame =
        GXSpriteFrame::createWithTexture(nullptr, GXRect(10, 20, 30, 40), false, GXPoint(4, 6), GXSize(50, 60));
    // Restored before the getters run: the halved values below were therefore fixed when the frame
    // was created, such as 30 / 2 = 15 for the width.
    hooks.contentScaleFactor = saved;
    EXPECT_TRUE(frame->getRect().equals(GXRect(5, 10, 15, 20)));
    EXPECT_TRUE(frame->getOffset().equals(GXPoint(2, 3)));
    EXPECT_TRUE(frame->getOriginalSize().equals(GXSize(25, 30)));
    EXPECT_TRUE(frame->getRectInPixels().equals(GXRect(10, 20, 30, 40)));
}

}  // namespace
