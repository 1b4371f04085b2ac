#include "studio/armature/animation/GXTween.h"

namespace gx::extension {

GXTween* GXTween::create(GXBone* bone) {
    auto* tween = new GXTween();
    if (!tween->init(bone)) {
        delete tween;
        return nullptr;
    }
    tween->autorelease();
    return tween;
}

bool GXTween::init(GXBone* bone) {
    m_bone = bone;
    return true;
}

void GXTween::update(float) {}

}  // namespace gx::extension
