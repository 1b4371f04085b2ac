/*
 * Builds a scene node that takes the director's window size when initialised; init fails, leaving
 * the size unset, if there is no director.
 */
#include "engine/layers_scenes/GXScene.h"

#include "engine/GXDirector.h"

namespace gx {

GXScene::GXScene() {
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(GXPoint(0.5f, 0.5f));
}

GXScene* GXScene::create() {
    return gxCreateWith(new GXScene(), [](GXScene* s) { return s->init(); });
}

bool GXScene::init() {
    GXDirector* director = GXDirector::sharedDirector();
    if (director == nullptr) return false;
    setContentSize(director->getWinSize());
    return true;
}

}  // namespace gx
