#pragma once
// The playback controller of an armature. It picks a movement of the armature's animation
// data, starts the tween of every bone that has a track in it, advances time every frame and
// reports movement events (start, complete, loop complete) and key-frame events to listeners.
// Events are queued while the tweens run and delivered after the tween pass, oldest first;
// events queued during delivery are delivered in the same pass. Main thread only.

#include "engine/GXArray.h"
#include "engine/GXObject.h"
#include "studio/armature/animation/GXProcessBase.h"
#include "studio/armature/datas/GXDatas.h"

#include <deque>
#include <string>
#include <vector>

namespace gx::extension {

class GXArmature;
class GXBone;

// callback(armature, movement type (GXMovementEventType), movement id); a member function of
// the target's class, virtual ones included.
using SEL_MovementEventCallFunc = void (GXObject::*)(GXArmature*, int, const char*);
// callback(bone, event name, frame index of the key frame carrying it, current frame index).
using SEL_FrameEventCallFunc = void (GXObject::*)(GXBone*, const char*, int, int);

#define movementEvent_selector(_SELECTOR) static_cast<::gx::extension::SEL_MovementEventCallFunc>(&_SELECTOR)
#define frameEvent_selector(_SELECTOR) static_cast<::gx::extension::SEL_FrameEventCallFunc>(&_SELECTOR)

class GXArmatureAnimation : public GXProcessBase {
public:
    GXArmatureAnimation() = default;
    ~GXArmatureAnimation() override;

    // Autoreleased; null when init fails.
    static GXArmatureAnimation* create(GXArmature* armature);

    // The process step, every tween of the movement, then the queued events.
    void update(float dt) override;
    // Each applies to every tween of the movement first, then to the controller.
    void pause() override;
    void resume() override;
    // Also empties the tween list.
    void stop() override;
    void onProgress() override;

    virtual bool init(GXArmature* armature);
    virtual void setSpeedScaleAlias(float speed) { setSpeedScale(speed); }
    virtual float getSpeedScaleAlias() const { return getSpeedScale(); }
    // The process scale becomes speed × the movement's scale, for the controller, every bone's
    // tween and the controllers of nested armatures.
    virtual void setSpeedScale(float speed);
    virtual float getSpeedScale() const { return m_speedScale; }
    virtual void setIntervalNoop(int) {}

    // −1 (transition frames, tween duration), a loop below 0 and easing kTweenEasingMax stand
    // for the movement's own values. A name the animation data lacks is refused with a log
    // line and changes nothing.
    virtual void playByName(const char* name, int transitionFrames = -1, int tweenDuration = -1, int loop = -1,
                            int tweenEasing = kTweenEasingMax);
    virtual void playAtIndex(int index, int transitionFrames = -1, int tweenDuration = -1, int loop = -1,
                             int tweenEasing = kTweenEasingMax);
    // An index outside the movement list is refused with a log line and changes nothing.
    virtual void playWithIndex(int index, int transitionFrames = -1, int tweenDuration = -1, int loop = -1,
                               int tweenEasing = kTweenEasingMax);
    // Plays the movements one after the other, each once; with `loop` the sequence repeats.
    virtual void playSequenceByNames(const std::vector<std::string>& names, int transitionFrames = -1,
                                     bool loop = true);
    // A sequence holding an index outside the movement list is refused as a whole.
    virtual void playSequenceByIndexes(const std::vector<int>& indexes, int transitionFrames = -1, bool loop = true);
    // GXString entries; null plays an empty sequence.
    virtual void playSequenceByNameArray(GXArray* names, int transitionFrames = -1, bool loop = true);
    // GXInteger entries; null plays an empty sequence.
    virtual void playSequenceByIndexArray(GXArray* indexes, int transitionFrames = -1, bool loop = true);
    // Jumps to the frame (within [0, duration) of the movement, else nothing) and shows it,
    // without frame events.
    virtual void playFromFrame(int frameIndex);
    virtual void pauseAtFrame(int frameIndex);
    virtual GXObject* getUserObject() const { return m_userObject; }
    // Retains the object, releases the previous one.
    virtual void setUserObject(GXObject* object);
    virtual GXAnimationData* getAnimationData() const { return m_animationData; }
    // Retains the data and releases the previous one.
    virtual void setAnimationData(GXAnimationData* data);

    // Movement events go to `handler` on `target` (not retained) once both are set.
    void setMovementEventCallback(GXObject* target, SEL_MovementEventCallFunc handler);
    // Key-frame events go to `handler` on `target` (not retained) once both are set.
    void setFrameEventCallback(GXObject* target, SEL_FrameEventCallFunc handler);
    // Plays the next entry of the sequence (see playSequenceByNames).
    void advanceMovementList();
    // Queued only while a target and handler are set.
    void queueMovementEvent(GXArmature* armature, int type, const std::string& movementId);
    void queueFrameEvent(GXBone* bone, const std::string& eventName, int originFrameIndex, int currentFrameIndex);

    GXArmature* armature() const { return m_armature; }
    GXMovementData* movementData() const { return m_movementData; }
    const std::string& movementId() const { return m_movementId; }
    GXArray* tweenList() const { return m_tweenList; }
    bool ignoreFrameEvent() const { return m_ignoreFrameEvent; }
    int movementCount() const { return m_animationData != nullptr ? m_animationData->getMovementCount() : 0; }

private:
    struct MovementEvent {
        GXArmature* armature;
        int type;
        std::string movementId;
    };
    struct FrameEvent {
        GXBone* bone;
        std::string eventName;
        int originFrameIndex;
        int currentFrameIndex;
    };

    void deliverEvents();
    bool checkIndex(int animationIndex, const char* operation) const;
    void startMovementList(std::vector<std::string> names, int transitionFrames, bool loop);

    GXAnimationData* m_animationData = nullptr;
    float m_speedScale = 1.0f;
    // Not owned: one of the animation data's movements.
    GXMovementData* m_movementData = nullptr;
    // Not owned: the armature owns this controller.
    GXArmature* m_armature = nullptr;
    std::string m_movementId;
    int m_toIndex = 0;
    GXArray* m_tweenList = nullptr;
    bool m_ignoreFrameEvent = false;
    std::deque<FrameEvent> m_frameEvents;
    std::deque<MovementEvent> m_movementEvents;
    std::vector<std::string> m_movementList;
    bool m_onMovementList = false;
    bool m_movementListLoop = false;
    unsigned int m_movementListIndex = 0;
    int m_movementListTransitionFrames = 0;
    GXObject* m_userObject = nullptr;
    SEL_MovementEventCallFunc m_movementEventCallFunc = nullptr;
    SEL_FrameEventCallFunc m_frameEventCallFunc = nullptr;
    GXObject* m_movementEventTarget = nullptr;
    GXObject* m_frameEventTarget = nullptr;
};

}  // namespace gx::extension
