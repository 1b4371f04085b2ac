#pragma once
// Shared by the armature runtime tests: a fresh director and 320×480 Mesa surface per test
// with a 2D projection (scene coordinates are pixels); armatures written by the fixture writer
// or assembled record by record, with their sprite sheets in the test's folder; and counters
// of the GL calls (GLCallCounter.cpp stands in for those entry points).

#include "engine/GXDrawCallCount.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/scene/SceneTestSupport.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/GXBone.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderHelper.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace armaturetest {

struct GLCalls {
    int useProgram = 0;
    int blendFunc = 0;
    int bindTexture = 0;
};
extern GLCalls g_gl;

// Records the draw calls and GL calls made before it in a frame (drawn first or last by z).
class Probe : public gx::GXNode {
public:
    static Probe* create() {
        auto* probe = new Probe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void draw() override {
        draws = gx::drawCallCount;
        gl = g_gl;
    }
    unsigned int draws = 0;
    GLCalls gl;
};

// One bone of an assembled armature.
struct BoneSpec {
    std::string name;
    std::string parent;
    // Turns in radians, anticlockwise.
    float x = 0, y = 0, skew = 0;
    int z = 0;
    // Sprite display names; empty for none.
    std::vector<std::string> sprites;
    // The pose of frame 0 of the one movement "m".
    float frameX = 0, frameY = 0, frameSkew = 0;
    int displayIndex = 0;
};

class ArmatureGLTest : public scenetest::DirectorGLTest {
protected:
    void SetUp() override {
        scenetest::DirectorGLTest::SetUp();
        if (HasFatalFailure()) return;
        m_director->setProjection(gx::kGXDirectorProjection2D);
        m_dir = std::filesystem::path(std::getenv("CORVINA_HOME")) / "armature" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_dir);
    }

    static gx::extension::GXArmatureDataManager* manager() {
        return gx::extension::GXArmatureDataManager::sharedInstance();
    }

    // The sheet "<stem>.plist/png" in the test's folder, its frames in the sprite-frame cache.
    void sheet(const std::string& stem, const std::vector<std::string>& frames) {
        studiofixtures::writeSpriteSheet(m_dir, stem, frames);
        gx::extension::GXFrameCacheLoader::sharedInstance()->addSpriteSheet((m_dir / (stem + ".plist")).c_str(),
                                                                            (m_dir / (stem + ".png")).c_str());
    }

    // A fixture document registered (with its sheet) under options.name.
    void load(const studiofixtures::ArmJsonOptions& options) {
        sheet(options.name, studiofixtures::spriteFrameNames(options));
        gx::extension::ArmatureLoadContext context;
        context.filePath = (m_dir / (options.name + ".json")).string();
        gx::extension::GXDataReaderHelper::sharedInstance()->loadJsonText(studiofixtures::armJson(options), context);
    }

    // Armature and animation data named `name`, one movement "m" with one frame per bone.
    void assemble(const std::string& name, float version, const std::vector<BoneSpec>& bones) {
        using namespace gx::extension;
        GXArmatureData* armature = GXArmatureData::create();
        armature->name = name;
        armature->dataVersion = version;
        GXAnimationData* animation = GXAnimationData::create();
        animation->name = name;
        GXMovementData* movement = GXMovementData::create();
        movement->name = "m";
        for (const BoneSpec& spec : bones) {
            GXBoneData* bone = GXBoneData::create();
            bone->name = spec.name;
            bone->parentName = spec.parent;
            bone->x = spec.x;
            bone->y = spec.y;
            bone->skewX = -spec.skew;  // a turn: skew x = −skew y
            bone->skewY = spec.skew;
            bone->zOrder = spec.z;
            for (const std::string& sprite : spec.sprites) {
                GXSpriteDisplayData* display = GXSpriteDisplayData::create();
                display->displayName = sprite;
                bone->addDisplay(display);
            }
            armature->addBone(bone);

            GXMovementBoneData* track = GXMovementBoneData::create();
            track->name = spec.name;
            GXFrameData* frame = GXFrameData::create();
            frame->x = spec.frameX;
            frame->y = spec.frameY;
            frame->skewX = -spec.frameSkew;
            frame->skewY = spec.frameSkew;
            frame->displayIndex = spec.displayIndex;
            track->addFrame(frame);
            movement->addMovementBone(track);
        }
        animation->addMovement(movement);
        manager()->putArmatureData(name.c_str(), armature, "");
        manager()->putAnimationData(name.c_str(), animation, "");
    }

    // One frame of a new scene holding the node between two probes.
    void frame(gx::GXNode* node) {
        gx::GXScene* scene = gx::GXScene::create();
        m_before = Probe::create();
        m_after = Probe::create();
        scene->addChild(m_before, -1000);
        scene->addChild(node, 0);
        scene->addChild(m_after, 1000);
        m_director->runWithScene(scene);
        m_director->mainLoop();
    }
    // Another frame of the running scene.
    void nextFrame() { m_director->mainLoop(); }
    unsigned int draws() const { return m_after->draws - m_before->draws; }
    std::vector<unsigned char> rgb(int x, int y) {
        std::vector<unsigned char> p = pixel(x, y);
        p.resize(3);
        return p;
    }

    std::filesystem::path m_dir;
    Probe* m_before = nullptr;
    Probe* m_after = nullptr;
};

}  // namespace armaturetest
