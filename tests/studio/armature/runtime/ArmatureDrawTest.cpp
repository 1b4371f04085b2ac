// Armatures drawn on Mesa: skins batched into one atlas per texture and blend, nested armatures
// sharing their parent's atlas, colour, drawing order and the content box.
#include "RuntimeTestSupport.h"

#include "studio/armature/display/GXSkin.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::extension;
using armaturetest::ArmatureGLTest;
using armaturetest::BoneSpec;

namespace {

// The tests here count draw calls and read pixels back. With a single texture and no particle
// bone, what splits the drawing is the blend function and the nesting that a test sets up itself.
class ArmatureDrawTest : public ArmatureGLTest {
protected:
    // Three sprite bones on one sheet, no particle system; optionally a nested armature on bone 1.
    studiofixtures::ArmJsonOptions threeBones(const std::string& name, bool nested = false) {
        studiofixtures::ArmJsonOptions o;
        o.name = name;
        o.version = 0.5f;
        o.bones = 3;
        o.textures = 1;
        o.nestedArmature = nested;
        o.particleBone = -1;
        o.movements = 1;
        return o;
    }
    // The centre of a skin's image in the scene.
    static GXPoint skinCentre(GXBone* bone) {
        // The cast is unchecked, so the bone must be showing a skin (display type 0). A hidden
        // bone has no display node, and one with a nested armature has a node of another class.
        auto* skin = static_cast<GXSkin*>(bone->displayNode());
        const GXPoint offset = skin->getOffsetPosition();
        const GXSize size = skin->getTextureRect().size;
        // The centre is taken in the skin's own space and then carried to the scene. An offset of
        // (0, 0) and a size of 20 by 10 give (10, 5) before the transform, so bone, armature and
        // skin transforms all count.
        return pointApplyAffineTransform(GXPoint(offset.x + size.width / 2, offset.y + size.height / 2),
                                         skin->nodeToWorldTransform());
    }
};

TEST_F(ArmatureDrawTest, ThreeBonesOnOneSheetDrawInOneCallEachAtItsBonesPlace) {
    load(threeBones("draw3"));
    GXArmature* armature = GXArmature::create("draw3");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(160, 240);
    frame(armature);
    EXPECT_EQ(draws(), 1u);

    for (const char* name : {"bone0", "bone1", "bone2"}) {
        GXBone* bone = armature->findBone(name);
        ASSERT_NE(bone, nullptr) << name;
        ASSERT_EQ(bone->displayNodeType(), 0) << name;
        const GXPoint c = skinCentre(bone);
        // The sheet's pixels: red 0, green by row, blue 200.
        const auto p = rgb(static_cast<int>(c.x), static_cast<int>(c.y));
        // Green changes with the row that happens to lie under the centre, so only red and blue
        // are compared.
        EXPECT_EQ(p[0], 0) << name;
        EXPECT_EQ(p[2], 200) << name << " at " << c.x << "," << c.y;
    }
    // A pixel away from the armature stays black, which shows that the colours above come from the
    // skins and not from the background.
    EXPECT_EQ(rgb(10, 10), (std::vector<unsigned char>{0, 0, 0}));
}

TEST_F(ArmatureDrawTest, ABlendingBoneAmongDefaultOnesFlushesBeforeAndAfterItsQuad) {
    load(threeBones("blend3"));
    GXArmature* armature = GXArmature::create("blend3");
    ASSERT_NE(armature, nullptr);
    // The pair differs from the blend the armature draws with, which is read back at the end of
    // this test. Setting it also marks the bone, and that mark is checked next.
    armature->findBone("bone1")->setBlendFunc({770, 771});
    EXPECT_TRUE(armature->findBone("bone1")->blendDirty());
    armature->setPosition(160, 240);
    frame(armature);
    // One call for bone0 with the armature's blend, one for bone1 with its own, and one for bone2
    // after the switch back. Without the flushes all three quads would share a single blend.
    EXPECT_EQ(draws(), 3u);
    // The quads after it (the last call) are drawn with the armature's own blend again.
    GLint source = 0, destination = 0;
    // GL keeps the state of the last call, so reading it after the frame shows the blend that
    // bone2 was drawn with.
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(ArmatureDrawTest, NestedArmatureOnTheSameSheetAddsNoCall) {
    load(threeBones("nest3", true));
    GXArmature* armature = GXArmature::create("nest3");
    ASSERT_NE(armature, nullptr);
    GXBone* holder = armature->findBone("bone1");
    // Type 1 stands for a nested armature; the check has to come before the unchecked cast of the
    // display node.
    ASSERT_EQ(holder->displayNodeType(), 1);
    auto* nested = static_cast<GXArmature*>(holder->displayNode());
    EXPECT_EQ(holder->childArmature(), nested);
    EXPECT_EQ(nested->parentBone(), holder);
    // The nested armature's skins write into the top-level armature's atlas.
    auto* innerSkin = static_cast<GXSkin*>(nested->findBone("bone0")->displayNode());
    auto* outerSkin = static_cast<GXSkin*>(armature->findBone("bone0")->displayNode());
    EXPECT_EQ(innerSkin->getTextureAtlas(), outerSkin->getTextureAtlas());
    // The nested armature keeps no atlas of its own. If it did, its quads would go into a separate
    // batch and the single call expected below could not hold.
    EXPECT_EQ(nested->textureAtlasDictionary()->count(), 0u);

    armature->setPosition(160, 240);
    frame(armature);
    EXPECT_EQ(draws(), 1u);
}

TEST_F(ArmatureDrawTest, AnchorZeroAtOriginPutsTheContentBoxCornerAtTheParentsOrigin) {
    load(threeBones("anchor3"));
    GXArmature* armature = GXArmature::create("anchor3");
    ASSERT_NE(armature, nullptr);
    const GXSize size = armature->getContentSize();
    // An empty box would meet the comparisons below without proving anything.
    ASSERT_GT(size.width, 0.0f);
    // Created with the anchor that keeps the armature's origin at its position.
    const GXRect before = armature->boundingBox();
    // The armature has not been moved yet, so the left edge of its box lies at minus the offset.
    EXPECT_NEAR(before.origin.x, -armature->offsetPoint().x, 1e-3);

    armature->setAnchorPoint(GXPoint(0, 0));
    armature->setPosition(0, 0);
    const GXRect box = armature->boundingBox();
    EXPECT_NEAR(box.origin.x, 0.0f, 1e-3);
    EXPECT_NEAR(box.origin.y, 0.0f, 1e-3);
    // Moving the anchor shifts the box but must not change its size.
    EXPECT_NEAR(box.size.width, size.width, 1e-3);
    EXPECT_NEAR(box.size.height, size.height, 1e-3);
}

TEST_F(ArmatureDrawTest, TheOffsetPointTurnsAndScalesWithTheArmature) {
    load(threeBones("turn3"));
    GXArmature* armature = GXArmature::create("turn3");
    ASSERT_NE(armature, nullptr);
    armature->setAnchorPoint(GXPoint(0, 0));
    armature->setPosition(160, 240);
    armature->setRotation(90);
    armature->setScale(2);
    const GXPoint o = armature->offsetPoint();
    // With an offset of (0, 0) the translation would be just the position, and the last two checks
    // would pass even if the offset were never turned or scaled.
    ASSERT_TRUE(o.x != 0.0f || o.y != 0.0f);
    // A quarter turn clockwise at twice the size: the offset (x, y) moves the origin by (2y, -2x).
    const GXAffineTransform t = armature->nodeToParentTransform();
    EXPECT_NEAR(t.a, 0.0f, 1e-5);
    EXPECT_NEAR(t.b, -2.0f, 1e-5);
    EXPECT_NEAR(t.c, 2.0f, 1e-5);
    EXPECT_NEAR(t.d, 0.0f, 1e-5);
    // For an offset of (3, 5) the origin lands at (160 + 10, 240 − 6) = (170, 234). An offset
    // added without the rotation and scale would give (163, 245).
    EXPECT_NEAR(t.tx, 160.0f + 2 * o.y, 1e-3);
    EXPECT_NEAR(t.ty, 240.0f - 2 * o.x, 1e-3);
}

TEST_F(ArmatureDrawTest, ABareSkinAmongDrawnBonesDrawsNothing) {
    load(threeBones("bare3"));
    // An empty display name makes a skin without an image.
    auto* display = static_cast<GXDisplayData*>(
        manager()->findArmatureData("bare3")->findBone("bone1")->displays->objectAtIndex(0));
    // The registered data is changed after loading and before create, because create builds the
    // displays from it.
    display->displayName.clear();
    GXArmature* armature = GXArmature::create("bare3");
    ASSERT_NE(armature, nullptr);
    GXBone* bare = armature->findBone("bone1");
    ASSERT_EQ(bare->displayNodeType(), 0);
    // Such a skin still counts as display type 0 but has no atlas, so code that walks the bones
    // must not take an atlas for granted.
    EXPECT_EQ(static_cast<GXSkin*>(bare->displayNode())->getTextureAtlas(), nullptr);

    armature->setPosition(160, 240);
    frame(armature);
    // bone0 and bone2 still share one call: the bare skin between them does not split the batch.
    EXPECT_EQ(draws(), 1u);
    const GXPoint c = skinCentre(armature->findBone("bone2"));
    EXPECT_EQ(rgb(static_cast<int>(c.x), static_cast<int>(c.y))[2], 200);
    // A second frame shows that the first left nothing behind that changes the batching.
    nextFrame();
    EXPECT_EQ(draws(), 1u);
}

TEST_F(ArmatureDrawTest, ArmatureColourTintedByTheKeyframeColourReachesTheDisplay) {
    load(threeBones("tint3"));
    GXArmature* armature = GXArmature::create("tint3");
    ASSERT_NE(armature, nullptr);
    GXBone* bone = armature->findBone("bone0");
    bone->tweenData()->setColorBytes({255, 0, 0, 255});
    // The colours are multiplied per channel: red 128 · 255 / 255 = 128, green and blue 128 · 0 /
    // 255 = 0. The keyframe colour is set first, so this call already finds it when it passes the
    // colour on.
    armature->setColor({128, 128, 128});
    auto* skin = static_cast<GXSkin*>(bone->displayNode());
    EXPECT_EQ(skin->getColor().r, 128);
    EXPECT_EQ(skin->getColor().g, 0);
    EXPECT_EQ(skin->getColor().b, 0);
    EXPECT_EQ(skin->getOpacity(), 255);
    // The other bones are only darkened.
    EXPECT_EQ(static_cast<GXSkin*>(armature->findBone("bone1")->displayNode())->getColor().g, 128);
    // Opacity combines in the same way: 100 · 255 / 255 = 100.
    armature->setOpacity(100);
    EXPECT_EQ(skin->getOpacity(), 100);
}

TEST_F(ArmatureDrawTest, RaisingOneOfTwoOverlappingSkinsChangesTheVisiblePixel) {
    sheet("zz", {"zz_0.png", "zz_1.png"});
    BoneSpec low;
    low.name = "low";
    low.sprites = {"zz_0.png"};
    BoneSpec high;
    high.name = "high";
    high.sprites = {"zz_1.png"};
    // Neither bone is given a place or a z order, so both skins cover the armature's position and
    // the order of the bones decides which one is on top.
    assemble("overlap", 0.2f, {low, high});
    GXArmature* armature = GXArmature::create("overlap");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(160, 240);
    frame(armature);
    // Frame 1 of the sheet has red 60: the later bone is on top.
    EXPECT_EQ(rgb(160, 240)[0], 60);

    GXBone* first = armature->findBone("low");
    const int z = first->getZOrder();
    first->setZOrder(z);
    EXPECT_FALSE(armature->isReorderChildDirty()) << "the same z order does not reorder";
    // Both bones started with the same z, so one more is enough to put "low" above "high".
    first->setZOrder(z + 1);
    EXPECT_TRUE(armature->isReorderChildDirty());
    // The setter only marks the order as dirty; the new order shows in the next frame, where the
    // pixel changes from red 60 to the first image's 0.
    nextFrame();
    EXPECT_EQ(rgb(160, 240)[0], 0);
}

TEST_F(ArmatureDrawTest, OneArmaturesDrawMakesNoRedundantStateCalls) {
    load(threeBones("state3"));
    GXArmature* armature = GXArmature::create("state3");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(160, 240);
    frame(armature);
    // With the cache forgotten, the first use of each state has to reach GL again. That makes one
    // call of each kind legitimate, and a second one would be a state set twice.
    invalidateGLStateCache();
    armaturetest::g_gl = {};
    nextFrame();
    const armaturetest::GLCalls& a = m_after->gl;
    const armaturetest::GLCalls& b = m_before->gl;
    // The counters are compared as differences between two snapshots, so calls made before the
    // first one do not count.
    EXPECT_LE(a.useProgram - b.useProgram, 1);
    EXPECT_LE(a.blendFunc - b.blendFunc, 1);
    EXPECT_LE(a.bindTexture - b.bindTexture, 1);
    EXPECT_EQ(draws(), 1u);
}

}  // namespace
