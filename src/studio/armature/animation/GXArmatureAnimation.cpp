#include "studio/armature/animation/GXArmatureAnimation.h"

namespace gx::extension {

GXArmatureAnimation::~GXArmatureAnimation() {
    if (m_animationData != nullptr) m_animationData->release();
}

GXArmatureAnimation* GXArmatureAnimation::create(GXArmature* armature) {
    auto* animation = new GXArmatureAnimation();
    if (!animation->init(armature)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool GXArmatureAnimation::init(GXArmature* armature) {
    m_armature = armature;
    return true;
}

void GXArmatureAnimation::setAnimationData(GXAnimationData* data) {
    if (data == m_animationData) return;
    if (data != nullptr) data->retain();
    if (m_animationData != nullptr) m_animationData->release();
    m_animationData = data;
}

void GXArmatureAnimation::update(float) {}

}  // namespace gx::extension
