// Bones: world values from rest pose, animated pose and parent; dirty marks down the chain;
// linking and unlinking child bones; armature creation by name.
#include "RuntimeTestSupport.h"

#include "platform/foundation/Log.h"
#include "studio/armature/animation/GXArmatureAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace gx;
using namespace gx::extension;
using armaturetest::ArmatureGLTest;
using armaturetest::BoneSpec;

namespace {

// A quarter turn in radians, the unit of the skew fields. It is rounded to float, so the matrix
// checks below allow 1e-5 instead of asking for exact zeros and ones.
constexpr float kHalfPi = 1.5707963f;

// Without a parent the result is a top bone, and without sprites a bone that shows nothing. Tests
// set the remaining fields on the returned value.
BoneSpec spec(const std::string& name, const std::string& parent = "", std::vector<std::string> sprites = {}) {
    BoneSpec s;
    s.name = name;
    s.parent = parent;
    s.sprites = std::move(sprites);
    return s;
}

using BoneTest = ArmatureGLTest;

TEST_F(BoneTest, WorldValuesFromRestPoseTweenAndParent) {
    struct Case {
        const char* what;
        float version;
        BoneSpec parent, child;
        float childX, childY;
    };
    BoneSpec p03 = spec("p");
    p03.x = 10;
    p03.frameX = 5;
    BoneSpec c03 = spec("c", "p");
    // A parent turned by 90° (world transform (0, 1, −1, 0)) at (100, 0), child at local (10, 0).
    BoneSpec turned = spec("p");
    // At 0.2 only the keyframe values count. The child's (10, 0) goes through the parent's matrix:
    // x = 0 · 10 − 1 · 0 + 100 = 100 and y = 1 · 10 + 0 · 0 + 0 = 10.
    turned.frameX = 100;
    turned.frameSkew = kHalfPi;
    BoneSpec local = spec("c", "p");
    local.frameX = 10;
    BoneSpec turned03 = spec("p");
    turned03.x = 100;
    turned03.skew = kHalfPi;
    BoneSpec local03 = spec("c", "p");
    // From 0.3 the rest pose is added: 4 + 6 = 10. The child has the same local place as in the
    // 0.2 case and must end at the same (100, 10).
    local03.x = 4;
    local03.frameX = 6;
    const Case cases[] = {
        {"0.3: rest x 10 + tween x 5", 0.3f, p03, c03, 15, 0},
        {"0.2: tween alone, turned parent", 0.2f, turned, local, 100, 10},
        {"0.3: rest pose turned parent", 0.3f, turned03, local03, 100, 10},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case registers its data under its own name, so none is built from an earlier case's
        // data.
        const std::string name = "world" + std::to_string(n++);
        assemble(name, c.version, {c.parent, c.child});
        GXArmature* armature = GXArmature::create(name.c_str());
        ASSERT_NE(armature, nullptr) << c.what;
        GXBone* parent = armature->findBone("p");
        GXBone* child = armature->findBone("c");
        EXPECT_EQ(child->parentBone(), parent) << c.what;
        // Only "p" is a top bone; the child is reached through its parent.
        EXPECT_EQ(armature->topBoneList()->count(), 1u) << c.what;
        // This picks the first case alone: the second has version 0.2 and the third has a turned
        // parent. Here the sum 10 + 5 is checked on the parent, and the matrix checks for a
        // quarter turn do not apply.
        if (c.version >= 0.3f && c.parent.skew == 0) {
            EXPECT_FLOAT_EQ(parent->worldInfo()->x, 15.0f) << c.what;
            continue;
        }
        const GXAffineTransform t = parent->armatureTransform();
        EXPECT_NEAR(t.a, 0, 1e-5) << c.what;
        EXPECT_NEAR(t.b, 1, 1e-5) << c.what;
        EXPECT_NEAR(t.c, -1, 1e-5) << c.what;
        EXPECT_NEAR(t.d, 0, 1e-5) << c.what;
        EXPECT_NEAR(child->worldInfo()->x, c.childX, 1e-4) << c.what;
        EXPECT_NEAR(child->worldInfo()->y, c.childY, 1e-4) << c.what;
        // The same place is kept twice, as values in worldInfo and as a matrix, and the two must
        // agree.
        EXPECT_NEAR(child->armatureTransform().tx, c.childX, 1e-4) << c.what;
    }
}

TEST_F(BoneTest, AMovingParentMarksItsChildDirtyInTheSameUpdate) {
    BoneSpec parent = spec("p");
    parent.frameX = 100;
    BoneSpec child = spec("c", "p");
    child.frameX = 10;
    BoneSpec grandChild = spec("g", "c");
    grandChild.frameY = 3;
    assemble("moving", 0.2f, {parent, child, grandChild});
    GXArmature* armature = GXArmature::create("moving");
    ASSERT_NE(armature, nullptr);
    GXBone* c = armature->findBone("c");
    GXBone* g = armature->findBone("g");
    // The world values are ready right after create, before the test calls update: 100 from "p"
    // plus 10 from "c". The dirty mark is already cleared as well.
    EXPECT_FLOAT_EQ(g->worldInfo()->x, 110.0f);
    EXPECT_FALSE(c->transformDirty());

    GXBone* p = armature->findBone("p");
    // The bone's own position is added to its keyframe value: 100 + 20 = 120 for "p", and with the
    // 10 of "c" that makes 130. The test marks only "p"; the mark has to travel down to "g".
    p->setPosition(20, 0);
    p->markTransformDirty(true);
    // A step of zero time still refreshes dirty bones. Parents must come before their children, or
    // "c" and "g" would still hold 110 after this single call.
    armature->update(0);
    EXPECT_FLOAT_EQ(c->worldInfo()->x, 130.0f);
    EXPECT_FLOAT_EQ(g->worldInfo()->x, 130.0f);
    EXPECT_FLOAT_EQ(g->worldInfo()->y, 3.0f);
    EXPECT_FALSE(g->transformDirty());
    // A bone's world transform in the scene follows the armature's.
    const GXPoint before = pointApplyAffineTransform(GXPoint(0, 0), g->nodeToWorldTransform());
    // No update follows the move: the scene transform includes the armature's current position
    // when it is asked for.
    armature->setPosition(armature->getPositionX() + 50, armature->getPositionY() + 60);
    const GXPoint after = pointApplyAffineTransform(GXPoint(0, 0), g->nodeToWorldTransform());
    EXPECT_NEAR(after.x - before.x, 50.0f, 1e-3);
    EXPECT_NEAR(after.y - before.y, 60.0f, 1e-3);
}

TEST_F(BoneTest, UnlinkingWithRecursionHidesTheWholeSubChain) {
    sheet("ul", {"ul_0.png"});
    for (bool recursion : {true, false}) {
        const std::string name = recursion ? "unlinkR" : "unlink";
        // Every bone gets a sprite, so that losing the display shows as a change from type 0 to
        // type 3.
        assemble(name, 0.2f, {spec("a", "", {"ul_0.png"}), spec("b", "a", {"ul_0.png"}), spec("c", "b", {"ul_0.png"})});
        GXArmature* armature = GXArmature::create(name.c_str());
        ASSERT_NE(armature, nullptr);
        GXBone* a = armature->findBone("a");
        GXBone* b = armature->findBone("b");
        GXBone* c = armature->findBone("c");
        for (GXBone* bone : {a, b, c}) ASSERT_EQ(bone->displayNodeType(), 0);

        // With recursion both "b" and "c" lose their parent and their display. Without it only "b"
        // is cut off, while "c" stays linked to "b" and keeps its skin.
        a->unlinkChildBone(b, recursion);
        EXPECT_EQ(a->childBones()->count(), 0u);
        EXPECT_EQ(b->parentBone(), nullptr);
        EXPECT_EQ(b->displayNodeType(), 3);
        EXPECT_EQ(a->displayNodeType(), 0);
        EXPECT_EQ(c->parentBone(), recursion ? nullptr : b) << recursion;
        EXPECT_EQ(c->displayNodeType(), recursion ? 3 : 0) << recursion;
        // Unlinking what is not linked does nothing.
        a->unlinkChildBone(c, true);
        // "c" hangs under "b" at most and is not a child of "a", so the call must leave its parent
        // as it was.
        EXPECT_EQ(c->parentBone(), recursion ? nullptr : b);
    }
}

TEST_F(BoneTest, AttachDetachAndReparent) {
    assemble("tree", 0.2f, {spec("a"), spec("b", "a"), spec("c")});
    GXArmature* armature = GXArmature::create("tree");
    ASSERT_NE(armature, nullptr);
    GXBone* a = armature->findBone("a");
    GXBone* b = armature->findBone("b");
    GXBone* c = armature->findBone("c");
    EXPECT_EQ(armature->topBoneList()->count(), 2u);
    // All three bones are children of the armature's node, "b" included. The bone hierarchy is
    // kept apart from the node tree.
    EXPECT_EQ(armature->getChildrenCount(), 3u);
    EXPECT_EQ(armature->findBone("nope"), nullptr);

    armature->reparentBone(c, "a");
    EXPECT_EQ(c->parentBone(), a);
    EXPECT_EQ(armature->topBoneList()->count(), 1u);
    // A parent name that is not found cuts the bone from its old parent and makes it a top bone.
    armature->reparentBone(b, "missing");
    EXPECT_EQ(b->parentBone(), nullptr);
    EXPECT_TRUE(armature->topBoneList()->containsObject(b));
    // Null cuts the bone off as well, but unlike an unknown name it does not put the bone in the
    // top list.
    armature->reparentBone(c, nullptr);
    EXPECT_EQ(c->parentBone(), nullptr);
    EXPECT_FALSE(armature->topBoneList()->containsObject(c));

    GXBone* extra = GXBone::create("extra");
    // The parent is looked up by name. Attaching sets the links both ways: the bone knows its
    // armature and parent, and the armature finds the bone by its name.
    armature->attachBone(extra, "a");
    EXPECT_EQ(extra->parentBone(), a);
    EXPECT_EQ(extra->armature(), armature);
    EXPECT_EQ(armature->findBone("extra"), extra);
    // The bone is still read after this call, so it has to outlive its removal from the armature.
    armature->detachBone(extra, true);
    EXPECT_EQ(armature->findBone("extra"), nullptr);
    EXPECT_EQ(extra->armature(), nullptr);
    EXPECT_EQ(extra->parentBone(), nullptr);
    EXPECT_EQ(armature->getChildrenCount(), 3u);

    GXArmatureAnimation* controller = GXArmatureAnimation::create(armature);
    armature->setArmatureAnimation(controller);
    EXPECT_EQ(armature->armatureAnimation(), controller);
    // Updating once more shows that the armature works with the exchanged controller.
    armature->update(0);
}

TEST_F(BoneTest, CreationByNameRefusesWhatItCannotBuild) {
    platform::LogCapture log;
    EXPECT_EQ(GXArmature::create("never_registered"), nullptr);
    // A refusal is more than a null result: the log has to name what was asked for.
    EXPECT_TRUE(log.contains("never_registered"));

    // Armature data without animation data, and animation data without movements.
    manager()->putArmatureData("still", GXArmatureData::create(), "");
    EXPECT_EQ(GXArmature::create("still"), nullptr);
    manager()->putAnimationData("still", GXAnimationData::create(), "");
    // Emptying the capture ensures that the message checked below comes from the last create.
    log.clear();
    EXPECT_EQ(GXArmature::create("still"), nullptr);
    EXPECT_TRUE(log.contains("no movement"));

    // An empty name is no failure: create registers fresh armature and animation data under a
    // fixed name and builds an armature without bones.
    GXArmature* empty = GXArmature::create("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->armatureName(), "new_armature");
    EXPECT_NE(manager()->findArmatureData("new_armature"), nullptr);
    EXPECT_NE(manager()->findAnimationData("new_armature"), nullptr);
    EXPECT_EQ(empty->armatureData(), manager()->findArmatureData("new_armature"));
    EXPECT_EQ(empty->boneDictionary()->count(), 0u);
    // A second empty armature shares the registered data instead of replacing it.
    GXArmature* another = GXArmature::create(nullptr);
    // Null is treated like the empty name. Had the entry been replaced, the first armature and the
    // registry would now hold different data.
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(another->armatureData(), empty->armatureData());
    EXPECT_EQ(manager()->findArmatureData("new_armature"), empty->armatureData());
    GXBone* bone = GXBone::create("added");
    empty->attachBone(bone, nullptr);
    EXPECT_EQ(bone->armature(), empty);
    EXPECT_EQ(empty->topBoneList()->count(), 1u);
    frame(empty);
    // The attached bone has no display, so the frame must get by without a draw call.
    EXPECT_EQ(draws(), 0u);
}

TEST_F(BoneTest, AnArmatureShownInsideItselfIsNotBuilt) {
    assemble("outer", 0.2f, {spec("a")});
    assemble("inner", 0.2f, {spec("x")});
    // outer shows inner, which shows outer again.
    for (auto [owner, bone, shown] : {std::tuple{"outer", "a", "inner"}, std::tuple{"inner", "x", "outer"}}) {
        // Both armatures are registered before the displays are added, so each name can be
        // resolved when "outer" is built. Following the names without a guard would never end.
        GXArmatureDisplayData* display = GXArmatureDisplayData::create();
        display->displayName = shown;
        manager()->findArmatureData(owner)->findBone(bone)->addDisplay(display);
    }
    platform::LogCapture log;
    GXArmature* armature = GXArmature::create("outer");
    ASSERT_NE(armature, nullptr);
    EXPECT_TRUE(log.contains("inside itself"));
    GXBone* a = armature->findBone("a");
    ASSERT_EQ(a->displayNodeType(), 1);
    auto* inner = static_cast<GXArmature*>(a->displayNode());
    // The cycle is cut at its second step: "outer" does show "inner", but bone "x", which should
    // show "outer" again, is left with nothing.
    EXPECT_EQ(inner->findBone("x")->displayNodeType(), 3);
    frame(armature);
}

TEST_F(BoneTest, ZOrderFromTheTweenAndFromVersion03TheRestPose) {
    struct Case {
        float version;
        int expected;
    };
    // The rest z is 3 and the tween sets 2. Version 0.2 takes the tween alone, giving 2; the later
    // ones add both, giving 5.
    for (const Case& c : {Case{0.2f, 2}, Case{0.3f, 5}, Case{1.1f, 5}}) {
        const std::string name = "z" + std::to_string(c.version);
        BoneSpec bone = spec("b");
        bone.z = 3;
        assemble(name, c.version, {bone, spec("other")});
        GXArmature* armature = GXArmature::create(name.c_str());
        ASSERT_NE(armature, nullptr);
        GXBone* b = armature->findBone("b");
        EXPECT_EQ(b->getZOrder(), 3) << "the rest z, stored without reordering";
        // Sorting first settles the order left by adding the bones, so the dirty mark checked
        // below comes from refreshZOrder.
        armature->sortAllChildren();
        b->tweenData()->zOrder = 2;
        b->refreshZOrder();
        EXPECT_EQ(b->getZOrder(), c.expected) << c.version;
        // No case ends at the 3 it started from, so each of them has to ask for a new order.
        EXPECT_EQ(armature->isReorderChildDirty(), c.expected != 3) << c.version;
    }
}

TEST_F(BoneTest, AnArmatureAdvancesOnlyWhileRunning) {
    assemble("sched", 0.2f, {spec("a")});
    GXArmature* armature = GXArmature::create("sched");
    ASSERT_NE(armature, nullptr);
    // Creating an armature does not start it; it is scheduled once it is in the running scene,
    // which frame sees to.
    EXPECT_FALSE(armature->isRunning());
    frame(armature);
    EXPECT_TRUE(m_director->getScheduler()->isScheduledForUpdate(armature));
    // Leaving the parent drops the parent's reference. This extra one keeps the pointer valid for
    // the scheduler check and is given back at the end.
    armature->retain();
    armature->removeFromParentAndCleanup(true);
    EXPECT_FALSE(m_director->getScheduler()->isScheduledForUpdate(armature));
    armature->release();
}

}  // namespace
