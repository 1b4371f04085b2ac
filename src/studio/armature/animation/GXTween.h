#pragma once
// The per-bone player of a movement's key-frame track. It walks through the bone's key frames,
// finds the pair around the current time, eases the local progress with the pair's curve and
// writes the interpolated pose into the bone's tween data; entering a key frame also switches
// the bone's display, z order and blend function and can start a nested armature's movement.
// The transition into a movement is always eased sine-out from the bone's current pose.
// Main thread only.

#include "studio/armature/animation/GXProcessBase.h"
#include "studio/armature/datas/GXDatas.h"

namespace gx::extension {

class GXArmatureAnimation;
class GXBone;

class GXTween : public GXProcessBase {
public:
    GXTween() = default;
    ~GXTween() override;

    // Autoreleased; null when init fails.
    static GXTween* create(GXBone* bone);

    void onProgress() override;

    virtual bool initForBone(GXBone* bone);
    // Starts the bone's track (its key frames in order of frame index, at least one).
    virtual void playBoneMovement(GXMovementBoneData* boneData, int transitionFrames, int tweenDuration, int loop,
                                  int tweenEasing);
    // Jumps to the frame; the next update shows it.
    virtual bool playFromFrame(int frameIndex);
    virtual void pauseAtFrame(int frameIndex);
    // The eased local percent of the key-frame pair at the movement percent `percent`; moving
    // to another pair queues a frame event for every key frame passed.
    virtual float advanceKeyFrames(float percent);
    // The segment from `from` to `to`; with `limit` skew differences take the short way.
    virtual void setSegment(GXFrameData* from, GXFrameData* to, bool limit);
    // Writes from + percent × between into `node` (the tween data when null).
    virtual GXFrameData* applyPose(float percent, GXFrameData* node);
    virtual void applyColor(float percent, GXFrameData* node);
    virtual void enterKeyFrame(GXFrameData* keyFrame);
    virtual GXMovementBoneData* movementBoneData() const { return m_movementBoneData; }
    // Not retained.
    virtual void setMovementBoneData(GXMovementBoneData* data) { m_movementBoneData = data; }

    GXBone* bone() const { return m_bone; }
    // The armature's controller, for frame events; not owned.
    virtual void setAnimation(GXArmatureAnimation* animation) { m_animation = animation; }
    virtual GXArmatureAnimation* getAnimation() const { return m_animation; }
    int frameTweenEasing() const { return m_frameTweenEasing; }
    bool passedLastFrame() const { return m_passLastFrame; }

private:
    // A pass through the track has ended: the loop mode decides what comes next; returns the
    // percent to pose at.
    float endPass(float p);
    // From the intro into a single play of the body; true when nothing is left to play.
    bool leaveOnceIntro(float& p);
    // From the intro into the repeating body, entered at its delay.
    void leaveRepeatIntro();
    bool enterSegmentAt(float playedTime);
    void findPair(float playedTime, int length, GXFrameData** fromOut, GXFrameData** toOut);
    GXMovementBoneData* m_movementBoneData = nullptr;
    // The bone's animated pose, owned by the bone.
    GXFrameData* m_tweenData = nullptr;
    // Owned: the key frame the current segment starts at, and the difference to its end.
    GXFrameData* m_from = nullptr;
    GXFrameData* m_between = nullptr;
    GXBone* m_bone = nullptr;
    int m_frameTweenEasing = 0;
    int m_betweenDuration = 0;
    int m_totalDuration = 0;
    int m_fromIndex = 0;
    int m_toIndex = 0;
    GXArmatureAnimation* m_animation = nullptr;
    bool m_passLastFrame = false;
};

}  // namespace gx::extension
