#pragma once
// Time bookkeeping shared by an armature's playback controller and its bones' tweens: a
// movement is measured in frames of 1/60 s; the process walks through one segment at a time
// (the transition into the movement, then the movement's body) and keeps how far it has got
// as a "current percent" of the segment, 1 or more at its end. What happens at the end of a
// segment depends on the loop mode and is decided by onProgress. Main thread only.

#include "engine/GXObject.h"

namespace gx::extension {

// The easing value that means "the movement's own easing" in a play, and "leave the pose
// alone" in a key frame.
constexpr int kTweenEasingMax = 10000;

enum GXAnimationLoopMode : int {
    // The movement has no duration: the first end of a segment completes it.
    kLoopModeSingleFrame = -4,
    // The transition into a movement played once.
    kLoopModeOnceIntro = -3,
    // The transition into a repeating movement.
    kLoopModeRepeatIntro = -2,
    // The body of a repeating movement. Any value other than those listed behaves like it.
    kLoopModeRepeat = 0,
    // The value of a fresh process.
    kLoopModeFresh = 1,
    // The body of a movement played once.
    kLoopModeOnce = 2,
};

enum GXMovementEventType : int {
    kMovementEventStart = 0,
    kMovementEventComplete = 1,
    kMovementEventLoopComplete = 2,
};

class GXProcessBase : public GXObject {
public:
    GXProcessBase() = default;
    ~GXProcessBase() override = default;

    // Advances the process by dt seconds and lets onProgress handle a segment's end. Nothing
    // happens while complete or paused, for a raw duration below 1, or for a step longer than
    // one second (such a frame is skipped entirely).
    void update(float dt) override;

    // Starts the first segment, `transitionFrames` long. The other two values are kept by the
    // callers as their movement needs.
    virtual void startProcess(int transitionFrames, int tweenDuration, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // The frame reached, from the current percent.
    virtual int currentFrameIndex();
    // An intro's loop mode becomes its body's; the body segment starts.
    virtual void jumpToFrame(int frameIndex);
    // Runs after every advance; nothing in the base.
    virtual void onProgress() {}

    virtual float processScale() const { return m_processScale; }
    virtual void setProcessScale(float scale) { m_processScale = scale; }
    virtual bool isPaused() const { return m_paused; }
    virtual void setPaused(bool paused) { m_paused = paused; }
    virtual bool isComplete() const { return m_complete; }
    virtual void setComplete(bool complete) { m_complete = complete; }
    virtual bool isPlaying() const { return m_playing; }
    virtual void setPlaying(bool playing) { m_playing = playing; }
    virtual float currentPercent() const { return m_currentPercent; }
    virtual void setCurrentPercent(float percent) { m_currentPercent = percent; }
    virtual int rawDuration() const { return m_rawDuration; }
    virtual void setRawDuration(int duration) { m_rawDuration = duration; }
    virtual int loopMode() const { return m_loopMode; }
    virtual void setLoopMode(int mode) { m_loopMode = mode; }
    virtual int tweenEasing() const { return m_tweenEasing; }
    virtual void setTweenEasing(int easing) { m_tweenEasing = easing; }

    float currentFrame() const { return m_currentFrame; }
    int nextFrameIndex() const { return m_nextFrameIndex; }
    int tweenDuration() const { return m_tweenDuration; }

protected:
    float m_processScale = 1.0f;
    bool m_paused = true;
    bool m_complete = true;
    bool m_playing = false;
    float m_currentPercent = 0.0f;
    int m_rawDuration = 0;
    int m_loopMode = kLoopModeFresh;
    int m_tweenEasing = 0;
    int m_tweenDuration = 0;
    // Position inside the current segment, in frames.
    float m_currentFrame = 0.0f;
    int m_currentFrameIndex = 0;
    // Length of the current segment in frames.
    int m_nextFrameIndex = 0;
    float m_frameInterval = 1.0f / 60.0f;
};

}  // namespace gx::extension
