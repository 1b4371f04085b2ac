// Displays and skins: the frame-name rule, showing and hiding by index, the texture pivot,
// skin data, hidden skins, contour colliders and particle displays.
#include "RuntimeTestSupport.h"

#include "engine/particles/GXParticleSystemQuad.h"
#include "studio/armature/display/GXDisplayBuilder.h"
#include "studio/armature/display/GXSkin.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace gx;
using namespace gx::extension;
using armaturetest::ArmatureGLTest;
using armaturetest::BoneSpec;

namespace {

BoneSpec spec(const std::string& name, std::vector<std::string> sprites, const std::string& parent = "") {
    BoneSpec s;
    s.name = name;
    s.parent = parent;
    s.sprites = std::move(sprites);
    return s;
}

using DisplayTest = ArmatureGLTest;

TEST_F(DisplayTest, DisplayNamesFindTheFrameOfTheirStemWithPng) {
    sheet("dn", {"dn_0.png"});
    const char* names[] = {"dn_0.png", "dn_0", "dn_0.jpg", "dir.v2/dn_0"};
    // The entries belong to the names above by position. An extension is replaced by .png, or .png
    // is added when there is none. A directory is not stripped, so the last name matches no frame
    // of the sheet.
    const bool found[] = {true, true, true, false};
    for (size_t i = 0; i < std::size(names); ++i) {
        GXBone* bone = GXBone::create("b");
        GXSpriteDisplayData* data = GXSpriteDisplayData::create();
        data->displayName = names[i];
        GXDecorativeDisplay* display = GXDecorativeDisplay::create();
        display->setDisplayData(data);
        // The bone belongs to no armature here: building a display needs only the bone and the
        // display data.
        GXDisplayBuilder::createDisplay(bone, display);
        // Without a matching frame there is no skin, and the cast then gives null, which the table
        // expects for the last name.
        auto* skin = dynamic_cast<GXSkin*>(display->getDisplay());
        EXPECT_EQ(skin != nullptr, found[i]) << names[i];
        if (skin != nullptr) {
            // The skin keeps the name of the frame it found, not the name written in the data.
            EXPECT_EQ(skin->displayName(), "dn_0.png") << names[i];
            EXPECT_EQ(skin->bone(), bone);
        }
    }
}

TEST_F(DisplayTest, ShowingByIndex) {
    sheet("ix", {"ix_0.png", "ix_1.png"});
    assemble("index", 0.2f, {spec("b", {"ix_0.png", "ix_1.png"})});
    GXArmature* armature = GXArmature::create("index");
    ASSERT_NE(armature, nullptr);
    GXBone* bone = armature->findBone("b");
    GXDisplayManager* manager = bone->displayManager();
    ASSERT_EQ(manager->displayList()->count(), 2u);
    EXPECT_EQ(manager->currentDisplayIndex(), 0);
    GXNode* first = bone->displayNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<GXSkin*>(first)->displayName(), "ix_0.png");

    // The same index again: only the force flag changes.
    bone->showDisplayAtIndex(0, true);
    EXPECT_TRUE(manager->forcedDisplay());
    // The node must be the same object, since choosing the current index does not build the
    // display again.
    EXPECT_EQ(bone->displayNode(), first);

    bone->showDisplayAtIndex(1, false);
    EXPECT_FALSE(manager->forcedDisplay());
    EXPECT_EQ(static_cast<GXSkin*>(bone->displayNode())->displayName(), "ix_1.png");
    EXPECT_EQ(manager->currentDisplay(), manager->displayAt(1));

    // An index of −1 takes the display away altogether: no node, type 3, no current display and an
    // empty box.
    bone->showDisplayAtIndex(-1, false);
    EXPECT_EQ(bone->displayNode(), nullptr);
    EXPECT_EQ(bone->displayNodeType(), 3);
    EXPECT_EQ(manager->currentDisplay(), nullptr);
    EXPECT_TRUE(manager->displayBoundingBox().equals(GXRect()));

    // Past the list: nothing, as −1.
    bone->showDisplayAtIndex(0, false);
    // Index 0 is shown just before, so the empty result must come from index 2 and is not left
    // over from the −1 above.
    bone->showDisplayAtIndex(2, false);
    EXPECT_EQ(bone->displayNode(), nullptr);
    EXPECT_EQ(bone->displayNodeType(), 3);
    EXPECT_EQ(manager->displayAt(2), nullptr);
    EXPECT_EQ(manager->displayAt(-1), nullptr);
    // Showing nothing is no final state: a valid index brings a display back.
    bone->showDisplayAtIndex(1, false);
    EXPECT_EQ(bone->displayNodeType(), 0);

    // Unlike index −1, this keeps the node and only hides it, but a hidden display must not be hit
    // by a point.
    manager->setDisplayVisible(false);
    EXPECT_FALSE(bone->displayNode()->isVisible());
    EXPECT_FALSE(manager->containsPointXY(0, 0));
}

TEST_F(DisplayTest, AFileIndexPastTheListShowsNothing) {
    sheet("fx", {"fx_0.png"});
    BoneSpec bone = spec("b", {"fx_0.png"});
    // The list has one entry, so 5 lies past its end. The armature must still be created, with the
    // bone showing nothing.
    bone.displayIndex = 5;
    assemble("pastlist", 0.2f, {bone});
    GXArmature* armature = GXArmature::create("pastlist");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->findBone("b")->displayNodeType(), 3);
    frame(armature);
    EXPECT_EQ(draws(), 0u);
}

TEST_F(DisplayTest, TexturePivotBecomesTheSkinsAnchor) {
    sheet("pv", {"pv_0.png"});
    GXTextureData* texture = GXTextureData::create();
    texture->name = "pv_0";
    texture->pivotX = 0.5f;
    texture->pivotY = 0.2f;
    // The pivot is registered before the armature is created, because the skin gets its anchor
    // while it is built. The key has no extension although the display is named pv_0.png.
    manager()->putTextureData("pv_0", texture, "");
    assemble("pivot", 0.2f, {spec("b", {"pv_0.png"})});
    GXArmature* armature = GXArmature::create("pivot");
    ASSERT_NE(armature, nullptr);
    auto* skin = static_cast<GXSkin*>(armature->findBone("b")->displayNode());
    EXPECT_FLOAT_EQ(skin->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(skin->getAnchorPoint().y, 0.2f);
    // No contour, no collider.
    EXPECT_EQ(armature->findBone("b")->colliderBodies(), nullptr);
}

TEST_F(DisplayTest, SkinDataIsDegreesWithYNegated) {
    GXSkin* skin = GXSkin::create();
    GXBaseData data;
    data.skewX = 0.5f;
    data.skewY = 0.25f;
    data.x = 3;
    data.y = 4;
    data.scaleX = 2;
    skin->setSkinData(data);
    // 0.5 · 180 / π = 28.64789 for x. For y, 0.25 gives 14.323945, and its sign is turned.
    EXPECT_NEAR(skin->getRotationX(), 28.64789f, 1e-4);
    EXPECT_NEAR(skin->getRotationY(), -14.323945f, 1e-4);
    EXPECT_FLOAT_EQ(skin->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(skin->getPositionX(), 3.0f);
    // The data stays stored as it was given, and the transform is ready without an update.
    EXPECT_FLOAT_EQ(skin->skinData().y, 4.0f);
    EXPECT_FLOAT_EQ(skin->skinTransform().tx, 3.0f);
}

TEST_F(DisplayTest, AHiddenSkinWritesADegenerateQuadAtTheAtlasTotal) {
    sheet("hd", {"hd_0.png"});
    assemble("hidden", 0.2f, {spec("a", {"hd_0.png"}), spec("b", {"hd_0.png"})});
    GXArmature* armature = GXArmature::create("hidden");
    ASSERT_NE(armature, nullptr);
    auto* a = static_cast<GXSkin*>(armature->findBone("a")->displayNode());
    auto* b = static_cast<GXSkin*>(armature->findBone("b")->displayNode());
    GXTextureAtlas* atlas = a->getTextureAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(b->getTextureAtlas(), atlas);
    // Two skins share an atlas with room for four quads, so nothing has to grow in this test.
    EXPECT_EQ(atlas->getCapacity(), 4u);

    // A skin writes its quad at the atlas's current total. Starting from an empty atlas puts "a"
    // at index 0 and "b" at index 1.
    atlas->removeAllQuads();
    a->updateTransform();
    b->setVisible(false);
    b->updateTransform();
    // The hidden skin still takes its place in the atlas. All its corners are at zero, so the quad
    // has no area and covers no pixel.
    ASSERT_EQ(atlas->getTotalQuads(), 2u);
    const GXQuad& shown = atlas->getQuads()[0];
    const GXQuad& hidden = atlas->getQuads()[1];
    EXPECT_GT(shown.tr.vertices.x - shown.bl.vertices.x, 1.0f);
    for (const GXQuadVertex* v : {&hidden.bl, &hidden.br, &hidden.tl, &hidden.tr}) {
        EXPECT_EQ(v->vertices.x, 0.0f);
        EXPECT_EQ(v->vertices.y, 0.0f);
        EXPECT_EQ(v->vertices.z, 0.0f);
    }
    // The quads were written by hand and not drawn; left here, they would come before those of a
    // later draw.
    atlas->removeAllQuads();
}

TEST_F(DisplayTest, ManySkinsGrowTheSharedAtlas) {
    sheet("gr", {"gr_0.png"});
    std::vector<BoneSpec> bones;
    // Nine quads are more than the four places seen in the test above. Eight would still be one
    // short, and the atlas ends with 16.
    for (int i = 0; i < 9; ++i) {
        bones.push_back(spec("b" + std::to_string(i), {"gr_0.png"}));
        bones.back().frameX = 10.0f * i;
    }
    assemble("grow", 0.2f, bones);
    GXArmature* armature = GXArmature::create("grow");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(100, 200);
    frame(armature);
    // Growing while the quads are being written must not split the batch, so all nine skins still
    // go out in one call.
    EXPECT_EQ(draws(), 1u);
    GXTextureAtlas* atlas = static_cast<GXSkin*>(armature->findBone("b0")->displayNode())->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 16u);
    // Drawing empties the atlas but leaves its capacity, so the next frame starts writing at index
    // 0 again.
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
}

TEST_F(DisplayTest, AContourColliderFollowsItsBone) {
    studiofixtures::ArmJsonOptions o;
    o.name = "contour";
    o.version = 0.2f;
    o.bones = 1;
    o.textures = 1;
    o.nestedArmature = false;
    o.movements = 1;
    load(o);
    GXArmature* armature = GXArmature::create("contour");
    ASSERT_NE(armature, nullptr);
    GXBone* bone = armature->findBone("bone0");
    GXArray* bodies = bone->colliderBodies();
    ASSERT_NE(bodies, nullptr);
    ASSERT_EQ(bodies->count(), 1u);
    auto* body = static_cast<ColliderBody*>(bodies->objectAtIndex(0));
    // The vertex object is kept over the updates below, which write new values into it. The
    // starting values therefore have to be copied first.
    auto* vertex = static_cast<GXContourVertex2*>(body->calculatedVertices()->objectAtIndex(1));
    const float x = vertex->x;
    const float y = vertex->y;

    bone->setPosition(7, -3);
    bone->markTransformDirty(true);
    armature->update(0);
    // The armature itself has not moved, so the vertex shifts by just what the bone's position
    // gained.
    EXPECT_NEAR(vertex->x - x, 7.0f, 1e-3);
    EXPECT_NEAR(vertex->y - y, -3.0f, 1e-3);

    // The debugging outline: one closed polygon per body.
    frame(armature);
    // The count is taken after the frame, so that only the outline's own call is measured.
    const unsigned int before = gx::drawCallCount;
    armature->drawColliderContours();
    EXPECT_EQ(gx::drawCallCount - before, 1u);

    // Hidden, the detector rests.
    bone->showDisplayAtIndex(-1, false);
    EXPECT_EQ(bone->colliderBodies(), nullptr);
    bone->setPosition(0, 0);
    bone->markTransformDirty(true);
    armature->update(0);
    // The bone went back to (0, 0), so a working detector would have brought the difference back
    // to 0. It stays at 7 because the vertices of a hidden display are not updated.
    EXPECT_NEAR(vertex->x - x, 7.0f, 1e-3);
}

TEST_F(DisplayTest, AParticleDisplayRestartsWhenShownAndTakesItsBonesPlace) {
    studiofixtures::ArmJsonOptions o;
    o.name = "sparks";
    o.version = 0.2f;
    o.bones = 3;
    o.textures = 1;
    o.nestedArmature = false;
    o.movements = 1;
    o.particlePlist = (m_dir / "fire.plist").string();
    // The file is written before the load and the create, so it exists when the particle display
    // is built from its path.
    studiofixtures::writeParticlePlist(o.particlePlist);
    load(o);
    GXArmature* armature = GXArmature::create("sparks");
    ASSERT_NE(armature, nullptr);
    GXBone* bone = armature->findBone("bone2");
    ASSERT_EQ(bone->displayNodeType(), 2);
    auto* system = dynamic_cast<GXParticleSystem*>(bone->displayNode());
    ASSERT_NE(system, nullptr);
    // The system is a child of the armature and not of the bone, so it does not inherit the bone's
    // transform. Its position has to be taken from the bone's matrix, as the checks below show.
    EXPECT_EQ(system->getParent(), armature);
    EXPECT_TRUE(system->isActive());
    EXPECT_NEAR(system->getPositionX(), bone->armatureTransform().tx, 1e-3);
    EXPECT_NEAR(system->getPositionY(), bone->armatureTransform().ty, 1e-3);

    armature->update(0.25f);
    // The armature's update passes its time on to the system; the value above zero also makes the
    // reset below visible.
    EXPECT_GT(system->getElapsed(), 0.0f);
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    bone->showDisplayAtIndex(-1, false);
    // Showing the display again has to restart the system even though it was stopped: it is active
    // once more and its time begins at zero.
    bone->showDisplayAtIndex(0, false);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getElapsed(), 0.0f);

    // The fixture's list names no image: give the system the sheet's.
    system->setTexture(static_cast<GXSkin*>(armature->findBone("bone0")->displayNode())->getTexture());
    // The manual clock makes the time between the two frames exactly 100 ms, so the emitted
    // particles do not depend on how fast the test runs.
    platform::ScopedManualClock clock;
    armature->setPosition(160, 240);
    frame(armature);
    clock->advance(std::chrono::milliseconds(100));
    nextFrame();
    // The skins are flushed before the particle system draws its particles.
    EXPECT_GT(system->getParticleCount(), 0u);
    // One call for the batched skins and one for the particles.
    EXPECT_EQ(draws(), 2u);
}

}  // namespace
