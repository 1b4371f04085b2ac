// Armature records, pose math and colliders.
#include "engine/GXAutoreleasePool.h"
#include "studio/armature/datas/GXDatas.h"
#include "studio/armature/physics/GXColliderDetector.h"
#include "studio/armature/utils/GXTransformMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gx::extension;

namespace {

// Records made with new and released at the end of the test.
template <typename T>
struct Owned {
    // A new record starts with one reference, which the destructor gives back. Do not copy an
    // Owned, as both copies would release the same record. `p` is the raw pointer for calls that
    // take one.
    T* p = new T();
    ~Owned() { p->release(); }
    T* operator->() const { return p; }
};

TEST(ArmatureRecordsTest, DefaultsAndDisplayKinds) {
    Owned<GXDisplayData> bare;
    Owned<GXSpriteDisplayData> sprite;
    Owned<GXArmatureDisplayData> nested;
    Owned<GXParticleDisplayData> particle;
    // A plain display has a type of its own, 3, outside the 0, 1 and 2 of the three specific
    // kinds.
    EXPECT_EQ(bare->displayType, 3);
    EXPECT_EQ(sprite->displayType, 0);
    EXPECT_EQ(nested->displayType, 1);
    EXPECT_EQ(particle->displayType, 2);
    Owned<GXArmatureData> armature;
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
    Owned<GXTextureData> texture;
    EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.5f);
    Owned<GXFrameData> frame;
    EXPECT_EQ(frame->blendFunc.src, 1u);
    EXPECT_EQ(frame->blendFunc.dst, 771u);
}

TEST(ArmatureRecordsTest, SetToDelta) {
    Owned<GXBaseData> from, to, delta;
    // 3.5 is just over half a turn, so with the limit on it is brought back by one turn, to about
    // -2.783. The mirrored value on skew y checks the other direction.
    to->skewX = 3.5f;
    to->skewY = -3.5f;
    delta->setToDelta(from.p, to.p, true);
    EXPECT_FLOAT_EQ(delta->skewX, 3.5f - 6.2831855f);
    EXPECT_FLOAT_EQ(delta->skewY, -3.5f + 6.2831855f);
    // With the limit off the same difference stays 3.5. The record is reused, so this also shows
    // that setToDelta overwrites earlier results.
    delta->setToDelta(from.p, to.p, false);
    EXPECT_FLOAT_EQ(delta->skewX, 3.5f);

    // No colour on either side: all four channels 0.
    EXPECT_FALSE(delta->hasColor);
    EXPECT_EQ(delta->a + delta->r + delta->g + delta->b, 0);
    // A colour on one side gives the differences.
    to->hasColor = true;
    to->r = 100;
    to->a = 55;
    delta->setToDelta(from.p, to.p, false);
    EXPECT_TRUE(delta->hasColor);
    // `from` has no colour flag, but its channels still hold their default of 255 and are used as
    // they are: 100 - 255 = -155. Green is 255 on both sides and gives 0.
    EXPECT_EQ(delta->r, 100 - 255);
    EXPECT_EQ(delta->a, 55 - 255);
    EXPECT_EQ(delta->g, 0);

    // Extra turns of the target: skew x gains a turn, skew y loses one.
    to->skewX = to->skewY = 0.0f;
    // The skews are set back to 0 first, so the result holds nothing but the extra turn.
    to->tweenRotate = 1.0f;
    delta->setToDelta(from.p, to.p, false);
    EXPECT_NEAR(delta->skewX, 2 * M_PI, 1e-5);
    EXPECT_NEAR(delta->skewY, -2 * M_PI, 1e-5);
}

TEST(ArmatureRecordsTest, ColourBytesLeaveTheColourFlag) {
    Owned<GXBaseData> data;
    data->setColorBytes(gx::gxColor4B{1, 2, 3, 4});
    // Code that wants the colour to count must set `hasColor` itself; writing the bytes is not
    // enough.
    EXPECT_FALSE(data->hasColor);
    const gx::gxColor4B c = data->getColorBytes();
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.a, 4);
    data->r = 300;  // cut to 8 bits
    // The channels are wider than a byte, and the upper bits are dropped rather than clamped: 300
    // becomes 44, not 255.
    EXPECT_EQ(data->getColorBytes().r, 300 & 0xff);
}

TEST(ArmatureRecordsTest, KeyframeCopyKeepsIndexAndNames) {
    Owned<GXFrameData> source, target;
    source->frameIndex = 9;
    source->duration = 4;
    source->displayIndex = 2;
    source->tweenEnabled = false;
    source->blendFunc = {770, 1};
    source->eventName = "hit";
    const float params[] = {0.25f, 0.75f};
    source->setEasingParams(params, 2);
    // The target gets its own index and names beforehand, so the checks can tell kept values from
    // copied ones.
    target->frameIndex = 3;
    target->eventName = "keep";
    target->soundName = "s";
    target->copyValues(source.p);
    EXPECT_EQ(target->frameIndex, 3);
    EXPECT_EQ(target->eventName, "keep");
    EXPECT_EQ(target->soundName, "s");
    EXPECT_EQ(target->duration, 4);
    EXPECT_EQ(target->displayIndex, 2);
    EXPECT_FALSE(target->tweenEnabled);
    EXPECT_EQ(target->blendFunc.src, 770u);
    ASSERT_EQ(target->easingParamCount, 2);
    EXPECT_NE(target->easingParams, source->easingParams) << "its own copy";
    EXPECT_FLOAT_EQ(target->easingParams[1], 0.75f);

    Owned<GXFrameData> plain;
    // Copying from a keyframe without parameters must also clear the old ones; otherwise the
    // target would keep the easing of the earlier copy.
    target->copyValues(plain.p);
    EXPECT_EQ(target->easingParamCount, 0);
    EXPECT_EQ(target->easingParams, nullptr);

    // From a plain pose only the base fields are copied.
    Owned<GXBaseData> pose;
    pose->x = 5.0f;
    // Set to a value other than the default, so that an unwanted overwrite by the plain pose would
    // be noticed.
    target->duration = 7;
    target->copyValues(pose.p);
    EXPECT_FLOAT_EQ(target->x, 5.0f);
    EXPECT_EQ(target->duration, 7);
}

TEST(ArmatureRecordsTest, ContainersRetainAndReplace) {
    Owned<GXAnimationData> animation;
    auto* first = new GXMovementData();
    first->name = "run";
    auto* second = new GXMovementData();
    second->name = "run";
    animation->addMovement(first);
    animation->addMovement(second);
    // Gives up the test's references, leaving the records to the animation. `second` may still be
    // compared afterwards because the animation holds it; `first` has been replaced and must not
    // be touched again.
    first->release();
    second->release();
    EXPECT_EQ(animation->findMovement("run"), second);
    // Replacing a movement does not shorten the name list, so "run" appears twice while only the
    // second record can be found.
    ASSERT_EQ(animation->movementNames.size(), 2u);
    EXPECT_EQ(animation->movementNames[1], "run");
    EXPECT_EQ(animation->findMovement("walk"), nullptr);

    Owned<GXArmatureData> armature;
    auto* bone = new GXBoneData();
    bone->init();
    bone->name = "arm";
    armature->addBone(bone);
    bone->release();
    EXPECT_EQ(armature->findBone("arm"), bone);
    // The bone started with one reference, adding it made two, and the release above left one.
    EXPECT_EQ(bone->retainCount(), 1u) << "the armature is the only owner";

    Owned<GXContourData> contour;
    contour->init();
    contour->appendVertex(gx::GXPoint(1, 2));
    ASSERT_EQ(contour->vertices->count(), 1u);
    EXPECT_FLOAT_EQ(static_cast<GXContourVertex2*>(contour->vertices->objectAtIndex(0))->y, 2.0f);
}

TEST(TransformMathTest, NodeAndMatrix) {
    Owned<GXBaseData> node;
    node->x = 10;
    node->y = 20;
    node->scaleX = 2;
    node->scaleY = 3;
    gx::GXAffineTransform m{};
    // Without skew the scales land on the diagonal, a and d, and the position goes straight into
    // tx and ty.
    GXTransformMath::nodeToMatrix(*node.p, m);
    EXPECT_FLOAT_EQ(m.a, 2);
    EXPECT_FLOAT_EQ(m.b, 0);
    EXPECT_FLOAT_EQ(m.c, 0);
    EXPECT_FLOAT_EQ(m.d, 3);
    EXPECT_FLOAT_EQ(m.tx, 10);
    EXPECT_FLOAT_EQ(m.ty, 20);

    node->skewX = 0.5f;
    node->skewY = -0.5f;
    GXTransformMath::nodeToMatrix(*node.p, m);
    // Each scale multiplies its own pair: scaleX 2 goes into a and b, scaleY 3 into c and d. With
    // skews of 0.5 and -0.5 this gives b of about -0.959 and c of about 1.438, so a swapped pair
    // or a lost sign shows up.
    EXPECT_FLOAT_EQ(m.a, 2 * std::cos(0.5));
    EXPECT_FLOAT_EQ(m.b, -2 * std::sin(0.5));
    EXPECT_FLOAT_EQ(m.c, 3 * std::sin(0.5));
    EXPECT_FLOAT_EQ(m.d, 3 * std::cos(0.5));

    Owned<GXBaseData> skewed, back;
    // Equal skews are a plain rotation, which the matrix can hold without loss, so converting
    // there and back must return the same 0.3 and a scale of 1.
    skewed->skewX = skewed->skewY = 0.3f;
    GXTransformMath::nodeToMatrix(*skewed.p, m);
    GXTransformMath::matrixToNode(m, *back.p);
    EXPECT_NEAR(back->skewX, 0.3f, 1e-5);
    EXPECT_NEAR(back->skewY, 0.3f, 1e-5);
    EXPECT_NEAR(back->scaleX, 1.0f, 1e-5);
}

TEST(TransformMathTest, TransformFromParent) {
    Owned<GXBaseData> node, parent;
    // Node and parent get the same pose, so the node expressed in its parent's space must be the
    // identity: position and skews 0, scales 1.
    for (GXBaseData* d : {node.p, parent.p}) {
        d->x = 7;
        d->y = -3;
        d->skewX = d->skewY = 0.4f;
        d->scaleX = 1.5f;
        d->scaleY = 0.5f;
    }
    GXTransformMath::transformFromParent(*node.p, *parent.p);
    EXPECT_NEAR(node->x, 0, 1e-4);
    EXPECT_NEAR(node->y, 0, 1e-4);
    EXPECT_NEAR(node->skewX, 0, 1e-5);
    EXPECT_NEAR(node->skewY, 0, 1e-5);
    EXPECT_NEAR(node->scaleX, 1, 1e-5);
    EXPECT_NEAR(node->scaleY, 1, 1e-5);

    // A singular parent (scale 0) leaves the node as it was.
    Owned<GXBaseData> child, flat;
    child->x = 4;
    child->skewX = 0.2f;
    // A scale of 0 gives a matrix with no inverse. Dividing by its zero determinant would put
    // infinities or NaN into the child, hence the NaN check below.
    flat->scaleX = 0;
    GXTransformMath::transformFromParent(*child.p, *flat.p);
    EXPECT_FLOAT_EQ(child->x, 4);
    EXPECT_FLOAT_EQ(child->skewX, 0.2f);
    EXPECT_FALSE(std::isnan(child->scaleX));

    // Concatenation adds field by field, here the node to itself: x 4 + 4 = 8 and scaleX 1 + 1 =
    // 2. Subtracting `flat`, whose scaleX is 0, then leaves scaleX at 2.
    GXTransformMath::nodeConcat(*child.p, *child.p);
    EXPECT_FLOAT_EQ(child->x, 8);
    GXTransformMath::nodeSub(*child.p, *flat.p);
    EXPECT_FLOAT_EQ(child->scaleX, 2);
}

TEST(ColliderTest, MapsVerticesOnlyWhileActive) {
    Owned<GXContourData> contour;
    contour->init();
    contour->appendVertex(gx::GXPoint(1, 0));
    contour->appendVertex(gx::GXPoint(0, 2));
    // create() returns an autoreleased object, so the test opens a pool of its own for it. The
    // retain keeps the detector beyond the pool's claim; at the end release() gives that back and
    // pop() drops the rest.
    gx::GXPoolManager::sharedPoolManager()->push();
    GXColliderDetector* detector = GXColliderDetector::create();
    detector->retain();
    detector->addContour(contour.p);
    // A null list is accepted and adds nothing, so the count stays at the one contour added
    // before.
    detector->addContours(nullptr);
    ASSERT_EQ(detector->bodies()->count(), 1u);
    auto* body = static_cast<ColliderBody*>(detector->bodies()->objectAtIndex(0));
    auto vertex = [&](unsigned i) {
        return static_cast<GXContourVertex2*>(body->calculatedVertices()->objectAtIndex(i));
    };
    // The mapped vertices exist as soon as the contour is added, one for each original, and start
    // at 0 until an active update fills them.
    ASSERT_EQ(body->calculatedVertices()->count(), 2u);

    // A pure shift by (10, 20), which makes the expected values plain sums: 1 + 10 = 11 and 2 + 20
    // = 22.
    const gx::GXAffineTransform move{1, 0, 0, 1, 10, 20};
    detector->updateTransform(move);
    EXPECT_FLOAT_EQ(vertex(0)->x, 0) << "inactive: unchanged";
    // Activating alone does not catch up on the skipped update; the test passes the transform
    // again before it reads the vertices.
    detector->setActive(true);
    detector->updateTransform(move);
    EXPECT_FLOAT_EQ(vertex(0)->x, 11);
    EXPECT_FLOAT_EQ(vertex(1)->y, 22);
    detector->release();
    gx::GXPoolManager::sharedPoolManager()->pop();
}

}  // namespace
