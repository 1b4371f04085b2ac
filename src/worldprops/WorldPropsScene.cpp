/*
 * Plays one prop at a time on a layer inside the engine's scene. A play wakes the director and the
 * frame loop, loads the export, starts the armature's first movement and adds it to the layer; a
 * completed movement and a failed start both end in endPlay, which puts the loop back to sleep.
 * The playing flag turns away a second play, while the file-level armature pointer outlives the
 * play, so that the next one can remove what the last left in the layer. Preloading borrows the
 * same running layer, but not during a play.
 */
#include "worldprops/WorldPropsScene.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXDirectorCaller.h"
#include "platform/foundation/Log.h"
#include "platform/ui/views/View.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "worldprops/BKWorldPropsManage.h"

#include <vector>

using gx::extension::GXArmature;
using gx::extension::GXArmatureAnimation;
using gx::extension::GXArmatureDataManager;

namespace {

// The armature of the current or last play. No reference of its own: the layer's child list
// keeps it alive; the layer clears it when it goes.
GXArmature* s_armature = nullptr;

// The first three names go to addArmatureFiles in this order; the last is the one
// GXArmature::create looks up, and the reason logged when the play fails.
struct Prop {
    const char* image;
    const char* sheet;
    const char* config;
    const char* armature;
};

constexpr Prop kSpacecraftProp{"Spacecraft0.png", "Spacecraft0.plist", "Spacecraft.ArmJson", "Spacecraft"};
constexpr Prop kMissileProp{"导弹20.png", "导弹20.plist", "导弹2.ArmJson", "导弹2"};

}  // namespace

WorldPropsScene::~WorldPropsScene() {
    // The parent check matters when another layer has played since: its armature is not this
    // layer's child, and the pointer must stay.
    if (s_armature != nullptr && s_armature->getParent() == this) s_armature = nullptr;
}

gx::GXScene* WorldPropsScene::createScene() {
    gx::GXScene* scene = gx::GXScene::create();
    WorldPropsScene* layer = WorldPropsScene::create();
    // Without a layer the caller still gets an empty scene; without a scene it gets null.
    if (scene == nullptr || layer == nullptr) return scene;
    scene->addChild(layer, layer->getZOrder(), layer->getTag());
    return scene;
}

WorldPropsScene* WorldPropsScene::create() {
    return gx::gxCreateWith(new WorldPropsScene(), [](WorldPropsScene* layer) { return layer->init(); });
}

bool WorldPropsScene::init() {
    if (!gx::GXLayer::init()) return false;
    setTag(kWorldPropsLayerTag);
    m_playing = 0;
    return true;
}

GXArmature* WorldPropsScene::currentArmature() { return s_armature; }

void WorldPropsScene::loadProps() {
    gx::GXScene* scene = gx::GXDirector::sharedDirector()->getRunningScene();
    auto* layer =
        scene != nullptr ? dynamic_cast<WorldPropsScene*>(scene->getChildByTag(kWorldPropsLayerTag)) : nullptr;
    // During a play the layer is dropped here, so the loop below still loads both exports but
    // creates no armature, and no extra frame is stepped into the play.
    if (layer != nullptr && layer->m_playing != 0) layer = nullptr;
    std::vector<GXArmature*> drawn;
    for (const Prop& prop : {kSpacecraftProp, kMissileProp}) {
        GXArmatureDataManager::sharedInstance()->addArmatureFiles(prop.image, prop.sheet, prop.config);
        GXArmature* armature = layer != nullptr ? GXArmature::create(prop.armature) : nullptr;
        if (armature == nullptr) continue;
        armature->armatureAnimation()->playWithIndex(0);
        layer->addChild(armature);
        drawn.push_back(armature);
    }
    // Also the way out when no layer was found: the frames below are stepped just for armatures
    // that were added.
    if (drawn.empty()) return;
    // Drawn once, so that GL has their pictures and programs before the first play.
    for (int frame = 0; frame < 2; ++frame) gx::GXDirectorCaller::sharedDirectorCaller()->step();
    // The vector holds bare pointers, kept valid by the layer's child list until this removal.
    for (GXArmature* armature : drawn) layer->removeChild(armature, true);
}

void WorldPropsScene::playWorldProps(int type) {
    if (m_playing == 1) return;
    // Set before anything can fail, since giveUp runs endPlay, which clears it again. After a
    // failed start isPlaying() is therefore already 0 when this method returns.
    m_playing = 1;

    gx::GXDirector* director = gx::GXDirector::sharedDirector();
    const gx::GXSize visible = director->getVisibleSize();
    if (director->isPaused()) director->resume();
    // The frame loop stands still while the overlay is hidden.
    gx::GXDirectorCaller* caller = gx::GXDirectorCaller::sharedDirectorCaller();
    if (!caller->isRunning()) caller->startMainLoop();

    // Done before the type is checked, so even a refused type leaves the layer without the old
    // armature and currentArmature() null.
    if (s_armature != nullptr) {
        removeChild(s_armature, true);
        s_armature = nullptr;
    }

    if (type != kSpacecraft && type != kMissile) {
        giveUp("no such prop");
        return;
    }
    const Prop& prop = type == kMissile ? kMissileProp : kSpacecraftProp;
    GXArmatureDataManager::sharedInstance()->addArmatureFiles(prop.image, prop.sheet, prop.config);
    GXArmature* armature = GXArmature::create(prop.armature);
    if (armature == nullptr) {
        giveUp(prop.armature);
        return;
    }
    GXArmatureAnimation* animation = armature->armatureAnimation();
    // Played once whatever the export says: a looping movement would never complete, and the
    // overlay would stay up for good.
    if (type == kMissile) {
        animation->playWithIndex(0, -1, -1, 0, gx::extension::kTweenEasingMax);
    } else {
        animation->playAtIndex(0, -1, -1, 0, gx::extension::kTweenEasingMax);
    }
    // Asked before the armature joins the layer or the pointer: giving up here leaves neither to
    // undo.
    if (!animation->isPlaying()) {
        giveUp(prop.armature);
        return;
    }
    if (type == kMissile) {
        armature->setScale(0.8f);
    } else {
        // The scale grows with the armature's own width: 640 on a visible width of 320 gives 640 /
        // 640 = 1, and 320 gives 0.5.
        armature->setScale(armature->getContentSize().width / (2.0f * visible.width));
        armature->setAnchorPoint(gx::GXPoint(0, 0));
    }
    s_armature = armature;
    animation->setMovementEventCallback(this, movementEvent_selector(WorldPropsScene::onMovementEvent));
    addChild(armature, 2, armature->getTag());
}

void WorldPropsScene::onMovementEvent(GXArmature*, int movementType, const char*) {
    if (movementType != gx::extension::kMovementEventComplete) return;
    endPlay();
}

void WorldPropsScene::giveUp(const char* reason) {
    platform::logf("WorldPropsScene: the prop cannot play ({}); the overlay hides", reason);
    endPlay();
}

void WorldPropsScene::endPlay() {
    // The overlay may be absent; the rest must run all the same, or the flag would block later
    // plays.
    if (auto overlay = BKWorldPropsManage::overlayView()) overlay->setHidden(true);
    BKWorldPropsManage::cancelEngineTouches();
    gx::GXDirector::sharedDirector()->pause();
    // Nothing to draw until the next play: no frame, no wake-up.
    gx::GXDirectorCaller::sharedDirectorCaller()->stopMainLoop();
    // Cleared last: a play asked for from within the steps above is still ignored.
    m_playing = 0;
}
