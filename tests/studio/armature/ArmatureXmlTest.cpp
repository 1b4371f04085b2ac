// The XML form of the older exporter: conversions to the engine's conventions, keyframe
// timing, parent-relative tracks, colour transforms and blending, and what it does with
// documents that lack what exports always carry.
#include "fixtures/studio/ArmatureFixtures.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderHelper.h"
#include "studio/armature/utils/GXTransformMath.h"

#include <gtest/gtest.h>

#include <string>

using namespace gx::extension;

namespace {

// Armatures, animations and textures of each load end up in this shared manager and are looked up
// by name. Each test therefore loads names that the others do not use, such as "conv", "colour" or
// "gaps".
GXArmatureDataManager* manager() { return GXArmatureDataManager::sharedInstance(); }

// Only the file path is set; the rest of the context keeps its defaults, so the numbers expected
// below come from the XML text and the conversions alone.
void loadXml(const std::string& text) {
    ArmatureLoadContext context;
    context.filePath = "table.xml";
    GXDataReaderHelper::sharedInstance()->loadXmlText(text, context);
}

// An armature "name" of bones "p" and "c" (child of "p"), and one movement "m" whose tracks
// are given.
std::string document(const std::string& name, const std::string& tracks, const std::string& version = "2.0",
                     const std::string& movement = R"(name="m")") {
    // The animation takes the armature's name, which is how a child track finds its bone's parent.
    // The tracks and the movement attributes are pasted in unescaped and must be valid XML, and a
    // caller that passes its own attributes has to repeat name="m".
    return R"(<skeleton version=")" + version + R"("><armatures><armature name=")" + name +
           R"("><b name="p" z="2"><d name="p.png"/><d name="inner" isArmature="1"/></b><b name="c" parent="p"><d name="c.png" isArmature="0"/></b></armature></armatures>)"
           R"(<animations><animation name=")" +
           name + R"("><mov )" + movement + ">" + tracks + "</mov></animation></animations></skeleton>";
}

// Gives null when the animation or the movement is absent. A caller that uses the result unchecked
// relies on its document having loaded.
GXMovementBoneData* track(const std::string& name, const std::string& bone, const std::string& movement = "m") {
    GXAnimationData* animation = manager()->findAnimationData(name.c_str());
    if (animation == nullptr || animation->findMovement(movement) == nullptr) return nullptr;
    return animation->findMovement(movement)->findMovementBone(bone);
}

TEST(ArmatureXmlTest, FixtureDocument) {
    studiofixtures::ArmatureXmlOptions options;
    options.name = "xmlhero";
    loadXml(studiofixtures::armatureXml(options));
    GXArmatureData* armature = manager()->findArmatureData("xmlhero");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->bones->count(), 3u);
    EXPECT_EQ(armature->findBone("bone2")->parentName, "bone1");
    EXPECT_EQ(armature->findBone("bone2")->zOrder, 2);

    GXMovementData* movement = manager()->findAnimationData("xmlhero")->findMovement("mov0");
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->duration, 15);
    EXPECT_EQ(movement->tweenEasing, 0) << "\"NaN\"";
    EXPECT_FALSE(movement->loop);

    // Keyframes of "dr" 4, 6, 5 start at 0, 4 and 10; a copy of the last closes the track at 15.
    GXMovementBoneData* root = movement->findMovementBone("bone0");
    // Three keyframes are written and four stored: 0, 0 + 4 = 4, 4 + 6 = 10, and the closing copy
    // at 10 + 5 = 15, which is also the duration of the track.
    ASSERT_EQ(root->frames->count(), 4u);
    const int starts[] = {0, 4, 10, 15};
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(root->frameAt(i)->frameIndex, starts[i]) << i;
    EXPECT_FLOAT_EQ(root->duration, 15.0f);
    EXPECT_FLOAT_EQ(root->frameAt(3)->x, root->frameAt(2)->x);
    // The copy keeps the "dr" of the keyframe it was made from, although it stands at the end of
    // the track.
    EXPECT_EQ(root->frameAt(3)->duration, 5);

    GXFrameData* first = root->frameAt(0);
    EXPECT_FLOAT_EQ(first->x, 10.0f) << "\"gx_x\" from tool version 2.0";
    // The sign of y is turned on reading, since the file counts y downwards and the engine
    // upwards.
    EXPECT_FLOAT_EQ(first->y, -20.0f);
    EXPECT_EQ(first->blendFunc.src, 770u);
    EXPECT_EQ(first->blendFunc.dst, 1u);
    EXPECT_EQ(first->eventName, "start");
    GXFrameData* second = root->frameAt(1);
    EXPECT_EQ(second->tweenEasing, 3) << "the exporter's 2";
    EXPECT_TRUE(second->hasColor);
    EXPECT_EQ(second->a, 127);
    EXPECT_EQ(second->r, 255);
    EXPECT_NEAR(second->skewX, 15 * 3.14159265 / 180, 1e-5);
    EXPECT_NEAR(second->skewY, -15 * 3.14159265 / 180, 1e-5);

    GXTextureData* texture = manager()->findTextureData("xmlhero_1");
    ASSERT_NE(texture, nullptr);
    // A pivot other than 0.5 shows that the sub-texture has a size. That size only turns the pivot
    // into a fraction; the record's own width stays 0.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.25f);
    EXPECT_FLOAT_EQ(texture->width, 0.0f);
    gx::GXArray* vertices = static_cast<GXContourData*>(texture->contours->objectAtIndex(0))->vertices;
    ASSERT_EQ(vertices->count(), 3u);
    EXPECT_FLOAT_EQ(static_cast<GXContourVertex2*>(vertices->objectAtIndex(1))->x, 10.0f);
    // The y of a contour point comes out negative, like the y of the keyframe above.
    EXPECT_FLOAT_EQ(static_cast<GXContourVertex2*>(vertices->objectAtIndex(2))->y, -10.0f);
}

TEST(ArmatureXmlTest, AttributeConversions) {
    loadXml(document("conv", R"(
        <b name="p" sc="2" dl="0.5"><f x="3" y="20" gx_x="7" gx_y="8" kX="45" kY="90" cX="2" cY="3" z="4" dI="1" twR="2"
            bd="3" twE="2" mov="walk" evt="e" sd="s" sdE="se" tweenFrame="false"/>
          <f bd="4" twE="NaN" tweenFrame="1"/><f bd="5" twE="1" tweenFrame="0"/><f bd="8" dr="x"/></b>)",
                     "1.5", R"(name="m" dr="30" to="3" drTW="4" lp="1" twE="2")"));
    // The movement's own "twE" goes through the same conversion as a keyframe's: the 2 in the file
    // is stored as 3.
    GXMovementData* movement = manager()->findAnimationData("conv")->findMovement("m");
    EXPECT_EQ(movement->tweenEasing, 3);
    EXPECT_EQ(movement->duration, 30);
    EXPECT_EQ(movement->durationTo, 3);
    EXPECT_EQ(movement->durationTween, 4);
    EXPECT_TRUE(movement->loop);
    GXMovementBoneData* p = track("conv", "p");
    EXPECT_FLOAT_EQ(p->scale, 2.0f);
    // A delay of 0.5 is not above 1, so it is kept as written; the "delays" document below has the
    // other case.
    EXPECT_FLOAT_EQ(p->delay, 0.5f);
    GXFrameData* f = p->frameAt(0);
    // The frame carries both "x" (3) and "gx_x" (7), so the value shows which pair was read: at
    // tool version 1.5 it is the plain one.
    EXPECT_FLOAT_EQ(f->x, 3.0f) << "tool version below 2.0 reads \"x\"";
    EXPECT_FLOAT_EQ(f->y, -20.0f);
    // Degrees become radians and only kY changes its sign: kX 45 gives 0.785398, kY 90 gives
    // -1.570796.
    EXPECT_NEAR(f->skewX, 0.785398, 1e-5);
    EXPECT_NEAR(f->skewY, -1.570796, 1e-5);
    EXPECT_FLOAT_EQ(f->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(f->scaleY, 3.0f);
    EXPECT_EQ(f->zOrder, 4);
    EXPECT_EQ(f->displayIndex, 1);
    EXPECT_FLOAT_EQ(f->tweenRotate, 2.0f);
    EXPECT_EQ(f->movementName, "walk");
    EXPECT_EQ(f->eventName, "e");
    EXPECT_EQ(f->soundName, "s");
    EXPECT_EQ(f->soundEffectName, "se");
    EXPECT_FALSE(f->tweenEnabled);
    // No colorTransform child, so the frame is not marked as coloured.
    EXPECT_FALSE(f->hasColor);
    const struct {
        unsigned int frame, src, dst;
        int easing;
        bool tween;
    } frames[] = {{0, 774, 771, 3, false}, {1, 1, 771, 0, true}, {2, 1, 769, 1, false}, {3, 770, 1, 0, true}};
    for (const auto& c : frames) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(p->frameAt(c.frame)->blendFunc.src, c.src);
        EXPECT_EQ(p->frameAt(c.frame)->blendFunc.dst, c.dst);
        EXPECT_EQ(p->frameAt(c.frame)->tweenEasing, c.easing);
        EXPECT_EQ(p->frameAt(c.frame)->tweenEnabled, c.tween);
    }
    EXPECT_EQ(p->frameAt(3)->duration, 1) << "an unparsable \"dr\" keeps the default";

    // Delays above 1 count from 1; the movement's "twE" 1 stays 1.
    loadXml(document("delays", R"(<b name="p" dl="1.5"><f/></b><b name="c" dl="0"><f/></b>)", "2.0",
                     R"(name="m" twE="1")"));
    // 1.5 - 1 = 0.5, while the 0 of the other track is not above 1 and stays 0.
    EXPECT_FLOAT_EQ(track("delays", "p")->delay, 0.5f);
    EXPECT_FLOAT_EQ(track("delays", "c")->delay, 0.0f);
    EXPECT_EQ(manager()->findAnimationData("delays")->findMovement("m")->tweenEasing, 1);

    // Displays: "isArmature" non-zero makes an armature display.
    GXBoneData* bone = manager()->findArmatureData("conv")->findBone("p");
    ASSERT_EQ(bone->displays->count(), 2u);
    EXPECT_EQ(static_cast<GXDisplayData*>(bone->displays->objectAtIndex(0))->displayType, 0);
    EXPECT_EQ(static_cast<GXDisplayData*>(bone->displays->objectAtIndex(1))->displayType, 1);
    // This display says isArmature="0", where the first one of "p" leaves the attribute out; both
    // must give type 0.
    EXPECT_EQ(
        static_cast<GXDisplayData*>(manager()->findArmatureData("conv")->findBone("c")->displays->objectAtIndex(0))
            ->displayType,
        0);
    EXPECT_EQ(bone->zOrder, 2);
    EXPECT_FLOAT_EQ(bone->x, 0.0f) << "the rest pose is not part of the form";
}

TEST(ArmatureXmlTest, ColourTransforms) {
    loadXml(document("colour", R"(<b name="p">
        <f><colorTransform aM="50" a="0" rM="100" r="-55" gM="0" g="30" bM="100" b="0"/></f>
        <f><colorTransform/></f><f/></b>)"));
    GXMovementBoneData* p = track("colour", "p");
    GXFrameData* f = p->frameAt(0);
    EXPECT_TRUE(f->hasColor);
    // Each channel is 255 times its percentage plus its offset. Alpha: 255 * 50 / 100 + 0 = 127.5,
    // cut to 127.
    EXPECT_EQ(f->a, 127);
    // A negative offset is taken off after scaling: 255 * 100 / 100 - 55 = 200.
    EXPECT_EQ(f->r, 200);
    // With a multiplier of 0 only the offset is left, which shows that the offset itself is not
    // scaled.
    EXPECT_EQ(f->g, 30);
    EXPECT_EQ(f->b, 255);
    // Missing attributes: offset 0 and multiplier 100, except blue (offset 100, multiplier 0).
    GXFrameData* defaults = p->frameAt(1);
    EXPECT_TRUE(defaults->hasColor);
    EXPECT_EQ(defaults->a, 255);
    EXPECT_EQ(defaults->r, 255);
    // Blue with nothing given is 255 * 0 + 100 = 100, where the other channels reach 255.
    EXPECT_EQ(defaults->b, 100);
    EXPECT_FALSE(p->frameAt(2)->hasColor);
}

TEST(ArmatureXmlTest, ChildTracksAreRelativeToTheParentKeyframeOfTheirTime) {
    // Parent keyframes span [0, 4) and [4, 10); the child's start at 0, 2 and 4.
    loadXml(document("relative", R"(
        <b name="c"><f gx_x="15" gx_y="20" dr="2"/><f gx_x="15" gx_y="20" dr="2"/><f gx_x="15" gx_y="20" dr="6"/></b>
        <b name="p"><f gx_x="10" gx_y="5" dr="4"/><f gx_x="0" gx_y="0" kX="90" kY="90" dr="6"/></b>)"));
    // The child's track comes before the parent's in the text, so the result must not depend on
    // the order of the tracks.
    GXMovementBoneData* c = track("relative", "c");
    // Three keyframes and the closing copy at 2 + 2 + 6 = 10.
    ASSERT_EQ(c->frames->count(), 4u);
    for (unsigned int i : {0u, 1u}) {
        // The parent is not rotated in its first keyframe, so positions are simply subtracted,
        // with y already turned: 15 - 10 = 5 and -20 - (-5) = -15. The child's keyframe at 2 gives
        // the same numbers, because the parent's keyframe is used as it stands and not blended
        // towards its next one.
        EXPECT_NEAR(c->frameAt(i)->x, 5.0f, 1e-4) << i;
        EXPECT_NEAR(c->frameAt(i)->y, -15.0f, 1e-4) << i;
    }
    // The child's own pose after conversion, before the parent is taken into account: x 15 and y
    // 20 with its sign turned.
    GXBaseData expected;
    expected.x = 15.0f;
    expected.y = -20.0f;
    GXBaseData parent;
    // The parent's keyframe that starts at 4 applies to the child's start at 4, since a span
    // includes its start and not its end. It sits at the origin, so only its rotation matters, and
    // skewY has the opposite sign to skewX, as in a converted keyframe.
    parent.skewX = static_cast<float>(90 * 3.141592653589793 / 180);
    parent.skewY = -parent.skewX;
    // The call rewrites its first argument from absolute to parent-relative values, so "expected"
    // must be filled in before it.
    GXTransformMath::transformFromParent(expected, parent);
    EXPECT_NEAR(c->frameAt(2)->x, expected.x, 1e-4);
    EXPECT_NEAR(c->frameAt(2)->y, expected.y, 1e-4);
    EXPECT_NEAR(c->frameAt(2)->skewX, expected.skewX, 1e-4);
    // The parent's own track is not relative to anything.
    EXPECT_FLOAT_EQ(track("relative", "p")->frameAt(0)->x, 10.0f);
}

TEST(ArmatureXmlTest, MissingPartsLoadWhatTheyCan) {
    // An animation whose armature is not loaded: tracks are read without parents.
    loadXml(R"(<skeleton><animations><animation name="orphan"><mov name="m">
        <b name="c"><f x="15"/></b><b name="p"><f x="10"/></b></mov></animation></animations></skeleton>)");
    ASSERT_NE(track("orphan", "c"), nullptr);
    EXPECT_FLOAT_EQ(track("orphan", "c")->frameAt(0)->x, 15.0f) << "no version: plain \"x\"";

    // A track naming a bone the armature lacks, a second track of one bone, a track without keyframes.
    loadXml(document("gaps", R"(<b name="ghost"><f gx_x="3"/></b><b name="p"><f gx_x="1" dr="2"/></b>
        <b name="p"><f gx_x="99"/></b><b name="c"/><b><f/></b>)"));
    // The armature has no bone "ghost", so there is no parent to subtract and the 3 stays as it
    // is.
    EXPECT_FLOAT_EQ(track("gaps", "ghost")->frameAt(0)->x, 3.0f);
    // One keyframe and its closing copy. Had the second track of "p" been appended, there would be
    // more.
    ASSERT_EQ(track("gaps", "p")->frames->count(), 2u);
    EXPECT_FLOAT_EQ(track("gaps", "p")->frameAt(0)->x, 1.0f) << "the first track of a bone wins";
    EXPECT_EQ(track("gaps", "c")->frames->count(), 0u) << "no closing keyframe without keyframes";
    EXPECT_NE(track("gaps", ""), nullptr) << "a track without a name gets the empty name";

    // Sub-textures without a size keep the pivot 0.5; a missing "version" reads plain names.
    loadXml(R"(<skeleton><TextureAtlas><SubTexture name="zero" width="0" height="0" pX="3" pY="3"/>
        <SubTexture name="nosize" pX="3"/><SubTexture name="half" width="8" height="8" pX="2" pY="6" gx_pX="100"/>
        <SubTexture width="1"/></TextureAtlas></skeleton>)");
    // A pivot is divided by the size of its sub-texture. With a size of 0 or none there is nothing
    // to divide by, so the given 3 is ignored and the default kept.
    for (const char* name : {"zero", "nosize"}) {
        EXPECT_FLOAT_EQ(manager()->findTextureData(name)->pivotX, 0.5f) << name;
        EXPECT_FLOAT_EQ(manager()->findTextureData(name)->pivotY, 0.5f) << name;
    }
    // 2 / 8 = 0.25. The gx_pX of 100 is passed over because the document has no version.
    EXPECT_FLOAT_EQ(manager()->findTextureData("half")->pivotX, 0.25f);
    // The vertical pivot is counted from the other side: 1 - 6 / 8 = 0.25.
    EXPECT_FLOAT_EQ(manager()->findTextureData("half")->pivotY, 0.25f);
    EXPECT_NE(manager()->findTextureData(""), nullptr);

    // Text that does not parse loads nothing.
    const auto armatures = manager()->getArmatureDatas()->count();
    // The second text breaks off after a complete armature start tag, so "cut" would appear if
    // elements were registered before the whole text had parsed. The last one has two roots, which
    // XML does not allow.
    for (const char* text : {"", "<skeleton><armatures><armature name=\"cut\">", "not xml at all", "<a/><b/>"}) {
        loadXml(text);
    }
    EXPECT_EQ(manager()->getArmatureDatas()->count(), armatures);
    EXPECT_EQ(manager()->findArmatureData("cut"), nullptr);
}

}  // namespace
