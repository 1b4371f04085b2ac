/*
 * Ties the app's life cycle and the overlay host to the engine's director. startEngine hands the
 * director its scene; the play and playing calls look the layer up there afresh each time, so no
 * pointer to it is kept here.
 */
#include "worldprops/BKAppDelegate.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXAudioEngine.h"
#include "engine/platform/GXDirectorCaller.h"
#include "platform/ui/views/View.h"
#include "worldprops/BKWorldPropsManage.h"
#include "worldprops/WorldPropsScene.h"

namespace {

WorldPropsScene* runningLayer() {
    gx::GXScene* scene = gx::GXDirector::sharedDirector()->getRunningScene();
    if (scene == nullptr) return nullptr;
    // Null both when no child has the tag and when the tagged child is of another class.
    return dynamic_cast<WorldPropsScene*>(scene->getChildByTag(kWorldPropsLayerTag));
}

}  // namespace

BKAppDelegate::~BKAppDelegate() {
    gx::GXAudioEngine::sharedEngine();
    gx::GXAudioEngine::end();
}

// prepareWorldProps has this run on its worker thread, after the director's GL view is set.
bool BKAppDelegate::startEngine() {
    gx::GXDirector::sharedDirector()->runWithScene(WorldPropsScene::createScene());
    return true;
}

void BKAppDelegate::pauseEngine() {
    gx::GXDirector::sharedDirector()->stopAnimation();
    gx::GXDirectorCaller::sharedDirectorCaller()->stopMainLoop();
    // Touches held when the app leaves would keep their engine slots for good.
    BKWorldPropsManage::cancelEngineTouches();
    gx::GXAudioEngine::sharedEngine()->pauseBackgroundMusic();
}

void BKAppDelegate::resumeEngine() {
    gx::GXDirector::sharedDirector()->startAnimation();
    // Frames only for an overlay on screen; a hidden one waits for its next play.
    auto overlay = BKWorldPropsManage::overlayView();
    if (overlay != nullptr && !overlay->isHidden()) gx::GXDirectorCaller::sharedDirectorCaller()->startMainLoop();
    // Outside the overlay test, so music resumes even while the frame loop stays stopped.
    gx::GXAudioEngine::sharedEngine()->resumeBackgroundMusic();
}

void BKAppDelegate::playWorldPropsAnimation(int type) {
    // Doesn't check for a prop still playing; the host's delayed play does that first.
    if (WorldPropsScene* layer = runningLayer()) layer->playWorldProps(type);
}

bool BKAppDelegate::isWorldPropsAnimationPlaying() {
    WorldPropsScene* layer = runningLayer();
    return layer != nullptr && layer->isPlaying() != 0;
}
