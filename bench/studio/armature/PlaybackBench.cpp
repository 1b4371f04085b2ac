// Armature playback on Mesa: 50 armatures of 30 bones on one sprite sheet, all playing a
// repeating movement, driven by the director one 1/60 s frame per iteration (update and draw),
// with the draw calls per frame; the same armatures updated alone; and the easing curves,
// every type per call.

#include "engine/GXDirector.h"
#include "engine/GXDrawCallCount.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/shaders/gxGLStateCache.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "platform/foundation/Clock.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/GXBone.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/display/GXSkin.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXEasingCurves.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace gx;
using namespace gx::extension;
namespace fs = std::filesystem;

namespace {

// Times one shared scene of animated armatures at three depths (whole frames, updates alone,
// updates plus quad writing), and the easing function by itself. Each crowd benchmark runs the
// same sequence: start GL, register the crowd's images and data, build the playing armatures,
// loop, then stop GL. That order matters, since the armatures are created by name from what was
// registered. The images are loaded again for every run, while the files and the armature data are
// made once per process.
constexpr int kArmatures = 50;
constexpr int kBones = 30;

// Records the draw calls counted when it is drawn; one is drawn first, one last.
class DrawCallProbe : public GXNode {
public:
    // Copies the running counter, so the difference between two probes is the number of calls made
    // between their turns.
    void draw() override { draws = drawCallCount; }
    unsigned int draws = 0;
};

// On false the benchmark is already marked as skipped, and the caller must return without looping.
// The last argument of setenv, 0, keeps a value already set in the environment.
bool startGL(benchmark::State& state) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    if (GXEGLSurface::create(320, 480, &error) == nullptr) {
        state.SkipWithError(("GL could not start: " + error).c_str());
        return false;
    }
    // Every benchmark makes its own surface, so state remembered from an earlier one must not
    // carry over.
    invalidateGLStateCache();
    GXDirector* director = GXDirector::sharedDirector();
    director->setOpenGLView(GXEGLView::sharedOpenGLView());
    director->setProjection(kGXDirectorProjection2D);
    return true;
}

// The director is purged while the surface still exists, and the surface is removed last, if there
// is one.
void stopGL() {
    GXDirector::sharedDirector()->purgeDirector();
    if (GXEGLSurface* surface = GXEGLSurface::current()) surface->removeFromSuperview();
}

// "crowd": 30 bones in chains of three, each with its own image of one sheet, and one
// repeating movement of 30 frames with three key frames per bone.
void defineCrowd() {
    // The sheet again every time: stopping GL empties the sprite-frame cache.
    const fs::path folder = fs::temp_directory_path() / "corvina-playback-bench";
    std::vector<std::string> frames;
    for (int i = 0; i < kBones; ++i) frames.push_back("crowd_" + std::to_string(i) + ".png");
    // Guards both the file writing and the registration further down, but not the sheet loading
    // between them, which has to run on every call.
    static bool written = false;
    if (!written) studiofixtures::writeSpriteSheet(folder, "crowd", frames);
    GXFrameCacheLoader::sharedInstance()->addSpriteSheet((folder / "crowd.plist").c_str(),
                                                         (folder / "crowd.png").c_str());
    if (written) return;
    written = true;

    GXArmatureData* armature = GXArmatureData::create();
    armature->name = "crowd";
    armature->dataVersion = 0.5f;
    GXMovementData* movement = GXMovementData::create();
    movement->name = "walk";
    movement->duration = 30;
    movement->durationTo = 0;
    movement->durationTween = 30;
    movement->loop = true;
    for (int i = 0; i < kBones; ++i) {
        GXBoneData* bone = GXBoneData::create();
        bone->name = "b" + std::to_string(i);
        // Bones 0, 3, 6 and so on are roots; b1 hangs on b0 and b2 on b1. A parent is thus added
        // before its child.
        if (i % 3 != 0) bone->parentName = "b" + std::to_string(i - 1);
        bone->x = static_cast<float>(i % 3) * 4.0f;
        GXSpriteDisplayData* display = GXSpriteDisplayData::create();
        display->displayName = frames[static_cast<size_t>(i)];
        bone->addDisplay(display);
        armature->addBone(bone);

        GXMovementBoneData* track = GXMovementBoneData::create();
        // The track carries its bone's name, which ties the two together.
        track->name = bone->name;
        for (int k = 0; k < 3; ++k) {
            GXFrameData* frame = GXFrameData::create();
            // Key frames fall at 0, 14 and 28 of the 30 frames, with x at 0, 3 and 6 and skew at
            // 0, 0.2 and 0.4.
            frame->frameIndex = k * 14;
            frame->x = static_cast<float>(k * 3);
            frame->skewX = frame->skewY = 0.2f * static_cast<float>(k);
            frame->tweenEasing = k == 1 ? 3 : 0;
            track->addFrame(frame);
        }
        movement->addMovementBone(track);
    }
    GXAnimationData* animation = GXAnimationData::create();
    animation->name = "crowd";
    animation->addMovement(movement);
    GXArmatureDataManager::sharedInstance()->putArmatureData("crowd", armature, "");
    GXArmatureDataManager::sharedInstance()->putAnimationData("crowd", animation, "");
}

// Returns plain pointers that the parent keeps alive, so they may be used only as long as the
// parent exists.
std::vector<GXArmature*> playingCrowd(GXNode* parent) {
    std::vector<GXArmature*> crowd;
    for (int i = 0; i < kArmatures; ++i) {
        GXArmature* armature = GXArmature::create("crowd");
        // Ten to a row: armature 37 has column 7 and row 3, so it stands at (230, 310). The last,
        // 49, is at (290, 400), still inside the 320 × 480 surface.
        armature->setPosition(static_cast<float>(20 + (i % 10) * 30), static_cast<float>(40 + (i / 10) * 90));
        // Playing comes before the update below, which moves the started movement on: armature 45
        // begins 15/60 = 0.25 s in.
        armature->armatureAnimation()->playByName("walk");
        // Spread over the movement so that the key-frame pairs differ.
        armature->update(static_cast<float>(i % 30) / 60.0f);
        parent->addChild(armature);
        crowd.push_back(armature);
    }
    return crowd;
}

void BM_CrowdUpdateAndDraw(benchmark::State& state) {
    if (!startGL(state)) return;
    {
        // Time moves only by the advance in the loop, so the animation step stays the same however
        // long a frame takes to draw.
        platform::ScopedManualClock clock;
        defineCrowd();
        GXScene* scene = GXScene::create();
        std::vector<GXArmature*> crowd = playingCrowd(scene);
        DrawCallProbe* probes[2];
        for (int i = 0; i < 2; ++i) {
            probes[i] = new DrawCallProbe();
            probes[i]->init();
            scene->addChild(probes[i], i == 0 ? -1000 : 1000);
            // Gives up the reference from new; the scene now owns the probe, and the pointer stays
            // good for reading the counts after the loop.
            probes[i]->release();
        }
        GXDirector* director = GXDirector::sharedDirector();
        director->runWithScene(scene);
        // One frame before timing starts, so that the work of entering the scene is not measured.
        director->mainLoop();
        for (auto _ : state) {
            clock->advance(std::chrono::nanoseconds(16666667));
            director->mainLoop();
        }
        // These are the counts of the last frame drawn, not an average.
        state.counters["draw_calls_per_frame"] = probes[1]->draws - probes[0]->draws;
        state.counters["bones"] = kArmatures * kBones;
        // The library multiplies by the iterations, divides by the time and inverts, giving time
        // per bone: a 3 ms frame over 1,500 bones shows as 2 µs.
        state.counters["per_bone"] = benchmark::Counter(
            kArmatures * kBones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    stopGL();
}
BENCHMARK(BM_CrowdUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_CrowdUpdateOnly(benchmark::State& state) {
    if (!startGL(state)) return;
    {
        defineCrowd();
        GXNode* holder = GXNode::create();
        // No scene holds this node, so the benchmark keeps its own reference until the release
        // after the loop.
        holder->retain();
        std::vector<GXArmature*> crowd = playingCrowd(holder);
        for (auto _ : state) {
            for (GXArmature* armature : crowd) armature->update(1.0f / 60.0f);
        }
        state.counters["per_bone"] = benchmark::Counter(
            kArmatures * kBones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        holder->release();
    }
    stopGL();
}
BENCHMARK(BM_CrowdUpdateOnly)->Unit(benchmark::kMicrosecond);

// Update and quad writing without GL: every skin writes its quad into its armature's atlas,
// as drawing does before the one draw call.
void BM_CrowdUpdateAndQuads(benchmark::State& state) {
    if (!startGL(state)) return;
    {
        defineCrowd();
        GXNode* holder = GXNode::create();
        holder->retain();
        std::vector<GXArmature*> crowd = playingCrowd(holder);
        // Indexed like crowd: skins[i] belongs to crowd[i]. Collected once, so that walking the
        // dictionaries is not timed.
        std::vector<std::vector<GXSkin*>> skins;
        for (GXArmature* armature : crowd) {
            skins.emplace_back();
            GXDICT_FOREACH(armature->boneDictionary(), element) {
                auto* bone = static_cast<GXBone*>(element->getObject());
                // The cast below is unchecked, so the display type has to be tested first.
                if (bone->displayNodeType() == kDisplaySprite) {
                    auto* skin = static_cast<GXSkin*>(bone->displayNode());
                    // Makes room for a quad per bone before the loop.
                    if (skin->getTextureAtlas() != nullptr && skin->getTextureAtlas()->getCapacity() < kBones) {
                        skin->getTextureAtlas()->resizeCapacity(kBones);
                    }
                    skins.back().push_back(skin);
                }
            }
        }
        for (auto _ : state) {
            for (size_t i = 0; i < crowd.size(); ++i) {
                crowd[i]->update(1.0f / 60.0f);
                for (GXSkin* skin : skins[i]) skin->updateTransform();
                // The skins of one armature share its atlas, so clearing through the first is
                // enough. Without it the quads would pile up from one iteration to the next.
                if (!skins[i].empty() && skins[i].front()->getTextureAtlas() != nullptr) {
                    skins[i].front()->getTextureAtlas()->removeAllQuads();
                }
            }
        }
        state.counters["per_bone"] = benchmark::Counter(
            kArmatures * kBones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        holder->release();
    }
    stopGL();
}
BENCHMARK(BM_CrowdUpdateAndQuads)->Unit(benchmark::kMicrosecond);

void BM_EasingTweenTo(benchmark::State& state) {
    const float params[] = {0.0f, 0.1f, 0.3f, 0.9f, 0.6f, 0.2f, 1.0f, 1.0f};
    std::vector<int> types;
    for (int type = -1; type <= 30; ++type) types.push_back(type);
    int calls = 0;
    for (auto _ : state) {
        for (int type : types) {
            // Ten steps from 0.05 to 0.95, so 32 types make 320 calls per iteration.
            for (float t = 0.05f; t < 1.0f; t += 0.1f) {
                benchmark::DoNotOptimize(GXEasingCurves::tweenTo(t, type, params, 8));
                ++calls;
            }
        }
    }
    // Here calls already sums over all iterations, hence the plain rate instead of the
    // iteration-invariant one.
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EasingTweenTo);

}  // namespace
BENCHMARK_MAIN();
