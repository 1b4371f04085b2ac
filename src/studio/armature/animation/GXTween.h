#pragma once
// The per-bone player of a movement's keyframe track: it writes the bone's animated pose (the
// bone's tween data). Here it is the object the bone owns, tied to its bone and to the
// armature's controller; playback itself comes later. Main thread only.

#include "engine/GXObject.h"

namespace gx::extension {

class GXArmatureAnimation;
class GXBone;

class GXTween : public GXObject {
public:
    GXTween() = default;
    ~GXTween() override = default;

    // Autoreleased; null when init fails.
    static GXTween* create(GXBone* bone);

    virtual bool init(GXBone* bone);
    GXBone* bone() const { return m_bone; }
    // The armature's controller; not owned.
    virtual void setAnimation(GXArmatureAnimation* animation) { m_animation = animation; }
    virtual GXArmatureAnimation* getAnimation() const { return m_animation; }

    // Advances the track by dt seconds; nothing plays yet.
    void update(float dt) override;

private:
    GXBone* m_bone = nullptr;
    GXArmatureAnimation* m_animation = nullptr;
};

}  // namespace gx::extension
