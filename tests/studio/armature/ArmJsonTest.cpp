// The ArmJson form key by key, and files through the armature data manager: loading once,
// extensions, sprite sheets, records and removal.
#include "engine/scene/SceneTestSupport.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GxbWriter.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

using namespace gx::extension;
namespace fs = std::filesystem;

namespace {

// The manager is shared by all tests in the process, and the tests that load plain text do not
// remove their records. Give each new document a name of its own, or a lookup may find the record
// of another test.
GXArmatureDataManager* manager() { return GXArmatureDataManager::sharedInstance(); }

// Reads a document as a file registered under `file` would be (sprite sheets not loaded).
void load(const std::string& text, const std::string& file = "table.json") {
    // The base directory is put in front of the plist names of particle displays, which is how
    // "fx/fire.plist" becomes "dir/fx/fire.plist" further down.
    ArmatureLoadContext context;
    context.filePath = file;
    context.baseDirectory = "dir/";
    GXDataReaderHelper::sharedInstance()->loadJsonText(text, context);
}

// One armature of `version` with the given bone, and one animation with the given keyframes
// on bone "b", both named `name`.
std::string document(const std::string& name, const std::string& version, const std::string& bone,
                     const std::string& frames, const std::string& extra = "") {
    // The arguments are pasted in as raw JSON. `version` becomes a bare number, `frames` may hold
    // several objects separated by commas, and `extra` goes right after the opening brace, so it
    // must end with a comma.
    return R"({)" + extra + R"("armature_data": [{"name": ")" + name + R"(", "version": )" + version +
           R"(, "bone_data": [)" + bone + R"(]}], "animation_data": [{"name": ")" + name +
           R"(", "mov_data": [{"name": "m", "dr": 10, "mov_bone_data": [{"name": "b", "frame_data": [)" + frames +
           "]}]}]}]}";
}

// Relies on the fixed names "m" and "b" that document() writes. The lookups are chained without
// null checks, so the animation must have been loaded first.
GXMovementBoneData* track(const std::string& name) {
    return manager()->findAnimationData(name.c_str())->findMovement("m")->findMovementBone("b");
}

TEST(ArmJsonTest, ContentScaleReachesBonesAndSkins) {
    load(document("scaled", "1.1",
                  R"({"name": "b", "x": 10, "display_data": [{"displayType": 0, "name": "i.png",
                      "skin_data": [{"x": 10, "y": 4}]}]})",
                  "{}", R"("content_scale": 0.5, )"));
    GXBoneData* bone = manager()->findArmatureData("scaled")->findBone("b");
    ASSERT_NE(bone, nullptr);
    // The scale of 0.5 multiplies positions: x 10 becomes 5 and, in the skin, y 4 becomes 2. The
    // skin's scaleX stays 1.
    EXPECT_FLOAT_EQ(bone->x, 5.0f);
    auto* sprite = static_cast<GXSpriteDisplayData*>(bone->displays->objectAtIndex(0));
    EXPECT_FLOAT_EQ(sprite->skin.x, 5.0f);
    EXPECT_FLOAT_EQ(sprite->skin.y, 2.0f);
    EXPECT_FLOAT_EQ(sprite->skin.skewX, 1.0f) << "a skin without kX";
    EXPECT_FLOAT_EQ(sprite->skin.scaleX, 1.0f);

    // Loaded after the scaled document to show that its 0.5 does not carry over to a document that
    // names no scale.
    load(document("unscaled", "1.1", R"({"name": "b", "x": 10})", "{}"));
    EXPECT_FLOAT_EQ(manager()->findArmatureData("unscaled")->findBone("b")->x, 10.0f);
}

TEST(ArmJsonTest, KeyframeTimingByVersion) {
    // Below 0.3: lengths become start frames, and a closing copy of the last keyframe ends the track.
    load(document("v02", "0.2", R"({"name": "b"})", R"({"dr": 3, "fi": 9, "x": 1}, {"dr": 5, "x": 2})"));
    // Starts are running sums of the lengths: 0, then 0 + 3 = 3, then 3 + 5 = 8. The "fi" of 9
    // plays no part. The third frame is the closing copy, so it repeats x 2, and its start equals
    // the track's duration.
    GXMovementBoneData* old = track("v02");
    ASSERT_EQ(old->frames->count(), 3u);
    EXPECT_EQ(old->frameAt(0)->frameIndex, 0);
    EXPECT_EQ(old->frameAt(1)->frameIndex, 3);
    EXPECT_EQ(old->frameAt(2)->frameIndex, 8);
    EXPECT_FLOAT_EQ(old->frameAt(2)->x, 2.0f);
    EXPECT_FLOAT_EQ(old->duration, 8.0f);

    // From 0.3: "fi" is the start frame, "dr" is ignored, no closing frame; skews unwrapped below 1.0.
    load(document("v05", "0.5", R"({"name": "b"})", R"({"fi": 2, "dr": 7, "kX": 3.0}, {"fi": 6, "kX": -3.0})"));
    GXMovementBoneData* mid = track("v05");
    ASSERT_EQ(mid->frames->count(), 2u);
    EXPECT_EQ(mid->frameAt(0)->frameIndex, 2);
    // The 7 given as "dr" is not taken over; the duration stays 1.
    EXPECT_EQ(mid->frameAt(0)->duration, 1);
    // From 3.0 to -3.0 is a step of 6 radians, more than half a turn. The earlier keyframe is
    // moved by a full turn to about -3.283, which leaves a step of about 0.283. The last keyframe
    // keeps its value, so the correction runs towards the earlier ones.
    EXPECT_NEAR(mid->frameAt(0)->skewX, 3.0 - 2 * 3.141592653589793, 1e-5);
    EXPECT_FLOAT_EQ(mid->frameAt(1)->skewX, -3.0f);

    // Version 1.0 itself is already outside the unwrapping range, so the same two skews stay as
    // written.
    load(document("v10", "1.0", R"({"name": "b"})", R"({"kX": 3.0}, {"kX": -3.0})"));
    EXPECT_FLOAT_EQ(track("v10")->frameAt(0)->skewX, 3.0f);
}

TEST(ArmJsonTest, KeyframeKeys) {
    load(document("keys", "1.1", R"({"name": "b"})",
                  R"({"twE": 4, "dI": 2, "tweenFrame": false, "evt": "hit", "twEP": [0.5, null]},
                     {"bd_src": 770, "bd_dst": 1, "color": {"r": 10}})"));
    GXFrameData* first = track("keys")->frameAt(0);
    EXPECT_EQ(first->tweenEasing, 4);
    EXPECT_EQ(first->displayIndex, 2);
    EXPECT_FALSE(first->tweenEnabled);
    EXPECT_EQ(first->eventName, "hit");
    // The first keyframe names no blend factors and gets 1 and 771, the same pair as a newly made
    // record.
    EXPECT_EQ(first->blendFunc.src, 1u);
    EXPECT_EQ(first->blendFunc.dst, 771u);
    // The null in the list still counts as a parameter and is read as 0, so the positions of the
    // others do not shift.
    ASSERT_EQ(first->easingParamCount, 2);
    EXPECT_FLOAT_EQ(first->easingParams[0], 0.5f);
    EXPECT_FLOAT_EQ(first->easingParams[1], 0.0f);
    EXPECT_FALSE(first->hasColor);
    GXFrameData* second = track("keys")->frameAt(1);
    EXPECT_EQ(second->blendFunc.src, 770u);
    EXPECT_EQ(second->easingParamCount, 0);
    // One channel is enough to set the colour flag; channels left out are filled with 255.
    EXPECT_TRUE(second->hasColor);
    EXPECT_EQ(second->r, 10);
    EXPECT_EQ(second->g, 255);
}

TEST(ArmJsonTest, ColourByVersion) {
    // Below 1.1 an object node carries no colour; an array node's element 0 does.
    load(document("c10", "1.0", R"({"name": "b", "color": {"r": 1}})", R"([{"r": 7}])"));
    // The bone's colour is written as an object in a version 1.0 document, so it is skipped and
    // the flag stays false.
    EXPECT_FALSE(manager()->findArmatureData("c10")->findBone("b")->hasColor);
    GXFrameData* frame = track("c10")->frameAt(0);
    EXPECT_TRUE(frame->hasColor);
    EXPECT_EQ(frame->r, 7);
    // Alpha is absent from the array's element and becomes 255, as missing channels do in the
    // object form.
    EXPECT_EQ(frame->a, 255);

    // The same object form as above, now at version 1.1, the first that reads it.
    load(document("c11", "1.1", R"({"name": "b", "color": {"r": 1, "a": 2}})", "{}"));
    GXBoneData* bone = manager()->findArmatureData("c11")->findBone("b");
    EXPECT_TRUE(bone->hasColor);
    EXPECT_EQ(bone->r, 1);
    EXPECT_EQ(bone->a, 2);
}

TEST(ArmJsonTest, MovementsDisplaysAndTextures) {
    // Written out in full because document() offers only one movement, named displays and no
    // textures. It puts an unknown display type, a repeated movement name and a nameless texture
    // into one load.
    load(R"({"armature_data": [{"name": "disp", "bone_data": [{"name": "b", "parent": "root", "display_data": [
                {"displayType": 1, "name": "inner"}, {"displayType": 2, "plist": "fx/fire.plist"},
                {"displayType": 7, "name": "ignored"}]}]}],
            "animation_data": [{"name": "disp", "mov_data": [
                {"name": "noDr", "sc": 2}, {"name": "withDr", "dr": 30, "sc": 2, "lp": false, "to": 3, "drTW": 4, "twE": 5},
                {"name": "withDr", "dr": 1}]}],
            "texture_data": [{"name": "tex", "width": 16, "height": 8, "pY": 0.25,
                "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 10, "y": 0}, {"x": 10, "y": 10}]}]},
                {"width": 1}]})");
    GXBoneData* bone = manager()->findArmatureData("disp")->findBone("b");
    EXPECT_EQ(bone->parentName, "root");
    ASSERT_EQ(bone->displays->count(), 3u);
    auto* nested = static_cast<GXDisplayData*>(bone->displays->objectAtIndex(0));
    EXPECT_EQ(nested->displayType, 1);
    EXPECT_EQ(nested->displayName, "inner");
    auto* particle = static_cast<GXDisplayData*>(bone->displays->objectAtIndex(1));
    // A particle display takes its name from "plist", joined to the base directory that load()
    // sets.
    EXPECT_EQ(particle->displayName, "dir/fx/fire.plist");
    auto* other = bone->displays->objectAtIndex(2);
    // An unknown type falls back to a sprite record. It keeps the number 7, but the name in the
    // document is not stored.
    ASSERT_NE(dynamic_cast<GXSpriteDisplayData*>(other), nullptr);
    EXPECT_EQ(static_cast<GXDisplayData*>(other)->displayType, 7);
    EXPECT_EQ(static_cast<GXDisplayData*>(other)->displayName, "");

    GXAnimationData* animation = manager()->findAnimationData("disp");
    // "sc" is read only when the movement also has "dr"; here it is missing, so the 2 is ignored
    // and the scale stays 1.
    EXPECT_FLOAT_EQ(animation->findMovement("noDr")->scale, 1.0f);
    // The name list grows with each movement added, even when the name repeats, so it holds three
    // entries for two distinct movements.
    ASSERT_EQ(animation->movementNames.size(), 3u);
    GXMovementData* replaced = animation->findMovement("withDr");
    EXPECT_EQ(replaced->duration, 1) << "the second of one name replaces the first";

    GXTextureData* texture = manager()->findTextureData("tex");
    // A missing "pX" gives 0 and not the 0.5 that a newly made texture record starts with.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.0f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.25f);
    ASSERT_EQ(texture->contours->count(), 1u);
    gx::GXArray* vertices = static_cast<GXContourData*>(texture->contours->objectAtIndex(0))->vertices;
    ASSERT_EQ(vertices->count(), 3u);
    // Vertices are stored in reverse order: index 0 holds the last one listed, (10, 10), and index
    // 2 the first, (0, 0). Code that walks a contour sees the opposite winding from the document.
    EXPECT_FLOAT_EQ(static_cast<GXContourVertex2*>(vertices->objectAtIndex(0))->y, 10.0f);
    EXPECT_FLOAT_EQ(static_cast<GXContourVertex2*>(vertices->objectAtIndex(2))->x, 0.0f);
    EXPECT_NE(manager()->findTextureData(""), nullptr) << "a record without a name is stored under the empty name";
}

// Covers the fields of a movement that does have "dr", the condition for "sc" to count. In the
// test above the movement with these keys was replaced by a later one of the same name.
TEST(ArmJsonTest, MovementFields) {
    load(R"({"animation_data": [{"name": "fields", "mov_data": [
                {"name": "m", "dr": 30, "sc": 2, "lp": false, "to": 3, "drTW": 4, "twE": 5}, {"name": "plain"}]}]})");
    EXPECT_TRUE(manager()->findAnimationData("fields")->findMovement("plain")->loop) << "loops unless told otherwise";
    GXMovementData* m = manager()->findAnimationData("fields")->findMovement("m");
    EXPECT_FLOAT_EQ(m->scale, 2.0f);
    EXPECT_FALSE(m->loop);
    EXPECT_EQ(m->durationTo, 3);
    EXPECT_EQ(m->durationTween, 4);
    EXPECT_EQ(m->tweenEasing, 5);
}

TEST(ArmJsonTest, MalformedDocumentsLoadDefaultsOrNothing) {
    // Taken before the loads because the shared manager may already hold records from other tests,
    // perhaps one under the empty name. That is also why the check below allows either no new
    // armature or one.
    const auto before = manager()->getArmatureDatas()->count();
    for (const char* text :
         {"", "not json", "[1, 2]", R"({"armature_data": 5})", R"({"armature_data": [null, 3, "x"]})",
          R"({"armature_data": [{"name": 5, "version": "1", "bone_data": {"a": 1}}]})",
          R"({"animation_data": [{"name": "bad", "mov_data": [{"mov_bone_data": [{"frame_data": [7, null]}]}]}]})",
          R"({"texture_data": [{"name": "badtex", "contour_data": [{"vertex": [1, null, {"x": "1"}]}]}]})"}) {
        // Each text must return normally whatever its shape: empty, not JSON, a wrong root type,
        // or wrong types deeper down.
        load(text, "broken.json");
    }
    // Elements that are not objects still become default records, under the empty name.
    EXPECT_LE(manager()->getArmatureDatas()->count(), before + 1);
    // A bad element does not discard what surrounds it: the animation is stored although its
    // keyframes are a number and a null.
    ASSERT_NE(manager()->findAnimationData("bad"), nullptr);
    ASSERT_NE(manager()->findTextureData("badtex"), nullptr);
    gx::GXArray* vertices =
        static_cast<GXContourData*>(manager()->findTextureData("badtex")->contours->objectAtIndex(0))->vertices;
    // The number, the null and the object with a text coordinate each still yield a vertex.
    EXPECT_EQ(vertices->count(), 3u);
}

class ArmatureFilesTest : public scenetest::DirectorGLTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for before going on.
        DirectorGLTest::SetUp();
        if (HasFatalFailure()) return;
        // CORVINA_HOME must be set, since getenv returns null otherwise and no path can be built
        // from that. The test's own name as last folder keeps the files of the tests apart.
        m_root = fs::path(std::getenv("CORVINA_HOME")) / "armature" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // Writes <root>/a/b/<stem><ext> holding the fixture armature `name` and its sheet <stem>0.
    std::string writeArmature(const std::string& stem, const std::string& ext, const std::string& name) {
        // The document names "<stem>0.png" without a folder, and the sheet is written next to it,
        // so loading has to resolve the name against the document's folder. Use the returned
        // string unchanged for adding, looking up and removing, as it is the key of the file.
        studiofixtures::ArmJsonOptions options;
        options.name = name;
        options.configFilePaths = {stem + "0.png"};
        const fs::path folder = m_root / "a" / "b";
        studiofixtures::writeFile(folder / (stem + ext), studiofixtures::armJson(options));
        studiofixtures::writeSpriteSheet(folder, stem + "0", studiofixtures::spriteFrameNames(options));
        return (folder / (stem + ext)).string();
    }
    // Null means that no loaded sheet has the frame, which is how the tests tell whether a sheet
    // was added or removed.
    gx::GXSpriteFrame* frame(const std::string& name) {
        return gx::GXSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
    }
    // Compares the path as exact text, so another spelling of the same file would not match.
    static bool loaded(const std::string& path) {
        const auto& files = GXDataReaderHelper::loadedArmatureFiles();
        return std::find(files.begin(), files.end(), path) != files.end();
    }
    fs::path m_root;
};

TEST_F(ArmatureFilesTest, LoadsAFileOnceUntilItIsRemoved) {
    const std::string path = writeArmature("hero", ".ArmJson", "hero");
    manager()->addConfigFile(path.c_str());
    // Kept to compare addresses later: the same pointer after a second load shows that the record
    // was not rebuilt.
    GXArmatureData* first = manager()->findArmatureData("hero");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(manager()->findArmatureData("hero_inner"), nullptr);
    // The particle display's plist is joined with the file's folder.
    auto* particle = static_cast<GXDisplayData*>(first->findBone("bone2")->displays->objectAtIndex(0));
    EXPECT_EQ(particle->displayName, (m_root / "a" / "b").string() + "/fire.plist");
    // Auto-loading: the sheet the document names is added from the file's folder.
    EXPECT_NE(frame("hero_0.png"), nullptr);
    const GXArmatureFileRecord* record = manager()->recordFor(path.c_str());
    ASSERT_EQ(record->spriteSheets.size(), 1u);
    // The document names an image, but the record lists the plist beside it, "hero0.plist".
    EXPECT_EQ(record->spriteSheets[0], (m_root / "a" / "b" / "hero0.plist").string());
    EXPECT_EQ(record->armatures, (std::vector<std::string>{"hero", "hero_inner"}));

    // A second load of the same path reads nothing, even after the file changed.
    studiofixtures::ArmJsonOptions other;
    other.name = "villain";
    // Overwrites the file with another armature, so a second read would show up as "villain".
    studiofixtures::writeFile(path, studiofixtures::armJson(other));
    manager()->addConfigFile(path.c_str());
    EXPECT_EQ(manager()->findArmatureData("villain"), nullptr);
    EXPECT_EQ(manager()->findArmatureData("hero"), first);

    // Removal has to undo each part of the load: the armature, animation and texture records, the
    // frames of the sheet, and the entry that blocks a second read.
    manager()->removeConfigFileData(path.c_str());
    EXPECT_EQ(manager()->findArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->findAnimationData("hero"), nullptr);
    EXPECT_EQ(manager()->findTextureData("hero_0"), nullptr);
    EXPECT_EQ(frame("hero_0.png"), nullptr);
    EXPECT_FALSE(loaded(path));
    // recordFor still gives a usable record after removal, with nothing in it.
    EXPECT_TRUE(manager()->recordFor(path.c_str())->armatures.empty());

    manager()->addConfigFile(path.c_str());
    EXPECT_NE(manager()->findArmatureData("villain"), nullptr) << "read again after removal";
    // The manager and the frame cache outlive the test, so the file is removed again.
    manager()->removeConfigFileData(path.c_str());
}

TEST_F(ArmatureFilesTest, ArmatureFilesAddOnlyTheGivenSheet) {
    const std::string path = writeArmature("pilot", ".json", "pilot");
    // A different folder and frame name from the document's own sheet, so the frame cache shows
    // which of the two was loaded.
    studiofixtures::writeSpriteSheet(m_root / "given", "sheet", {"given.png"});
    const std::string plist = (m_root / "given" / "sheet.plist").string();
    const std::string image = (m_root / "given" / "sheet.png").string();

    // The order is image, plist, armature file. Naming a sheet here turns off the automatic
    // loading of the one in the document.
    manager()->addArmatureFiles(image.c_str(), plist.c_str(), path.c_str());
    EXPECT_NE(manager()->findArmatureData("pilot"), nullptr) << ".json loads";
    EXPECT_NE(frame("given.png"), nullptr);
    EXPECT_EQ(frame("pilot_0.png"), nullptr) << "the document's own sheet is not loaded";
    // The texture record comes from the document itself, so it exists even though its sheet was
    // not loaded.
    GXTextureData* texture = manager()->findTextureData("pilot_0");
    ASSERT_NE(texture, nullptr);

    // On the second call the armature file is not read again, as the unchanged texture pointer
    // shows. The sheet part does run again, so the record then lists two sheets for two calls.
    manager()->addArmatureFiles(image.c_str(), plist.c_str(), path.c_str());
    EXPECT_EQ(manager()->findTextureData("pilot_0"), texture);
    const GXArmatureFileRecord* record = manager()->recordFor(path.c_str());
    EXPECT_EQ(record->armatures.size(), 2u) << "pilot and its nested armature, once";
    EXPECT_EQ(record->spriteSheets.size(), 2u) << "the sheet is added again";
    manager()->removeConfigFileData(path.c_str());
}

TEST_F(ArmatureFilesTest, BinaryAndXmlFiles) {
    // A gxb twin, zlib-compressed, loads its records and the sheets it names.
    studiofixtures::ArmJsonOptions options;
    options.name = "binhero";
    options.configFilePaths = {"binhero0.png"};
    const fs::path folder = m_root / "a" / "b";
    const std::string binary = (folder / "binhero.gxb").string();
    // The binary is built from the same JSON as the text form, so both forms should give the same
    // names and sheets.
    studiofixtures::writeFile(binary, studiofixtures::gxb(studiofixtures::armJson(options), true));
    studiofixtures::writeSpriteSheet(folder, "binhero0", studiofixtures::spriteFrameNames(options));
    manager()->addConfigFile(binary.c_str());
    ASSERT_NE(manager()->findArmatureData("binhero"), nullptr);
    EXPECT_NE(manager()->findAnimationData("binhero_inner"), nullptr);
    EXPECT_NE(frame("binhero_0.png"), nullptr);
    EXPECT_EQ(manager()->recordFor(binary.c_str())->spriteSheets,
              std::vector<std::string>{(folder / "binhero0.plist").string()});

    // The XML form loads through its extension; it never adds sheets of its own.
    studiofixtures::ArmatureXmlOptions xmlOptions;
    xmlOptions.name = "xmlfile";
    const std::string xml = (folder / "xmlfile.xml").string();
    studiofixtures::writeFile(xml, studiofixtures::armatureXml(xmlOptions));
    manager()->addConfigFile(xml.c_str());
    EXPECT_NE(manager()->findArmatureData("xmlfile"), nullptr);
    EXPECT_NE(manager()->findAnimationData("xmlfile"), nullptr);
    EXPECT_NE(manager()->findTextureData("xmlfile_0"), nullptr);
    EXPECT_TRUE(manager()->recordFor(xml.c_str())->spriteSheets.empty());

    // Unreadable files of either form load nothing and stay registered.
    const std::string brokenXml = (folder / "broken.xml").string();
    studiofixtures::writeFile(brokenXml, "<skeleton><armatures><armature name=\"brokenxml\">");
    const std::string brokenGxb = (folder / "broken.gxb").string();
    // Keeps only the first 100 bytes, so the file starts like a real one and then breaks off.
    studiofixtures::writeFile(brokenGxb, studiofixtures::gxb(studiofixtures::armJson(options)).substr(0, 100));
    for (const std::string& path : {brokenXml, brokenGxb}) {
        manager()->addConfigFile(path.c_str());
        // A file is registered even when nothing could be read from it, so adding it again does
        // not retry. It has to be removed first.
        EXPECT_TRUE(loaded(path)) << path;
        EXPECT_TRUE(manager()->recordFor(path.c_str())->armatures.empty()) << path;
    }
    EXPECT_EQ(manager()->findArmatureData("brokenxml"), nullptr);

    // The broken files are removed as well, because they are registered too.
    for (const std::string& path : {binary, xml, brokenXml, brokenGxb}) manager()->removeConfigFileData(path.c_str());
    EXPECT_EQ(manager()->findArmatureData("binhero"), nullptr);
    EXPECT_EQ(frame("binhero_0.png"), nullptr);
    EXPECT_EQ(manager()->findArmatureData("xmlfile"), nullptr);
}

TEST_F(ArmatureFilesTest, ExtensionsAndUnreadableFiles) {
    // The content is valid and only the case of the extension differs, so the missing armature
    // below shows that extensions are matched with their case.
    const std::string upper = writeArmature("shout", ".ARMJSON", "shout");
    const std::string none = (m_root / "a" / "b" / "noextension").string();
    studiofixtures::ArmJsonOptions noext;
    noext.name = "noext";
    // Valid JSON again, this time with no extension at all: the content is not used to find out
    // the form.
    studiofixtures::writeFile(none, studiofixtures::armJson(noext));
    const std::string text = (m_root / "a" / "b" / "text.json").string();
    studiofixtures::writeFile(text, "this is not json");
    const std::string missing = (m_root / "missing.json").string();

    // Four ways to fail: wrong case, no extension, text that is not JSON, and a file that was
    // never written. All four must return normally and count as loaded.
    for (const std::string& path : {upper, none, text, missing}) {
        manager()->addConfigFile(path.c_str());
        EXPECT_TRUE(loaded(path)) << path << " counts as loaded whatever the outcome";
    }
    EXPECT_EQ(manager()->findArmatureData("shout"), nullptr);
    EXPECT_EQ(manager()->findArmatureData("noext"), nullptr);
    // A path that was never added gets an empty record rather than null, so callers can read its
    // fields directly.
    EXPECT_TRUE(manager()->recordFor((m_root / "unknown.json").c_str())->armatures.empty());
    EXPECT_EQ(manager()->findArmatureData("never stored"), nullptr);
}

}  // namespace
