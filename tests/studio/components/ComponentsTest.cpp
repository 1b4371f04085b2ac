// The node components on Mesa: descriptions in both forms (JSON objects and their gxb twins
// from the fixture writer), the render component's node kinds, the attribute file, sound
// through the recording audio device (also without a sound device), and the controller's
// input switches.
#include "studio/gui/GuiTestSupport.h"

#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GuiFixtures.h"
#include "fixtures/studio/GxbWriter.h"

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "engine/GXKeypadDispatcher.h"
#include "engine/GXScheduler.h"
#include "engine/particles/GXParticleSystemQuad.h"
#include "engine/platform/GXAccelerometer.h"
#include "engine/platform/GXAudioEngine.h"
#include "engine/sprites/GXSprite.h"
#include "engine/tilemap/GXTMXTiledMap.h"
#include "engine/touch_dispatcher/GXTouchDispatcher.h"
#include "engine/touch_dispatcher/GXTouchHandler.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioFormat.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/WaveFile.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/components/GXComAttribute.h"
#include "studio/components/GXComAudio.h"
#include "studio/components/GXComController.h"
#include "studio/components/GXComRender.h"
#include "studio/components/GXComponentDescription.h"
#include "studio/gui/TouchGroup.h"
#include "studio/gui/Widget.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

using namespace gx;
using namespace gx::extension;
using namespace studiofixtures;

namespace {

// One description in both forms. The gxb twin lists its nodes by position: a leading marker,
// class name, name, attribute file data, render/audio file data, loop, action.
class Description {
public:
    // Both forms are built from the same arguments, so when a test loops over json() and gxb(), a
    // difference in results comes from how the form is read and not from its content. The
    // component's name is "comp" in both.
    Description(const std::string& className, const std::string& path, int type, const std::string& plist = "",
                int loop = 0, const std::string& action = "") {
        Json fileData = Json::object().set("path", path).set("plistFile", plist).set("resourceType", type);
        Json json = Json::object().set("classname", className).set("name", "comp").set("fileData", fileData);
        json.set("loop", loop).set("selectedactionname", action);
        m_jsonText = json.dump();
        // The order of the set calls is the order of the nodes. The empty marker takes position 0,
        // so the class name lands at 1 and the name at 2; moving or dropping a call shifts every
        // later field.
        Json nodes = Json::object().set("marker", "").set("classname", className).set("name", "comp");
        // The same file data fills the attribute slot and the render/audio slot, so one
        // Description serves whichever component a test hands it to.
        nodes.set("attributeData", fileData).set("fileData", fileData).set("loop", loop).set("action", action);
        init(nodes.dump());
    }
    // A gxb description of the given nodes only (for cut descriptions).
    explicit Description(const Json& gxbNodes) { init(gxbNodes.dump()); }

    // Parses the kept text into the member document again on each call. Text and document belong
    // to this object, so keep the Description in scope for as long as the returned form is used.
    GXComponentDescription json() {
        JsonFieldHelper::parseDocument(m_document, m_jsonText.data(), m_jsonText.size());
        return GXComponentDescription::fromJson(m_document);
    }
    // The loader was filled in the constructor, so this only walks its root node and can be called
    // again without another load.
    GXComponentDescription gxb() { return GXComponentDescription::fromGxb(&m_loader, m_loader.getRoot()); }

private:
    // EXPECT_TRUE records a failed load but lets the test go on, so a broken fixture shows up here
    // first and then in the checks that follow.
    void init(const std::string& nodesJson) {
        m_bytes = gxbFile(gxbImage(nodesJson));
        EXPECT_TRUE(m_loader.load(reinterpret_cast<const unsigned char*>(m_bytes.data()), m_bytes.size()));
    }
    // A description made from gxb nodes only keeps this value. It parses as an object without
    // fields, where an empty text would be a parse error.
    std::string m_jsonText = "{}";
    rapidjson::Document m_document;
    // The loader is given a raw pointer into these bytes, so they are a member and not a local of
    // init(). Members are destroyed in reverse order, so with this declaration order the bytes
    // outlive the loader.
    std::string m_bytes;
    GxbLoader m_loader;
};

// Adds to the GUI fixture what the audio tests need: files with sound in the test's folder, and
// the removal of the shared audio engine and recording device after each test.
class ComponentsTest : public guitest::GuiGLTest {
protected:
    // Also runs when an ASSERT has left a test early, before its own clean-up. After a complete
    // audio test both calls come a second time, so they have to accept that there is nothing left
    // to undo. The engine ends before its device goes, and the base fixture comes last.
    void TearDown() override {
        GXAudioEngine::end();
        platform::media::RecordingAudioDevice::uninstall();
        guitest::GuiGLTest::TearDown();
    }
    // The text is written with its full length, so wave() can pass sample bytes that contain
    // zeros.
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = (m_dir / name).string();
        writeGuiFile(path, text);
        return path;
    }
    // A second of a quiet tone as 16-bit mono WAVE.
    std::string wave(const std::string& name) {
        // 8000 samples per second on one channel; the 8000 samples below therefore last one
        // second.
        const auto format = platform::media::AudioFormat::pcm16(8000, 1);
        std::string samples(8000 * 2, '\0');
        // Only the high byte of each little-endian sample is set, giving ±8 × 256 = ±2048 out of
        // 32767. The sign changes every 40 bytes, which is 20 samples, so a full wave takes 40
        // samples: a square tone of 8000 / 40 = 200 Hz.
        for (size_t i = 0; i < samples.size(); i += 2) samples[i + 1] = static_cast<char>((i / 40) % 2 ? 8 : -8);
        // The header takes the length in bytes (16000), not the number of samples.
        return file(name, platform::media::WaveFile::header(format, static_cast<uint32_t>(samples.size())) + samples);
    }
};

// The factory is asked by class name only. A new component carries its class name as its own name
// until a description gives it another.
TEST_F(ComponentsTest, FactoryMakesNamedComponents) {
    struct Case {
        const char* name;
        // A reference, because type_info can't be copied; the objects behind typeid live until the
        // program ends.
        const std::type_info& type;
    };
    const Case cases[] = {{"GXComAttribute", typeid(GXComAttribute)},
                          {"GXComAudio", typeid(GXComAudio)},
                          {"GXComRender", typeid(GXComRender)},
                          {"GXComController", typeid(GXComController)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GXObject* made = ObjectFactory::sharedInstance()->instantiate(c.name);
        ASSERT_NE(made, nullptr);
        // typeid on the dereferenced pointer gives the exact dynamic type, so a class derived from
        // the expected one would fail here although a dynamic_cast would accept it.
        EXPECT_EQ(typeid(*made), c.type);
        EXPECT_STREQ(static_cast<GXComponent*>(dynamic_cast<GXComponent*>(made))->getName(), c.name);
    }
}

// Only a readable file with valid JSON and resource type 0 is accepted. The same good file with
// type 1 is refused, as are broken, empty and missing files, in both forms.
TEST_F(ComponentsTest, AttributeFile) {
    const std::string good = file("attributes.json", R"({"hp": 3})");
    const std::string bad = file("bad.json", "{nope");
    const std::string empty = file("empty.json", "");
    struct Case {
        std::string path;
        int type;
        bool ok;
    };
    const Case cases[] = {{good, 0, true},
                          {good, 1, false},
                          {bad, 0, false},
                          {empty, 0, false},
                          {(m_dir / "missing.json").string(), 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " type " + std::to_string(c.type));
        Description d("GXComAttribute", c.path, c.type);
        // Both forms are made before the first pass, and each pass gets a copy of its own whose
        // address goes to serialize().
        for (GXComponentDescription form : {d.json(), d.gxb()}) {
            GXComAttribute* attribute = GXComAttribute::create();
            EXPECT_EQ(attribute->serialize(&form), c.ok);
            if (c.ok) {
                // The name from the description has now replaced the default one, which is the
                // class name.
                EXPECT_STREQ(attribute->getName(), "comp");
                EXPECT_EQ(attribute->getDocument()["hp"].GetInt(), 3);
            }
        }
    }
    // A component that has read nothing already has its attribute dictionary, and it refuses both
    // a description without content and a null pointer.
    GXComAttribute* attribute = GXComAttribute::create();
    EXPECT_NE(attribute->getAttributes(), nullptr);
    GXComponentDescription none;
    EXPECT_FALSE(attribute->serialize(&none));
    EXPECT_FALSE(attribute->serialize(nullptr));
}

// The whole sequence runs twice. Without a sound device the descriptions are still accepted and
// the engine still keeps path, loop flag and loaded effect; only playing and opened sinks depend
// on the device.
TEST_F(ComponentsTest, AudioThroughTheRecordingDevice) {
    for (bool available : {true, false}) {
        SCOPED_TRACE(available ? "with a sound device" : "without a sound device");
        // The device has to be in place before the first serialize(), because reading the
        // background music already opens a sink on it.
        auto device = platform::media::RecordingAudioDevice::install(
            platform::media::RecordingAudioDevice::Pace::AsFastAsPossible, available);
        const std::string music = wave("music.wav");
        const std::string effect = wave("effect.wav");
        // With this class name serialize() itself starts the music, so no onEnter() is needed
        // before the checks. The last argument, 1, is the loop flag.
        Description background("GXBackgroundAudio", music, 0, "", 1);
        GXComponentDescription form = background.json();
        GXComAudio* audio = GXComAudio::create();
        ASSERT_TRUE(audio->serialize(&form));
        GXAudioEngine* engine = GXAudioEngine::sharedEngine();
        EXPECT_EQ(engine->backgroundMusicPath(), music);
        EXPECT_TRUE(audio->isLoop());
        EXPECT_TRUE(engine->isBackgroundMusicLooping());
        EXPECT_EQ(engine->isBackgroundMusicPlaying(), available);
        EXPECT_EQ(!device->openedSinks().empty(), available);

        // The other class name loads the effect for later and leaves the music alone. Loop is left
        // at 0 here, hence the isLoop() check below.
        Description sound("GXComAudio", effect, 0);
        GXComponentDescription effectForm = sound.gxb();
        GXComAudio* effectAudio = GXComAudio::create();
        ASSERT_TRUE(effectAudio->serialize(&effectForm));
        EXPECT_TRUE(engine->isEffectLoaded(effect));
        EXPECT_FALSE(effectAudio->isLoop());

        // Leaving stops the music and asks once for all effects to stop. The count is 1 in both
        // passes because the engine is ended after each one and starts counting afresh.
        audio->onExit();
        EXPECT_FALSE(engine->isBackgroundMusicPlaying());
        EXPECT_EQ(engine->stopAllEffectsRequests(), 1u);
        // Ended here and not just in TearDown(), so the second pass begins with a new engine on
        // the other kind of device. The engine goes first, while its device is still installed.
        GXAudioEngine::end();
        platform::media::RecordingAudioDevice::uninstall();
    }
}

// The two forms differ in strictness: an unknown class name or an empty path is refused as JSON
// but accepted as gxb. Resource type 1 is refused by both.
TEST_F(ComponentsTest, AudioDescriptionsThatLoadNothing) {
    struct Case {
        const char* className;
        std::string path;
        int type;
        bool json;
        bool gxb;
    };
    const Case cases[] = {
        {"GXUnknownAudio", "x.wav", 0, false, true},
        {"GXComAudio", "", 0, false, true},
        {"GXComAudio", "x.wav", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " '" + c.path + "'");
        Description d(c.className, c.path, c.type);
        GXComponentDescription json = d.json();
        GXComponentDescription gxb = d.gxb();
        EXPECT_EQ(GXComAudio::create()->serialize(&json), c.json);
        EXPECT_EQ(GXComAudio::create()->serialize(&gxb), c.gxb);
        // Checked after both forms have been read: even where serialize() returns true, no
        // background music has been set.
        EXPECT_TRUE(GXAudioEngine::sharedEngine()->backgroundMusicPath().empty());
    }
}

// Each case names a class, a path and a resource type. Type 0 reads the path as a file, type 1 as
// a frame of the sheet given by the plist. A refused description must also leave the component
// without a node.
TEST_F(ComponentsTest, RenderNodes) {
    solid("picture.png", 8, 8, guitest::kRed);
    writeSpriteSheet(m_dir, "a", {"frame.png"});
    // Armature file and sprite sheet share the stem "hero" and the folder. armJson() and
    // spriteFrameNames() both use their default options, so the sheet holds the frames the
    // armature asks for; change the options of both or of neither.
    const std::string armature = file("hero.ArmJson", armJson());
    writeSpriteSheet(m_dir, "hero", spriteFrameNames());
    const std::string armatureGxb = file("hero.gxb", studiofixtures::gxb(armJson()));
    GuiDocument gui;
    gui.root = widget("Panel", "root", 0, 0, 40, 40);
    const std::string guiFile = file("screen.json", gui.text());
    const std::string broken = file("broken.json", "{oops");
    solid("tiles.png", 8, 8, guitest::kGreen);
    // The map has a single layer, which is the one child the tiled map case expects.
    const std::string map = file("map.tmx", R"(<?xml version="1.0"?>
<map version="1.0" orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="t" tilewidth="8" tileheight="8"><image source="tiles.png" width="8" height="8"/></tileset>
 <layer name="ground" width="1" height="1"><data encoding="base64">AQAAAA==</data></layer>
</map>
)");
    const std::string particles = (m_dir / "fire.plist").string();
    writeParticlePlist(particles);

    struct Case {
        const char* what;
        const char* className;
        std::string path;
        int type;
        std::string plist;
        bool ok;
        // Also called for refused descriptions, where the node is null. The casts below turn null
        // into null, so the predicates then return false instead of crashing.
        std::function<bool(GXNode*)> node;
    };
    const auto none = [](GXNode* n) { return n == nullptr; };
    const Case cases[] = {
        {"sprite of a jpg", "GXSprite", (m_dir / "picture.jpg").string(), 0, "", false, none},
        {"sprite", "GXSprite", (m_dir / "picture.png").string(), 0, "", true,
         [](GXNode* n) { return dynamic_cast<GXSprite*>(n) != nullptr; }},
        {"sheet frame", "GXSprite", "frame.png", 1, (m_dir / "a.plist").string(), true,
         [](GXNode* n) { return dynamic_cast<GXSprite*>(n) != nullptr; }},
        {"frame of another class", "GXArmature", "frame.png", 1, (m_dir / "a.plist").string(), false, none},
        {"armature", "GXArmature", armature, 0, "", true,
         [](GXNode* n) {
             // The armature has to be playing straight after serialize(), before any frame,
             // because the description names an action.
             auto* a = dynamic_cast<GXArmature*>(n);
             return a != nullptr && a->armatureAnimation()->isPlaying();
         }},
        {"armature gxb", "GXArmature", armatureGxb, 0, "", true,
         [](GXNode* n) {
             auto* a = dynamic_cast<GXArmature*>(n);
             return a != nullptr && a->armatureAnimation()->isPlaying();
         }},
        {"broken armature", "GXArmature", broken, 0, "", false, none},
        {"tiled map", "GXTMXTiledMap", map, 0, "", true,
         [](GXNode* n) { return dynamic_cast<GXTMXTiledMap*>(n) != nullptr && n->getChildrenCount() == 1; }},
        {"particles", "GXParticleSystemQuad", particles, 0, "", true,
         [](GXNode* n) {
             // The position is checked too: the particle system has to sit at its parent's origin,
             // whatever place its own file gives it.
             return dynamic_cast<GXParticleSystemQuad*>(n) != nullptr && n->getPosition().equals(GXPointZero);
         }},
        {"gui", "GUIComponent", guiFile, 0, "", true,
         [](GXNode* n) {
             // The loaded panel becomes the only child of the group's root widget; it doesn't
             // replace that root.
             auto* group = dynamic_cast<ui::TouchGroup*>(n);
             return group != nullptr && group->getRootWidget()->getChildrenCount() == 1;
         }},
        {"unknown class", "GXLabel", guiFile, 0, "", false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The action "mov1" goes into every case, though only the armature cases check its effect.
        Description d(c.className, c.path, c.type, c.plist, 0, "mov1");
        // The gxb pass meets files that the JSON pass has already read, so each case also covers
        // loading the same content twice.
        for (GXComponentDescription form : {d.json(), d.gxb()}) {
            // A new capture for each form, so the message looked for below was logged by this very
            // serialize() and not by an earlier pass.
            platform::LogCapture log;
            GXComRender* render = GXComRender::create();
            EXPECT_EQ(render->serialize(&form), c.ok);
            EXPECT_TRUE(c.node(render->getNode()));
            // The case is found by its label, so this text and the one in the table must change
            // together; otherwise the log is no longer checked.
            if (std::string(c.what) == "broken armature") {
                EXPECT_TRUE(log.contains("read json file[" + broken + "] error!"));
            }
        }
    }
}

// serialize() only makes the node. The owner gets it as a child in onEnter() and loses it in
// onExit(), so the owner has to be set before entering.
TEST_F(ComponentsTest, RenderEntersAndLeavesItsOwner) {
    solid("picture.png", 8, 8, guitest::kRed);
    Description d("GXSprite", (m_dir / "picture.png").string(), 0);
    GXComponentDescription form = d.json();
    GXNode* owner = GXNode::create();
    GXComRender* render = GXComRender::create();
    ASSERT_TRUE(render->serialize(&form));
    render->setOwner(owner);
    render->onEnter();
    ASSERT_EQ(owner->getChildrenCount(), 1u);
    EXPECT_EQ(owner->getChildren()->objectAtIndex(0), render->getNode());
    render->onExit();
    EXPECT_EQ(owner->getChildrenCount(), 0u);

    // A file that made no node: nothing to add or remove.
    GXComRender* empty = GXComRender::create();
    Description jpg("GXSprite", (m_dir / "picture.jpg").string(), 0);
    GXComponentDescription jpgForm = jpg.json();
    EXPECT_FALSE(empty->serialize(&jpgForm));
    empty->setOwner(owner);
    empty->onEnter();
    empty->onExit();
    EXPECT_EQ(owner->getChildrenCount(), 0u);
}

TEST_F(ComponentsTest, ShortGxbDescriptions) {
    // Each cut ends the node list earlier; every read past it counts as absent.
    const Json full =
        Json::object()
            .set("marker", "")
            .set("classname", "GXComAudio")
            .set("name", "n")
            .set("attributeData", Json::object().set("path", "a.json"))
            .set("fileData", Json::object().set("path", "x.wav").set("plistFile", "").set("resourceType", 0));
    // The number of nodes kept from the front: 3, for example, leaves marker, class name and name,
    // so both file data nodes are absent. Loop and action are missing even at 5, and the audio
    // component accepts that.
    for (int keep = 0; keep <= 5; ++keep) {
        SCOPED_TRACE(keep);
        Json cut = Json::object();
        const char* keys[] = {"marker", "classname", "name", "attributeData", "fileData"};
        Json copy = full;
        for (int i = 0; i < keep && i < 5; ++i) cut.set(keys[i], copy.at(keys[i]));
        // With no key kept, an empty array takes position 0, so the root still has one child and
        // only the expected fields are absent.
        if (keep == 0) cut.set("only", Json::array());
        Description d(cut);
        GXComponentDescription form = d.gxb();
        EXPECT_FALSE(GXComAttribute::create()->serialize(&form));
        EXPECT_FALSE(GXComRender::create()->serialize(&form));
        // Only the whole audio description (whose file has no sound) is read as set up.
        EXPECT_EQ(GXComAudio::create()->serialize(&form), keep == 5);
    }
}

// Each switch is turned on twice to show that a repeated call registers no second handler.
// Priority and mode can be set in any state and must reach the handler that is registered.
TEST_F(ComponentsTest, ControllerInputSwitches) {
    GXTouchDispatcher* touch = GXDirector::sharedDirector()->getTouchDispatcher();
    ASSERT_NE(touch, nullptr);
    GXComController* controller = GXComController::create();
    controller->setTouchPriority(4);  // touch off: only stored
    EXPECT_EQ(touch->findHandler(controller), nullptr);
    controller->setTouchEnabled(true);
    controller->setTouchEnabled(true);
    EXPECT_EQ(touch->getStandardHandlers()->count(), 1u);
    EXPECT_EQ(touch->getTargetedHandlers()->count(), 0u);
    // Changing the mode while touch is on moves the controller from the standard to the targeted
    // list. The new handler takes the priority 4 that was stored while touch was off.
    controller->setTouchMode(1);
    ASSERT_EQ(touch->getTargetedHandlers()->count(), 1u);
    EXPECT_EQ(touch->getStandardHandlers()->count(), 0u);
    auto* targeted = dynamic_cast<GXTargetedTouchHandler*>(touch->findHandler(controller));
    ASSERT_NE(targeted, nullptr);
    EXPECT_TRUE(targeted->isSwallowsTouches());
    EXPECT_EQ(targeted->getPriority(), 4);
    // With touch on, a new priority goes straight to the registered handler.
    controller->setTouchPriority(9);
    EXPECT_EQ(touch->findHandler(controller)->getPriority(), 9);
    EXPECT_TRUE(controller->gxTouchBegan(nullptr, nullptr));
    controller->setTouchEnabled(false);
    EXPECT_EQ(touch->findHandler(controller), nullptr);

    GXKeypadDispatcher* keypad = GXDirector::sharedDirector()->getKeypadDispatcher();
    // Counted beforehand and compared as a difference, so handlers that others have registered
    // don't matter.
    const unsigned int handlers = keypad->handlers()->count();
    controller->setKeypadEnabled(true);
    controller->setKeypadEnabled(true);
    EXPECT_EQ(keypad->handlers()->count(), handlers + 1);
    controller->setKeypadEnabled(false);
    EXPECT_EQ(keypad->handlers()->count(), handlers);

    GXNode* owner = GXNode::create();
    controller->setOwner(owner);
    // Entering schedules updates for the owner node, not for the controller itself.
    controller->onEnter();
    EXPECT_TRUE(GXDirector::sharedDirector()->getScheduler()->isScheduledForUpdate(owner));
}

TEST_F(ComponentsTest, ReleasedControllerLeavesTheAccelerometer) {
    GXAccelerometerDispatcher* accelerometer = GXAccelerometerDispatcher::sharedAccelerometerDispatcher();
    // Made with new and without autorelease, so the test holds the only reference and release()
    // below destroys the controller at once. A reference kept by the dispatcher would prevent
    // that.
    auto* controller = new GXComController();
    controller->setAccelerometerEnabled(true);
    // Compared as the delegate base: with several base classes its address can differ from that of
    // the controller.
    EXPECT_EQ(accelerometer->getDelegate(), static_cast<GXAccelerometerDelegate*>(controller));
    controller->release();
    EXPECT_EQ(accelerometer->getDelegate(), nullptr);
    // Had the delegate not been cleared, this would call into a destroyed object.
    accelerometer->feedAcceleration(1, 2, 3, 4);  // reaches nobody
}

}  // namespace
