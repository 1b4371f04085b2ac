/*
 * Plays the movements of an armature by handing each bone's track to that bone's tween and
 * advancing those tweens together with its own frame counter. playByName() is where every start
 * ends up, by index or from a sequence, and it rebuilds the list of running tweens. When the
 * counter reaches its end, onProgress() moves from the intro to the body, loops, or completes and
 * lets the sequence go on. Movement and frame events are only queued while things advance;
 * update() delivers them once the tweens are done, so a listener may start another movement.
 */
#include "studio/armature/animation/GXArmatureAnimation.h"

#include "engine/GXDictionary.h"
#include "engine/GXInteger.h"
#include "engine/GXString.h"
#include "platform/foundation/Log.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/GXBone.h"
#include "studio/armature/animation/GXTween.h"

#include <cmath>
#include <utility>

namespace gx::extension {

namespace {

// Text for the log only; the test itself is made in checkIndex().
constexpr const char* kIndexCheck = "(animationIndex > -1) && ((unsigned int)animationIndex < movName.size())";

}  // namespace

GXArmatureAnimation::~GXArmatureAnimation() {
    if (m_tweenList != nullptr) m_tweenList->release();
    if (m_animationData != nullptr) m_animationData->release();
    if (m_userObject != nullptr) m_userObject->release();
}

GXArmatureAnimation* GXArmatureAnimation::create(GXArmature* armature) {
    return gxCreateWith(new GXArmatureAnimation(),
                        [armature](GXArmatureAnimation* animation) { return animation->init(armature); });
}

// The armature is stored without a retain: it owns this object, and a reference back would keep
// both alive forever. The list comes from new, so this object already owns it. A second call
// replaces the list.
bool GXArmatureAnimation::init(GXArmature* armature) {
    m_armature = armature;
    if (m_tweenList != nullptr) m_tweenList->release();
    m_tweenList = new GXArray();
    return m_tweenList->initWithCapacity(1);
}

void GXArmatureAnimation::setAnimationData(GXAnimationData* data) {
    if (data == m_animationData) return;
    if (data != nullptr) data->retain();
    if (m_animationData != nullptr) m_animationData->release();
    m_animationData = data;
}

void GXArmatureAnimation::setUserObject(GXObject* object) {
    if (object == m_userObject) return;
    if (object != nullptr) object->retain();
    if (m_userObject != nullptr) m_userObject->release();
    m_userObject = object;
}

// The target is not retained, so it must clear the callback before it goes away. With a null
// target or handler no events are queued, and those already waiting are dropped at delivery.
void GXArmatureAnimation::setMovementEventCallback(GXObject* target, SEL_MovementEventCallFunc handler) {
    m_movementEventTarget = target;
    m_movementEventCallFunc = handler;
}

void GXArmatureAnimation::setFrameEventCallback(GXObject* target, SEL_FrameEventCallFunc handler) {
    m_frameEventTarget = target;
    m_frameEventCallFunc = handler;
}

// Reaches the tweens of the current movement only, since the list holds just the bones that have a
// track in it.
void GXArmatureAnimation::pause() {
    for (GXObject* tween : *m_tweenList) static_cast<GXTween*>(tween)->pause();
    GXProcessBase::pause();
}

void GXArmatureAnimation::resume() {
    for (GXObject* tween : *m_tweenList) static_cast<GXTween*>(tween)->resume();
    GXProcessBase::resume();
}

// Emptying the list means a later update() advances no tween until playByName() fills it again.
void GXArmatureAnimation::stop() {
    for (GXObject* tween : *m_tweenList) static_cast<GXTween*>(tween)->stop();
    m_tweenList->removeAllObjects();
    GXProcessBase::stop();
}

void GXArmatureAnimation::setSpeedScale(float speed) {
    if (speed == m_speedScale) return;
    m_speedScale = speed;
    // The movement's own scale stays part of the result: speed 2 on a movement with scale 0.5
    // gives 1. Without a movement the speed is used alone, and playByName() multiplies it in
    // later.
    m_processScale = m_movementData != nullptr ? speed * m_movementData->scale : speed;
    if (m_armature == nullptr) return;
    // Goes over all bones and not the tween list, so bones without a track and nested armatures
    // get the new speed too.
    GXDICT_FOREACH(m_armature->boneDictionary(), element) {
        auto* bone = static_cast<GXBone*>(element->getObject());
        bone->tween()->setProcessScale(m_processScale);
        if (GXArmature* child = bone->childArmature()) {
            if (child->armatureAnimation() != nullptr) child->armatureAnimation()->setProcessScale(m_processScale);
        }
    }
}

// Starts a movement from its beginning. An unknown or null name is logged and whatever was playing
// goes on unchanged. For the other arguments, -1 (any negative value for loop, kTweenEasingMax for
// the easing) means the movement's own setting.
void GXArmatureAnimation::playByName(const char* name, int transitionFrames, int tweenDuration, int loop,
                                     int tweenEasing) {
    GXMovementData* movement =
        (m_animationData != nullptr && name != nullptr) ? m_animationData->findMovement(name) : nullptr;
    if (movement == nullptr) {
        platform::logf("GXArmatureAnimation::playByName: no movement \"{}\" in the animation data; not played",
                       name != nullptr ? name : "");
        return;
    }
    m_movementData = movement;
    m_rawDuration = movement->duration;
    m_movementId = name;
    m_processScale = m_speedScale * movement->scale;

    if (transitionFrames == -1) transitionFrames = movement->durationTo;
    if (tweenDuration == -1) tweenDuration = movement->durationTween;
    // Catches a zero from the caller as well as one from the data: with durationTween 0 and
    // duration 30, the body takes 30 frames.
    if (tweenDuration == 0) tweenDuration = movement->duration;
    if (tweenEasing == kTweenEasingMax) tweenEasing = movement->tweenEasing;
    if (loop < 0) loop = movement->loop ? 1 : 0;

    // A direct play ends any running sequence; advanceMovementList() sets the flag again after its
    // own call.
    m_onMovementList = false;
    startProcess(transitionFrames, tweenDuration, loop, tweenEasing);
    if (m_rawDuration != 0) {
        // Both modes begin with the intro, the blend into the first pose, and onProgress()
        // switches to the body. A movement with duration 0 has no body and completes after the
        // blend, whatever loop says.
        m_loopMode = loop != 0 ? kLoopModeRepeatIntro : kLoopModeOnceIntro;
        m_tweenDuration = tweenDuration;
    } else {
        m_loopMode = kLoopModeSingleFrame;
    }

    m_tweenList->removeAllObjects();
    if (m_armature == nullptr) return;
    GXDICT_FOREACH(m_armature->boneDictionary(), element) {
        auto* bone = static_cast<GXBone*>(element->getObject());
        GXMovementBoneData* track = movement->findMovementBone(bone->boneName());
        GXTween* tween = bone->tween();
        if (track != nullptr && track->frames != nullptr && track->frames->count() > 0) {
            m_tweenList->addObject(tween);
            // The track takes the length of the whole movement before the tween receives it, so
            // that all bones run over the same span.
            track->duration = static_cast<float>(movement->duration);
            tween->playBoneMovement(track, transitionFrames, tweenDuration, loop, tweenEasing);
            tween->setProcessScale(m_processScale);
            // A nested armature runs at the speed of the movement that shows it.
            if (GXArmature* child = bone->childArmature()) {
                if (child->armatureAnimation() != nullptr) child->armatureAnimation()->setProcessScale(m_processScale);
            }
        } else if (!bone->ignoresMovementBoneData()) {
            bone->showDisplayAtIndex(-1, false);
            tween->stop();
        }
    }
    // Updates with no time passing, so the new movement takes hold at once and not on the next
    // frame.
    m_armature->update(0.0f);
}

// With 3 movements, 0 to 2 pass, while -1 and 3 are logged and refused. Callers must return on
// false before they index movementNames.
bool GXArmatureAnimation::checkIndex(int animationIndex, const char* operation) const {
    if (animationIndex > -1 && animationIndex < movementCount()) return true;
    platform::logf("GXArmatureAnimation::{}: check failed: {} (index {}, {} movements); not played", operation,
                   kIndexCheck, animationIndex, movementCount());
    return false;
}

void GXArmatureAnimation::playAtIndex(int index, int transitionFrames, int tweenDuration, int loop, int tweenEasing) {
    playWithIndex(index, transitionFrames, tweenDuration, loop, tweenEasing);
}

void GXArmatureAnimation::playWithIndex(int index, int transitionFrames, int tweenDuration, int loop, int tweenEasing) {
    if (!checkIndex(index, "playWithIndex")) return;
    const std::string name = m_animationData->movementNames[static_cast<size_t>(index)];
    playByName(name.c_str(), transitionFrames, tweenDuration, loop, tweenEasing);
}

void GXArmatureAnimation::startMovementList(std::vector<std::string> names, int transitionFrames, bool loop) {
    m_movementList = std::move(names);
    m_movementListLoop = loop;
    m_movementListTransitionFrames = transitionFrames;
    // Must be set before advanceMovementList(), which returns at once when no sequence is active.
    m_onMovementList = true;
    m_movementListIndex = 0;
    advanceMovementList();
}

void GXArmatureAnimation::playSequenceByNames(const std::vector<std::string>& names, int transitionFrames, bool loop) {
    startMovementList(names, transitionFrames, loop);
}

// All indexes are turned into names before anything starts, so one bad index cancels the whole
// call and leaves the current movement and sequence as they were.
void GXArmatureAnimation::playSequenceByIndexes(const std::vector<int>& indexes, int transitionFrames, bool loop) {
    std::vector<std::string> names;
    names.reserve(indexes.size());
    for (int index : indexes) {
        if (!checkIndex(index, "playSequenceByIndexes")) return;
        names.push_back(m_animationData->movementNames[static_cast<size_t>(index)]);
    }
    startMovementList(std::move(names), transitionFrames, loop);
}

// Entries that are not strings are skipped. A null or empty array gives an empty list, which ends
// sequence play without starting a movement.
void GXArmatureAnimation::playSequenceByNameArray(GXArray* names, int transitionFrames, bool loop) {
    std::vector<std::string> list;
    if (names != nullptr) {
        for (GXObject* object : *names) {
            if (auto* text = dynamic_cast<GXString*>(object)) list.emplace_back(text->getCString());
        }
    }
    playSequenceByNames(list, transitionFrames, loop);
}

void GXArmatureAnimation::playSequenceByIndexArray(GXArray* indexes, int transitionFrames, bool loop) {
    std::vector<int> list;
    if (indexes != nullptr) {
        for (GXObject* object : *indexes) {
            if (auto* value = dynamic_cast<GXInteger*>(object)) list.push_back(value->getValue());
        }
    }
    playSequenceByIndexes(list, transitionFrames, loop);
}

// Starts the next entry of the sequence, or ends sequence play when the list is empty or, without
// looping, used up. The index always points at the entry to play next: with two looping entries it
// goes 0, 1, 0, and without looping it reaches 2 and the following call stops.
void GXArmatureAnimation::advanceMovementList() {
    if (!m_onMovementList) return;
    if (m_movementList.empty()) {
        m_onMovementList = false;
        return;
    }
    if (!m_movementListLoop && m_movementListIndex >= m_movementList.size()) {
        m_onMovementList = false;
        return;
    }
    const std::string name = m_movementList[m_movementListIndex];
    ++m_movementListIndex;
    if (m_movementListLoop && m_movementListIndex >= m_movementList.size()) m_movementListIndex = 0;
    // The play leaves sequence play; this entry's complete event moves on to the next one.
    playByName(name.c_str(), m_movementListTransitionFrames, -1, 0, kTweenEasingMax);
    m_onMovementList = true;
}

// Needs a movement that was played before and a frame from 0 to duration - 1; anything else
// changes nothing. It also wakes a paused or completed movement.
void GXArmatureAnimation::playFromFrame(int frameIndex) {
    if (m_movementData == nullptr || frameIndex < 0 || frameIndex >= m_movementData->duration) return;
    // The old value is put back at the end instead of false, so a call made from inside a frame
    // listener, where deliverEvents() has set the flag, leaves it set.
    const bool ignoreFrameEvent = m_ignoreFrameEvent;
    m_ignoreFrameEvent = true;
    m_playing = true;
    m_paused = false;
    m_complete = false;

    jumpToFrame(frameIndex);
    // A one-frame movement has nowhere to go: its only frame is at percent 0.
    const int lastFrame = m_movementData->duration - 1;
    // With a duration of 11 and m_currentFrameIndex 5, the percent is 5 / 10 = 0.5; with
    // m_nextFrameIndex 20 the current frame becomes 10.
    m_currentPercent = lastFrame > 0 ? static_cast<float>(m_currentFrameIndex) / static_cast<float>(lastFrame) : 0.0f;
    m_currentFrame = static_cast<float>(m_nextFrameIndex) * m_currentPercent;

    for (GXObject* tween : *m_tweenList) static_cast<GXTween*>(tween)->playFromFrame(frameIndex);
    if (m_armature != nullptr) m_armature->update(0.0f);
    m_ignoreFrameEvent = ignoreFrameEvent;
}

void GXArmatureAnimation::pauseAtFrame(int frameIndex) {
    playFromFrame(frameIndex);
    // The pause has to follow, because playFromFrame() clears the paused state. It is applied even
    // when the frame was refused.
    pause();
}

// Acts only when the current stretch is used up. Each intro mode changes to its body mode here, so
// the start event marks the end of the blend and not the call to playByName().
void GXArmatureAnimation::onProgress() {
    if (m_currentPercent < 1.0f) return;
    switch (m_loopMode) {
        case kLoopModeOnce:
        case kLoopModeSingleFrame:
            m_currentPercent = 1.0f;
            m_complete = true;
            m_playing = false;
            // Queued before the sequence advances, since starting the next entry overwrites
            // m_movementId.
            queueMovementEvent(m_armature, kMovementEventComplete, m_movementId);
            advanceMovementList();
            break;
        case kLoopModeOnceIntro:
            m_loopMode = kLoopModeOnce;
            // Time past the end of the intro carries over into the body: percent 1.2 of a 10-frame
            // intro leaves 2 frames, which is 0.1 of a 20-frame body.
            m_currentFrame = (m_currentPercent - 1.0f) * static_cast<float>(m_nextFrameIndex);
            // A body without frames ends with the next update.
            m_currentPercent = m_tweenDuration > 0 ? m_currentFrame / static_cast<float>(m_tweenDuration) : 1.0f;
            if (m_currentPercent >= 1.0f) break;
            m_nextFrameIndex = m_tweenDuration;
            queueMovementEvent(m_armature, kMovementEventStart, m_movementId);
            break;
        case kLoopModeRepeatIntro:
            m_loopMode = kLoopModeRepeat;
            m_currentPercent = std::fmod(m_currentPercent, 1.0f);
            m_currentFrame =
                m_nextFrameIndex != 0 ? std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex)) : 0.0f;
            // At least 1, because the looping case below takes a remainder by this value and a
            // zero would give NaN.
            m_nextFrameIndex = m_tweenDuration > 0 ? m_tweenDuration : 1;
            queueMovementEvent(m_armature, kMovementEventStart, m_movementId);
            break;
        default:
            // Keeps the overshoot so that loops do not drift: frame 23 of a 20-frame body goes on
            // at 3.
            m_currentFrame = std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex));
            m_toIndex = 0;
            queueMovementEvent(m_armature, kMovementEventLoopComplete, m_movementId);
            break;
    }
}

// The id is copied into the event, so it still names the right movement if another one starts
// before delivery. Nothing is stored while nobody listens.
void GXArmatureAnimation::queueMovementEvent(GXArmature* armature, int type, const std::string& movementId) {
    if (m_movementEventTarget == nullptr || m_movementEventCallFunc == nullptr) return;
    m_movementEvents.push_back(MovementEvent{armature, type, movementId});
}

void GXArmatureAnimation::queueFrameEvent(GXBone* bone, const std::string& eventName, int originFrameIndex,
                                          int currentFrameIndex) {
    if (m_frameEventTarget == nullptr || m_frameEventCallFunc == nullptr) return;
    m_frameEvents.push_back(FrameEvent{bone, eventName, originFrameIndex, currentFrameIndex});
}

void GXArmatureAnimation::update(float dt) {
    GXProcessBase::update(dt);
    // By index: a tween may start a nested armature's movement, never this list's, but the
    // count is read again each time all the same.
    for (unsigned int i = 0; i < m_tweenList->count(); ++i) {
        static_cast<GXTween*>(m_tweenList->objectAtIndex(i))->update(dt);
    }
    // Delivery comes after the loop because a listener may call playByName() or stop(), and both
    // empty the tween list.
    if (!m_frameEvents.empty() || !m_movementEvents.empty()) deliverEvents();
}

void GXArmatureAnimation::deliverEvents() {
    // A listener may let go of the armature: both stay alive until delivery is over.
    GXArmature* armature = m_armature;
    retain();
    if (armature != nullptr) armature->retain();

    // Frame events go out before movement events. Each event is taken off its queue before the
    // call and the queue is checked again afterwards, so events added by a listener to the queue
    // being emptied are delivered in the same run. The target is tested every time because a
    // listener may remove the callback.
    while (!m_frameEvents.empty()) {
        const FrameEvent event = std::move(m_frameEvents.front());
        m_frameEvents.pop_front();
        if (m_frameEventTarget == nullptr || m_frameEventCallFunc == nullptr) continue;
        m_ignoreFrameEvent = true;
        (m_frameEventTarget->*m_frameEventCallFunc)(event.bone, event.eventName.c_str(), event.originFrameIndex,
                                                    event.currentFrameIndex);
        m_ignoreFrameEvent = false;
    }
    while (!m_movementEvents.empty()) {
        const MovementEvent event = std::move(m_movementEvents.front());
        m_movementEvents.pop_front();
        if (m_movementEventTarget == nullptr || m_movementEventCallFunc == nullptr) continue;
        (m_movementEventTarget->*m_movementEventCallFunc)(event.armature, event.type, event.movementId.c_str());
    }

    // The armature goes first: its release may drop its reference to this object, which the retain
    // above still keeps alive until the last line. No member may be touched after that.
    if (armature != nullptr) armature->release();
    release();
}

}  // namespace gx::extension
