// The sprite batch node: capacity growth, slot order around negative and positive z,
// removal of subtrees, reordering, dirty marking, hidden subtrees, one draw call for many
// sprites of one sheet (read back), and the missing-texture and early-destruction cases.
#include "SpriteTestSupport.h"

#include "engine/GXArray.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteBatchNode.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/textures/GXTextureAtlas.h"

using namespace gx;
using spritetest::g_gl;
using spritetest::Rgba;

namespace {

// A sprite that counts how often it is marked dirty.
class CountingSprite : public GXSprite {
public:
    static CountingSprite* create(GXTexture2D* texture, float tag) {
        auto* s = new CountingSprite();
        s->initWithTexture(texture, GXRect(0, 0, 4, 4));
        s->setVertexZ(tag);
        // Setting the sprite up can itself go through the setDirty override, so the count starts
        // from zero afterwards.
        s->marks = 0;
        s->autorelease();
        return s;
    }
    // Counts requests to mark, not clean-to-dirty changes, so the engine has to avoid asking again
    // while the sprite is already dirty. Clearing the flag is passed on uncounted.
    void setDirty(bool dirty) override {
        if (dirty) ++marks;
        GXSprite::setDirty(dirty);
    }
    int marks = 0;
};

// Gives each test an empty batch node over a 16×16 texture. Tests add sprites, call visit() so
// that pending sorting and quad updates are carried out, and then compare slots() with the
// expected drawing order. The tag is what identifies a sprite in those lists.
class SpriteBatchNodeTest : public spritetest::SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // textures below would be made without a working GL setup.
        if (HasFatalFailure()) return;
        m_tex = solidTexture(16, 16);
        // Capacity 0 asks for the default, which the growth test finds to be 29.
        m_batch = GXSpriteBatchNode::createWithTexture(m_tex, 0);
    }
    // Makes a 4×4 autoreleased sprite on the batch's own texture; a test that needs it after
    // removal has to retain it.
    GXSprite* sprite(int tag) {
        auto* s = new GXSprite();
        s->initWithTexture(m_tex, GXRect(0, 0, 4, 4));
        s->setTag(tag);
        s->autorelease();
        return s;
    }
    // Tags of the descendants in slot order; each must own the slot of its position.
    std::vector<int> slots() {
        std::vector<int> out;
        GXArray* d = m_batch->getDescendants();
        for (unsigned int i = 0; i < d->count(); ++i) {
            auto* s = static_cast<GXSprite*>(d->objectAtIndex(i));
            EXPECT_EQ(s->getAtlasIndex(), i);
            out.push_back(s->getTag());
        }
        // Catches a quad left behind by a removed sprite, which the index check alone would miss.
        EXPECT_EQ(m_batch->getTextureAtlas()->getTotalQuads(), d->count());
        return out;
    }
    GXTexture2D* m_tex = nullptr;
    GXSpriteBatchNode* m_batch = nullptr;
};

TEST_F(SpriteBatchNodeTest, CapacityGrowsByAThird) {
    GXTextureAtlas* atlas = m_batch->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 29u);
    std::vector<unsigned int> seen;
    for (int i = 0; i < 60; ++i) {
        m_batch->addChild(sprite(i));
        if (seen.empty() || seen.back() != atlas->getCapacity()) seen.push_back(atlas->getCapacity());
        if (i == 28) {
            EXPECT_EQ(atlas->getCapacity(), 29u);
        }
        if (i == 29) {
            EXPECT_EQ(atlas->getCapacity(), 40u) << "the 30th sprite grows the atlas";
        }
    }
    // The steps fit (capacity + 1) × 4 / 3 in whole numbers: 30 × 4 / 3 = 40, 41 × 4 / 3 = 54, 55
    // × 4 / 3 = 73.
    EXPECT_EQ(seen, (std::vector<unsigned int>{29, 40, 54, 73}));
}

TEST_F(SpriteBatchNodeTest, SlotsFollowZAroundEachParent) {
    GXSprite* p = sprite(1);
    m_batch->addChild(p);
    p->addChild(sprite(2), 1);   // R
    p->addChild(sprite(3), -1);  // Q
    // Children are sorted during the visit, so the slots are read only after it.
    m_batch->visit();
    EXPECT_EQ(slots(), (std::vector<int>{3, 1, 2})) << "Q, P, R";

    GXSprite* p2 = sprite(10);
    m_batch->addChild(p2);
    p2->addChild(sprite(11), -1);
    p2->addChild(sprite(12), -2);
    m_batch->visit();
    // Negative children come before their parent, lowest first: 12 (z −2), 11 (z −1), then 10. The
    // second tree follows the first because both parents have z 0 and it was added later.
    EXPECT_EQ(slots(), (std::vector<int>{3, 1, 2, 12, 11, 10}));

    // Quads travel with their sprites when the slots are rearranged.
    m_batch->reorderChild(p2, -5);
    m_batch->visit();
    // Moving the parent to z −5 carries its whole subtree to the front, and the order inside each
    // tree stays the same.
    EXPECT_EQ(slots(), (std::vector<int>{12, 11, 10, 3, 1, 2}));
    GXQuad* quads = m_batch->getTextureAtlas()->getQuads();
    GXArray* d = m_batch->getDescendants();
    for (unsigned int i = 0; i < d->count(); ++i) {
        const GXQuad& own = static_cast<GXSprite*>(d->objectAtIndex(i))->getQuad();
        EXPECT_FLOAT_EQ(quads[i].tr.vertices.x, own.tr.vertices.x);
        EXPECT_FLOAT_EQ(quads[i].tr.vertices.y, own.tr.vertices.y);
    }
}

TEST_F(SpriteBatchNodeTest, RemovingASubtreeRemovesItsQuads) {
    m_batch->addChild(sprite(1));
    GXSprite* parent = sprite(2);
    m_batch->addChild(parent);
    parent->addChild(sprite(3));
    parent->addChild(sprite(4));
    m_batch->addChild(sprite(5));
    m_batch->visit();
    EXPECT_EQ(slots(), (std::vector<int>{1, 2, 3, 4, 5}));

    // The batch holds the parent through the tree, so this reference keeps it alive for the checks
    // after its removal.
    parent->retain();
    m_batch->removeChild(parent, true);
    // Read without a visit: removal closes the gap at once, and sprite 5 moves from slot 4 to slot
    // 1, which slots() confirms through its atlas index.
    EXPECT_EQ(slots(), (std::vector<int>{1, 5}));
    EXPECT_EQ(parent->getBatchNode(), nullptr);
    EXPECT_EQ(parent->getAtlasIndex(), kGXSpriteIndexNotInitialized);
    parent->release();

    m_batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(slots(), std::vector<int>{});
}

TEST_F(SpriteBatchNodeTest, ReorderWithTheSameZLeavesTheOrderAlone) {
    GXSprite* s = sprite(1);
    m_batch->addChild(s, 3);
    m_batch->visit();
    // The visit has to have cleared the flag, or the check after the reorder would prove nothing.
    ASSERT_FALSE(m_batch->isReorderChildDirty());
    m_batch->reorderChild(s, 3);
    EXPECT_FALSE(m_batch->isReorderChildDirty());
    m_batch->reorderChild(s, 4);
    EXPECT_TRUE(m_batch->isReorderChildDirty());
}

TEST_F(SpriteBatchNodeTest, RepeatedChangesMarkASpriteOnceAndRefreshItsQuad) {
    CountingSprite* s = CountingSprite::create(m_tex, 0);
    m_batch->addChild(s);
    m_batch->visit();
    // Adding and visiting may have marked the sprite, so only the three changes that follow are
    // counted.
    s->marks = 0;
    s->setPosition(GXPoint(10, 20));
    s->setPosition(GXPoint(30, 40));
    s->setRotation(0);
    // The first change marks the sprite; the other two find it already dirty and add no mark.
    EXPECT_EQ(s->marks, 1);
    m_batch->visit();
    const GXQuad& q = m_batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()];
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 28);  // anchor (0.5, 0.5) of a 4×4 sprite at (30, 40)
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 38);
    EXPECT_FALSE(s->isDirty());
}

TEST_F(SpriteBatchNodeTest, AHiddenSpriteCollapsesWithItsDescendants) {
    GXSprite* parent = sprite(1);
    GXSprite* child = sprite(2);
    m_batch->addChild(parent);
    parent->addChild(child);
    parent->setPosition(GXPoint(50, 50));
    m_batch->visit();
    // This pointer is used again after the second visit, so no sprite may be added in between:
    // growing the atlas could move the array.
    const GXQuad* quads = m_batch->getTextureAtlas()->getQuads();
    // Shows that the child had a real quad, so the zeros found later come from hiding it.
    EXPECT_NE(quads[child->getAtlasIndex()].tr.vertices.x, 0.0f);

    parent->setVisible(false);
    m_batch->visit();
    // A hidden sprite keeps its slot; its four corners fall onto one point, which covers no
    // pixels, and the slots of the others needn't move.
    for (GXSprite* s : {parent, child}) {
        const GXQuad& q = quads[s->getAtlasIndex()];
        for (const GXQuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            EXPECT_EQ(v->vertices.x, 0.0f);
            EXPECT_EQ(v->vertices.y, 0.0f);
        }
    }
    // The child was never hidden itself; it takes the state over from its parent.
    EXPECT_TRUE(child->isShouldBeHidden());
}

TEST_F(SpriteBatchNodeTest, HundredSpritesOfOneSheetDrawInOneCall) {
    // A 16×16 sheet of four 8×8 colour cells.
    const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // Pixel (12, 3) gives 0 × 2 + 1, the green cell; the frames below cut out the same cells by
    // index.
    spritetest::writePng(m_dir / "sheet.png", 16, 16, [&](int x, int y) { return colours[(y / 8) * 2 + x / 8]; });
    GXSpriteBatchNode* batch = GXSpriteBatchNode::create((m_dir / "sheet.png").c_str(), 0);
    ASSERT_NE(batch, nullptr);
    GXTexture2D* sheet = batch->getTexture();
    for (int i = 0; i < 100; ++i) {
        const int cell = i % 4;
        GXSpriteFrame* frame = GXSpriteFrame::createWithTexture(
            sheet, GXRect(static_cast<float>((cell % 2) * 8), static_cast<float>((cell / 2) * 8), 8, 8), false,
            GXPointZero, GXSize(8, 8));
        GXSprite* s = GXSprite::createWithSpriteFrame(frame);
        // Doubled, each sprite covers 16×16 points, 8 to either side of its centre. With centres
        // 30 apart, an offset of 3 is inside and an offset of 10 falls in the black gap.
        s->setScale(2);
        s->setPosition(GXPoint(20.0f + (i % 10) * 30.0f, 20.0f + (i / 10) * 30.0f));
        batch->addChild(s);
    }
    EXPECT_EQ(drawFrameWith(batch), 1);
    // Ties the frame's single call to glDrawElements, so nothing was drawn by another route.
    EXPECT_EQ(g_gl.drawElements, 1);
    for (int i = 0; i < 100; ++i) {
        const Rgba& want = colours[i % 4];
        const int x = 20 + (i % 10) * 30;
        const int y = 20 + (i / 10) * 30;
        EXPECT_EQ(rgb(x + 3, y + 3), (Rgba{want[0], want[1], want[2]})) << "sprite " << i;
        EXPECT_EQ(rgb(x + 10, y), (Rgba{0, 0, 0})) << "beside sprite " << i;
    }
}

TEST_F(SpriteBatchNodeTest, EmptyBatchIssuesNoDrawCall) { EXPECT_EQ(drawFrameWith(m_batch), 0); }

TEST_F(SpriteBatchNodeTest, MissingTextureIsRefused) {
    EXPECT_EQ(GXSpriteBatchNode::create((m_dir / "absent.png").c_str(), 0), nullptr);
    EXPECT_EQ(GXSpriteBatchNode::createWithTexture(nullptr, 0), nullptr);
    // A sprite of another texture, or a plain node, is not taken.
    auto* other = new GXSprite();
    // Not autoreleased, so the test owns this reference and gives it back at the end.
    other->initWithTexture(solidTexture(4, 4));
    m_batch->addChild(other);
    m_batch->addChild(GXNode::create());
    EXPECT_EQ(m_batch->getChildrenCount(), 0u);
    EXPECT_EQ(m_batch->getTextureAtlas()->getTotalQuads(), 0u);
    other->release();
}

TEST_F(SpriteBatchNodeTest, ASpriteOutlivingItsBatchNodeLeavesIt) {
    GXSprite* s = sprite(1);
    s->retain();
    {
        // Created by hand rather than autoreleased, so the release below destroys the batch at
        // that point, while the sprite lives on through the test's own reference.
        auto* batch = new GXSpriteBatchNode();
        ASSERT_TRUE(batch->initWithTexture(m_tex, 4));
        batch->addChild(s);
        batch->release();
    }
    EXPECT_EQ(s->getBatchNode(), nullptr);
    // These setters would normally reach for the batch's atlas; they must now work on the sprite
    // alone, since that atlas went with the batch.
    s->setOpacity(10);
    s->setPosition(GXPoint(5, 5));
    s->setTextureRect(GXRect(0, 0, 2, 2));
    s->release();
}

TEST_F(SpriteBatchNodeTest, QuadsFromSpritesOutsideTheTree) {
    GXSprite* tile = sprite(0);
    for (unsigned int i = 0; i < 35; ++i) {
        // One sprite serves as a stamp: each insertion stores its quad as it is now, so moving it
        // later leaves the earlier slots unchanged.
        tile->setPosition(GXPoint(static_cast<float>(i) * 4, 0));
        m_batch->insertQuadFromSprite(tile, i);
    }
    GXTextureAtlas* atlas = m_batch->getTextureAtlas();
    EXPECT_EQ(atlas->getTotalQuads(), 35u);
    // Growth follows the same steps as for children: the 30th quad takes the capacity from 29 to
    // 40.
    EXPECT_EQ(atlas->getCapacity(), 40u);
    // The last position is 34 × 4 = 136, less half the sprite's width of 4.
    EXPECT_FLOAT_EQ(atlas->getQuads()[34].bl.vertices.x, 34 * 4 - 2);
    EXPECT_EQ(m_batch->getChildrenCount(), 0u);
}

}  // namespace
