#pragma once
// The playback controller of an armature: which movement plays and how far it has got. Here
// it is the object the armature owns and hands its animation data to; playback itself comes
// with the tweens. Main thread only.

#include "engine/GXObject.h"
#include "studio/armature/datas/GXDatas.h"

namespace gx::extension {

class GXArmature;

class GXArmatureAnimation : public GXObject {
public:
    GXArmatureAnimation() = default;
    ~GXArmatureAnimation() override;

    // Autoreleased; null when init fails.
    static GXArmatureAnimation* create(GXArmature* armature);

    virtual bool init(GXArmature* armature);
    // Retains the data and releases the previous one.
    virtual void setAnimationData(GXAnimationData* data);
    virtual GXAnimationData* getAnimationData() const { return m_animationData; }
    GXArmature* armature() const { return m_armature; }

    // Advances playback by dt seconds; nothing plays yet.
    void update(float dt) override;

private:
    // Not owned: the armature owns this controller.
    GXArmature* m_armature = nullptr;
    GXAnimationData* m_animationData = nullptr;
};

}  // namespace gx::extension
