#include "worldprops/BKAppDelegate.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXAudioEngine.h"
#include "worldprops/BKWorldPropsManage.h"
#include "worldprops/WorldPropsScene.h"

namespace {

WorldPropsScene* runningLayer() {
    gx::GXScene* scene = gx::GXDirector::sharedDirector()->getRunningScene();
    if (scene == nullptr) return nullptr;
    return dynamic_cast<WorldPropsScene*>(scene->getChildByTag(kWorldPropsLayerTag));
}

}  // namespace

BKAppDelegate::~BKAppDelegate() {
    gx::GXAudioEngine::sharedEngine();
    gx::GXAudioEngine::end();
}

bool BKAppDelegate::startEngine() {
    gx::GXDirector::sharedDirector()->runWithScene(WorldPropsScene::createScene());
    return true;
}

void BKAppDelegate::pauseEngine() {
    gx::GXDirector::sharedDirector()->stopAnimation();
    // Touches held when the app leaves would keep their engine slots for good.
    BKWorldPropsManage::cancelEngineTouches();
    gx::GXAudioEngine::sharedEngine()->pauseBackgroundMusic();
}

void BKAppDelegate::resumeEngine() {
    gx::GXDirector::sharedDirector()->startAnimation();
    gx::GXAudioEngine::sharedEngine()->resumeBackgroundMusic();
}

void BKAppDelegate::playWorldPropsAnimation(int type) {
    if (WorldPropsScene* layer = runningLayer()) layer->playWorldProps(type);
}

bool BKAppDelegate::isWorldPropsAnimationPlaying() {
    WorldPropsScene* layer = runningLayer();
    return layer != nullptr && layer->isPlaying() != 0;
}
