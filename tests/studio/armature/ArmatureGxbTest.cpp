// The binary form: a JSON fixture and its gxb twin give equal records, except where the binary
// form has rules of its own (positions, defaults, file order, boolean texts).
#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GxbWriter.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderHelper.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gx::extension;

namespace {

// The manager is one shared instance, so what a load adds can still be found afterwards, also by a
// later test. The tests therefore use names of their own ("twin...", "rules", "c11", "never"), and
// a count is compared with one taken earlier, not with 0.
GXArmatureDataManager* manager() { return GXArmatureDataManager::sharedInstance(); }

// The base directory "dir/" is meant to be seen again in a result: the particle display of
// RulesOfTheBinaryForm must come out as "dir/fx.plist", while a sprite name such as "first.png"
// stays bare.
ArmatureLoadContext contextFor(const std::string& file) {
    ArmatureLoadContext context;
    context.filePath = file;
    context.baseDirectory = "dir/";
    return context;
}

void loadJson(const std::string& text) {
    // Each load gets a fresh context, so nothing kept in it during one load can reach the next.
    ArmatureLoadContext context = contextFor("twin.json");
    GXDataReaderHelper::sharedInstance()->loadJsonText(text, context);
}

void loadGxb(const std::string& bytes) {
    ArmatureLoadContext context = contextFor("twin.gxb");
    GXDataReaderHelper::sharedInstance()->loadBinaryText(bytes, context);
}

// The keys are sorted so that the text built from them does not depend on the order in which a
// load filled the dictionary. An empty dictionary gives an empty list.
std::vector<std::string> keysOf(gx::GXDictionary* dictionary) {
    std::vector<std::string> keys;
    for (gx::GXDictElement* e = dictionary->firstElement(); e != nullptr; e = e->next())
        keys.emplace_back(e->getStrKey());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Covers the fields that bones, skins and frames share through GXBaseData. fmt prints a float as
// the shortest text that reads back to the same value, so equal texts mean equal numbers, without
// the tolerance of EXPECT_FLOAT_EQ.
std::string describe(const GXBaseData& d) {
    return fmt::format("x={} y={} z={} k=({},{}) c=({},{}) twR={} color={}:{},{},{},{}", d.x, d.y, d.zOrder, d.skewX,
                       d.skewY, d.scaleX, d.scaleY, d.tweenRotate, d.hasColor, d.a, d.r, d.g, d.b);
}

std::string describeArmature(const std::string& name) {
    GXArmatureData* armature = manager()->findArmatureData(name.c_str());
    // A missing record becomes a "none" line instead of a crash; the twin test searches for that
    // word to see that its fixture really loaded.
    if (armature == nullptr) return name + ": none\n";
    std::string out = fmt::format("armature {} v{}\n", armature->name, armature->dataVersion);
    for (const std::string& key : keysOf(armature->bones)) {
        GXBoneData* bone = armature->findBone(key);
        out += fmt::format(" bone {} parent {} {}\n", bone->name, bone->parentName, describe(*bone));
        // Displays are listed in stored order, unlike the sorted bones, because their index has a
        // meaning: frames choose a display by displayIndex.
        for (unsigned int i = 0; i < bone->displays->count(); ++i) {
            auto* display = static_cast<GXDisplayData*>(bone->displays->objectAtIndex(i));
            out += fmt::format("  display {} {}", display->displayType, display->displayName);
            // Only sprite displays carry a skin. For the other kinds the cast gives null and the
            // line ends after type and name.
            if (auto* sprite = dynamic_cast<GXSpriteDisplayData*>(display)) out += " skin " + describe(sprite->skin);
            out += "\n";
        }
    }
    return out;
}

std::string describeAnimation(const std::string& name) {
    GXAnimationData* animation = manager()->findAnimationData(name.c_str());
    if (animation == nullptr) return name + ": none\n";
    std::string out = fmt::format("animation {}\n", animation->name);
    // Movements follow movementNames, so a difference in their order shows in the text. Each
    // listed name must also be found by findMovement, since the result is used without a check.
    for (const std::string& movementName : animation->movementNames) {
        GXMovementData* m = animation->findMovement(movementName);
        out += fmt::format(" movement {} dr={} sc={} to={} drTW={} lp={} twE={}\n", m->name, m->duration, m->scale,
                           m->durationTo, m->durationTween, m->loop, m->tweenEasing);
        for (const std::string& key : keysOf(m->movementBones)) {
            GXMovementBoneData* track = m->findMovementBone(key);
            out +=
                fmt::format("  track {} dl={} sc={} dr={}\n", track->name, track->delay, track->scale, track->duration);
            for (unsigned int i = 0; i < track->frames->count(); ++i) {
                GXFrameData* f = track->frameAt(i);
                out += fmt::format("   frame fi={} dr={} twE={} tween={} dI={} bd={},{} evt={} params={}",
                                   f->frameIndex, f->duration, f->tweenEasing, f->tweenEnabled, f->displayIndex,
                                   f->blendFunc.src, f->blendFunc.dst, f->eventName, f->easingParamCount);
                // Only the counted parameters are read; with a count of 0 the loop never touches
                // easingParams.
                for (int p = 0; p < f->easingParamCount; ++p) out += fmt::format(" {}", f->easingParams[p]);
                out += " " + describe(*f) + "\n";
            }
        }
    }
    return out;
}

std::string describeTexture(const std::string& name) {
    GXTextureData* texture = manager()->findTextureData(name.c_str());
    if (texture == nullptr) return name + ": none\n";
    std::string out = fmt::format("texture {} {}x{} pivot ({},{})\n", texture->name, texture->width, texture->height,
                                  texture->pivotX, texture->pivotY);
    // Contours and their vertices keep their stored order, so two outlines with the same points in
    // another order give different texts.
    for (unsigned int i = 0; i < texture->contours->count(); ++i) {
        gx::GXArray* vertices = static_cast<GXContourData*>(texture->contours->objectAtIndex(i))->vertices;
        out += " contour";
        for (unsigned int v = 0; v < vertices->count(); ++v) {
            auto* p = static_cast<GXContourVertex2*>(vertices->objectAtIndex(v));
            out += fmt::format(" ({},{})", p->x, p->y);
        }
        out += "\n";
    }
    return out;
}

// Everything the fixture defines.
std::string describeFixture(const studiofixtures::ArmJsonOptions& o) {
    // The names follow from the options: with the name "hero" and two textures these are "hero",
    // "hero_inner", "hero_0" and "hero_1". One that is absent adds a "none" line and does not stop
    // the rest.
    std::string out = describeArmature(o.name) + describeArmature(o.name + "_inner") + describeAnimation(o.name) +
                      describeAnimation(o.name + "_inner");
    for (int i = 0; i < o.textures; ++i) out += describeTexture(fmt::format("{}_{}", o.name, i));
    return out;
}

TEST(ArmatureGxbTest, TwinsGiveTheRecordsOfTheirDocuments) {
    // Three versions, each plain and compressed, make six rounds. The trace names the round in a
    // failure message.
    for (float version : {0.2f, 0.5f, 1.1f}) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE(fmt::format("version {} {}", version, compress ? "zlib" : "plain"));
            studiofixtures::ArmJsonOptions options;
            // Version and compression become part of the name, as in "twin0.5true", so a round
            // cannot pick up the records of another.
            options.name = fmt::format("twin{}{}", version, compress);
            options.version = version;
            // A scale other than 1 is needed for scaling to change the positions at all.
            options.contentScale = 0.5f;
            const std::string json = studiofixtures::armJson(options);
            loadJson(json);
            const std::string fromJson = describeFixture(options);
            // Without this check two loads that found nothing would compare equal, "none" against
            // "none". ASSERT ends the test here and prints the whole description.
            ASSERT_EQ(fromJson.find("none"), std::string::npos) << fromJson;
            loadGxb(studiofixtures::gxb(json, compress));
            EXPECT_EQ(describeFixture(options), fromJson);
        }
    }
}

TEST(ArmatureGxbTest, RulesOfTheBinaryForm) {
    // "content_scale" comes after the armatures: it scales only the animation.
    const std::string json = R"({
        "armature_data": [
            {"__type": "A", "version": 1.1, "name": "rules", "bone_data": [
                {"name": "b", "x": 10, "display_data": [
                    {"name": "first.png", "displayType": 0, "skin_data": [{"x": 4, "kY": 0.5}]},
                    {"displayType": 0, "name": "skipped.png"},
                    {"name": "empty-skin.png", "displayType": 0, "skin_data": []},
                    {"plist": "fx.plist", "displayType": 2},
                    {"name": "short.png"}]}]},
            {"__type": "A", "version": 1.1, "name": "three"}],
        "content_scale": 0.5,
        "animation_data": [{"name": "rules", "mov_data": [
            {"name": "noDr", "sc": 2, "lp": "true"},
            {"name": "m", "dr": 10, "lp": true, "mov_bone_data": [{"name": "b", "frame_data": [
                {"x": 10, "tweenFrame": false}, {"x": 10, "tweenFrame": "true", "fi": 3}, {"tweenFrame": true, "fi": 6}]}]}]}],
        "texture_data": [{"name": "rules_tex", "width": 8, "pY": 0.25, "contour_data": [
            {"vertex": [{"x": 1, "y": 2}, {"x": 3, "y": 4}], "vertex": [{"x": 9, "y": 9}]}, {"name": "no vertex"}]}]})";
    // The order of keys in the text above is the subject of the test: moving "displayType",
    // "content_scale" or "vertex" within its object changes what is expected below.
    loadGxb(studiofixtures::gxb(json));

    GXBoneData* bone = manager()->findArmatureData("rules")->findBone("b");
    ASSERT_NE(bone, nullptr);
    EXPECT_FLOAT_EQ(bone->x, 10.0f) << "read before the content scale";
    // Five displays are written and three stay. "skipped.png" has its type first and "short.png"
    // has none, so "empty-skin.png" moves up to index 1 and the particle to index 2.
    ASSERT_EQ(bone->displays->count(), 3u) << "displays without \"displayType\" second are skipped";
    auto* sprite = static_cast<GXSpriteDisplayData*>(bone->displays->objectAtIndex(0));
    EXPECT_EQ(sprite->displayName, "first.png");
    EXPECT_FLOAT_EQ(sprite->skin.x, 4.0f);
    EXPECT_FLOAT_EQ(sprite->skin.skewX, 0.0f) << "a skin without kX keeps 0";
    EXPECT_FLOAT_EQ(sprite->skin.skewY, 0.5f);
    auto* emptySkin = static_cast<GXSpriteDisplayData*>(bone->displays->objectAtIndex(1));
    EXPECT_EQ(emptySkin->displayName, "empty-skin.png");
    EXPECT_EQ(describe(emptySkin->skin), describe(GXBaseData())) << "an empty skin array leaves the defaults";
    auto* particle = static_cast<GXDisplayData*>(bone->displays->objectAtIndex(2));
    EXPECT_EQ(particle->displayType, 2);
    // A particle takes its name from "plist" instead of "name", with the base directory of the
    // context put before it.
    EXPECT_EQ(particle->displayName, "dir/fx.plist");

    // The node holds only "__type", "version" and "name". Without "bone_data" the armature is
    // still registered, with its version and an empty bone dictionary.
    GXArmatureData* three = manager()->findArmatureData("three");
    ASSERT_NE(three, nullptr) << "an armature node of three children is still read";
    EXPECT_EQ(three->bones->count(), 0u);
    EXPECT_FLOAT_EQ(three->dataVersion, 1.1f);

    GXAnimationData* animation = manager()->findAnimationData("rules");
    GXMovementData* noDr = animation->findMovement("noDr");
    EXPECT_FLOAT_EQ(noDr->scale, 2.0f) << "\"sc\" is read without \"dr\"";
    EXPECT_FALSE(noDr->loop) << "\"true\" is not \"1\"";
    GXMovementData* m = animation->findMovement("m");
    // The JSON value true sets the flag, whereas the string "true" of "noDr" does not. The same
    // pair returns in "tweenFrame" below.
    EXPECT_TRUE(m->loop);
    GXMovementBoneData* track = m->findMovementBone("b");
    // Three keyframes are written and three are stored: no closing copy is added here, unlike in
    // the XML form.
    ASSERT_EQ(track->frames->count(), 3u);
    // "content_scale" stands before "animation_data", so 10 * 0.5 = 5, while the bone with the
    // same x of 10 kept its value.
    EXPECT_FLOAT_EQ(track->frameAt(0)->x, 5.0f) << "read after the content scale";
    EXPECT_FALSE(track->frameAt(0)->tweenEnabled);
    // This frame has "tweenFrame" as the string "true", which counts as false; the next one has
    // the JSON value true.
    EXPECT_FALSE(track->frameAt(1)->tweenEnabled);
    EXPECT_TRUE(track->frameAt(2)->tweenEnabled);
    EXPECT_EQ(track->frameAt(2)->frameIndex, 6);

    GXTextureData* texture = manager()->findTextureData("rules_tex");
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(texture->pivotX, 0.5f) << "no pX keeps 0.5";
    EXPECT_FLOAT_EQ(texture->pivotY, 0.25f);
    // The contour that has only a "name" is kept as well, with no vertices, so contour indices
    // still match the file.
    ASSERT_EQ(texture->contours->count(), 2u);
    gx::GXArray* vertices = static_cast<GXContourData*>(texture->contours->objectAtIndex(0))->vertices;
    ASSERT_EQ(vertices->count(), 2u) << "keys after the first \"vertex\" are not read";
    // Vertices are stored in reverse: (1,2), (3,4) in the file become (3,4), (1,2). Their values
    // are not scaled, although the content scale of 0.5 has been read by then.
    EXPECT_FLOAT_EQ(static_cast<GXContourVertex2*>(vertices->objectAtIndex(0))->x, 3.0f);
    EXPECT_FLOAT_EQ(static_cast<GXContourVertex2*>(vertices->objectAtIndex(1))->y, 2.0f);
    EXPECT_EQ(static_cast<GXContourData*>(texture->contours->objectAtIndex(1))->vertices->count(), 0u);
}

TEST(ArmatureGxbTest, ColourByVersion) {
    // From 1.1 "color" is an object of a, r, g, b by position; a colour of another size still
    // marks the record coloured. Below 1.1 the colour is the node's first child.
    loadGxb(studiofixtures::gxb(R"({"armature_data": [
        {"__type": "A", "version": 1.1, "name": "c11", "bone_data": [
            {"name": "four", "color": {"a": 1, "r": 2, "g": 3, "b": 4}},
            {"name": "three", "color": {"a": 1, "r": 2, "g": 3}}]},
        {"__type": "A", "version": 1.0, "name": "c10", "bone_data": [
            {"first": {"a": 9, "r": 8, "g": 7, "b": 6}, "name": "first"},
            {"color": {"a": 1, "r": 2, "g": 3, "b": 4}, "name": "notFirst", "x": 1}]}]})"));
    GXArmatureData* c11 = manager()->findArmatureData("c11");
    GXBoneData* four = c11->findBone("four");
    EXPECT_TRUE(four->hasColor);
    // The second position is red, so r is 2; getColorBytes gives the same value as the plain
    // fields.
    EXPECT_EQ(four->getColorBytes().r, 2);
    EXPECT_EQ(four->b, 4);
    GXBoneData* three = c11->findBone("three");
    EXPECT_TRUE(three->hasColor);
    // Three children do not fit the a, r, g, b layout, so none of them is taken: alpha stays at
    // its default of 255 instead of becoming 1, yet hasColor is set.
    EXPECT_EQ(three->a, 255);
    GXArmatureData* c10 = manager()->findArmatureData("c10");
    // The key plays no part below 1.1: here the colour object is called "first", and it counts
    // because it comes before "name".
    EXPECT_TRUE(c10->findBone("first")->hasColor);
    EXPECT_EQ(c10->findBone("first")->a, 9);
    // In spite of the bone's name its colour object is the first child, ahead of "name" and "x",
    // so it is read by the same rule.
    EXPECT_TRUE(c10->findBone("notFirst")->hasColor) << "below 1.1 any first child with children colours";
    EXPECT_EQ(c10->findBone("notFirst")->a, 1);
}

TEST(ArmatureGxbTest, UnreadableFilesLoadNothing) {
    // The count is taken before the loads because records of earlier tests may still be in the
    // shared manager.
    const auto armatures = manager()->getArmatureDatas()->count();
    const std::string good =
        studiofixtures::gxb(R"({"armature_data": [{"__type": "A", "version": 1.1, "name": "never"}]})");
    // The inputs are an empty file, a readable file cut at 87 bytes and cut by its last byte, a
    // document whose root is an array, and 200 equal bytes. The file must stay longer than 87
    // bytes, because substr returns the whole text when it is shorter.
    for (const std::string& bytes : {std::string(), good.substr(0, 87), good.substr(0, good.size() - 1),
                                     studiofixtures::gxb(R"([{"armature_data": []}])"), std::string(200, '\xff')}) {
        loadGxb(bytes);
    }
    EXPECT_EQ(manager()->getArmatureDatas()->count(), armatures);
    // The name occurs only in the two cut files, so finding it would mean that part of a damaged
    // file was kept.
    EXPECT_EQ(manager()->findArmatureData("never"), nullptr);
}

}  // namespace
