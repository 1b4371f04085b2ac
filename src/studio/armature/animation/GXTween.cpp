/*
 * Plays one bone's track of a movement by turning the process percent into a pose in the bone's
 * tween data. playBoneMovement sets up the transition; after that each update reaches onProgress,
 * where endPass handles the end of a segment, advanceKeyFrames finds the key-frame pair around the
 * time and applyPose blends it. The pose is m_from plus a share of m_between, so setSegment has to
 * fill both before applyPose runs. Entering a segment also applies its starting key frame's
 * display, z order, blend function and nested movement.
 */
#include "studio/armature/animation/GXTween.h"

#include "studio/armature/GXArmature.h"
#include "studio/armature/GXBone.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/utils/GXEasingCurves.h"

#include <cmath>

namespace gx::extension {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

template <typename T>
void drop(T*& field) {
    if (field != nullptr) field->release();
    field = nullptr;
}

}  // namespace

// Releases just the two frames made in initForBone; the bone, its tween data and the track are
// held without a retain.
GXTween::~GXTween() {
    drop(m_from);
    drop(m_between);
}

GXTween* GXTween::create(GXBone* bone) {
    return gxCreateWith(new GXTween(), [bone](GXTween* tween) { return tween->initForBone(bone); });
}

// May run again on the same tween, as the old frames are dropped first. It fails without a bone or
// tween data, while a missing controller only means that no frame events are queued.
bool GXTween::initForBone(GXBone* bone) {
    drop(m_from);
    drop(m_between);
    m_from = new GXFrameData();
    m_between = new GXFrameData();
    m_bone = bone;
    m_tweenData = bone != nullptr ? bone->tweenData() : nullptr;
    if (m_tweenData != nullptr) m_tweenData->displayIndex = -1;
    m_animation = (bone != nullptr && bone->armature() != nullptr) ? bone->armature()->armatureAnimation() : nullptr;
    return m_bone != nullptr && m_tweenData != nullptr;
}

// A null or empty track returns before startProcess, so the tween keeps its former state.
// Otherwise the transition is set up from the current pose, or from the first key frame when there
// is no transition or the same track is replayed.
void GXTween::playBoneMovement(GXMovementBoneData* boneData, int transitionFrames, int tweenDuration, int loop,
                               int tweenEasing) {
    if (boneData == nullptr || boneData->frames == nullptr || boneData->frames->count() == 0) return;
    startProcess(transitionFrames, tweenDuration, loop, tweenEasing);
    m_loopMode = loop != 0 ? kLoopModeRepeatIntro : kLoopModeOnceIntro;
    m_betweenDuration = m_totalDuration = m_fromIndex = m_toIndex = 0;

    GXMovementBoneData* previous = m_movementBoneData;
    m_movementBoneData = boneData;
    m_rawDuration = static_cast<int>(boneData->duration);

    GXFrameData* first = boneData->frameAt(0);
    // Set before setSegment, so that the current pose and the first key frame agree on their
    // display index and the transition blends between them instead of starting at the target.
    m_tweenData->displayIndex = first->displayIndex;
    // The tween data always holds the offsets from the rest pose (the bone adds the rest pose
    // into its world values without writing it back), so the bone's current pose is a valid
    // start for the transition as it stands, whatever the data version.

    if (m_rawDuration == 0 || boneData->frames->count() == 1) {
        m_loopMode = kLoopModeSingleFrame;
        setSegment(transitionFrames == 0 ? first : m_tweenData, first, true);
        // Clears an easing left by an earlier track: kTweenEasingMax here would stop onProgress
        // from writing the pose.
        m_frameTweenEasing = 0;
    } else {
        // The track's scale stretches its body: 30 frames at scale 1.5 become 45, with any
        // fraction dropped.
        m_tweenDuration = static_cast<int>(static_cast<float>(tweenDuration) * boneData->scale);
        if (loop != 0 && boneData->delay != 0.0f) {
            // The transition blends from the current pose to the pose at the delayed start.
            const float percent = advanceKeyFrames(1.0f - boneData->delay);
            // Works in place: each field of m_between is read as a delta before it is overwritten
            // with the pose, and m_between then serves as the transition's target.
            applyPose(percent, m_between);
            setSegment(m_tweenData, m_between, true);
        } else {
            const bool fromKeyFrame = previous == boneData || transitionFrames == 0;
            setSegment(fromKeyFrame ? first : m_tweenData, first, true);
        }
    }
    // Percent 0 writes the start pose at once, before the first update.
    applyPose(0.0f, nullptr);
}

// Sets the position only; the pose is written by the next onProgress. With a raw duration of 11
// and a body of 20 frames, frame 5 gives percent 0.5 and current frame 10.
bool GXTween::playFromFrame(int frameIndex) {
    jumpToFrame(frameIndex);
    m_betweenDuration = m_totalDuration = m_fromIndex = m_toIndex = 0;
    m_playing = true;
    m_paused = false;
    m_complete = false;
    // A one-frame track has nowhere to go: its only frame is at percent 0.
    const int lastFrame = m_rawDuration - 1;
    m_currentPercent = lastFrame > 0 ? static_cast<float>(m_currentFrameIndex) / static_cast<float>(lastFrame) : 0.0f;
    m_currentFrame = m_currentPercent * static_cast<float>(m_nextFrameIndex);
    return true;
}

void GXTween::pauseAtFrame(int frameIndex) {
    playFromFrame(frameIndex);
    // Has to follow playFromFrame, which clears the paused flag.
    GXProcessBase::pause();
}

void GXTween::onProgress() {
    if (m_movementBoneData == nullptr) return;
    float p = m_currentPercent;
    if (p >= 1.0f) p = endPass(p);

    if (m_loopMode < 0) {
        // The transition into the movement eases sine-out, whatever the key frames say.
        if (p < 1.0f) {
            p = static_cast<float>(std::sin(static_cast<double>(p) * kHalfPi));
            // Storing the eased value does not ease twice, because update derives the next percent
            // from m_currentFrame.
            m_currentPercent = p;
        }
    } else {
        p = advanceKeyFrames(p);
    }

    if (m_frameTweenEasing != kTweenEasingMax) applyPose(p, nullptr);
}

// Returns the percent to go on with and moves the loop mode from transition to body. A completed
// track is pinned to 1, so its final pose is still applied in this step before update stops
// advancing it.
float GXTween::endPass(float p) {
    bool completed = false;
    switch (m_loopMode) {
        case kLoopModeOnceIntro: completed = leaveOnceIntro(p); break;
        case kLoopModeRepeatIntro: leaveRepeatIntro(); break;
        case kLoopModeSingleFrame:
            m_currentPercent = 1.0f;
            m_playing = false;
            p = 1.0f;
            break;
        case kLoopModeOnce: completed = true; break;
        default:
            // A body pass of a repeating track ended: the key frames are searched again.
            m_currentFrame = std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex));
            // Zero lengths make the current segment an empty range, which forces a search in
            // advanceKeyFrames. m_toIndex is kept, so the search goes on from the last pair.
            m_betweenDuration = m_totalDuration = 0;
            break;
    }
    if (completed) {
        m_currentPercent = 1.0f;
        m_complete = true;
        m_playing = false;
        p = 1.0f;
    }
    return p;
}

// Carries the overshoot of the transition into the body. Percent 1.2 of a 10-frame transition is 2
// frames too far, so a 40-frame body starts at percent 0.05, frame 2. True means the track is
// finished, because the body is empty or the overshoot covers all of it.
bool GXTween::leaveOnceIntro(float& p) {
    m_loopMode = kLoopModeOnce;
    if (m_tweenDuration <= 0) return true;
    p = (p - 1.0f) * static_cast<float>(m_nextFrameIndex) / static_cast<float>(m_tweenDuration);
    m_currentPercent = p;
    if (p >= 1.0f) return true;
    m_nextFrameIndex = m_tweenDuration;
    m_currentFrame = p * static_cast<float>(m_tweenDuration);
    m_betweenDuration = m_totalDuration = m_fromIndex = m_toIndex = 0;
    return false;
}

void GXTween::leaveRepeatIntro() {
    m_loopMode = kLoopModeRepeat;
    // At least one frame, since this length is used as a divisor here and in endPass.
    m_nextFrameIndex = m_tweenDuration > 0 ? m_tweenDuration : 1;
    const float delay = m_movementBoneData->delay;
    if (delay != 0.0f) {
        // A delay shifts the starting point: 0.25 with a 40-frame body starts at frame 30, percent
        // 0.75.
        m_currentFrame = (1.0f - delay) * static_cast<float>(m_nextFrameIndex);
        m_currentPercent = m_currentFrame / static_cast<float>(m_nextFrameIndex);
    } else {
        m_currentPercent = 0.0f;
        m_currentFrame = 0.0f;
    }
    m_betweenDuration = m_totalDuration = m_fromIndex = m_toIndex = 0;
}

// Turns the percent of the whole track into the share between two key frames. With a raw duration
// of 11, percent 0.5 is time 5; between key frames 4 and 8 that gives 0.25, before easing.
float GXTween::advanceKeyFrames(float percent) {
    GXMovementBoneData* track = m_movementBoneData;
    const float delay = track->delay;
    // A delayed track starts part-way in, so a percent beyond 1 wraps round to its beginning: 1.25
    // becomes 0.25.
    if (percent > 1.0f && delay != 0.0f) percent = std::fmod(percent, 1.0f);

    const float playedTime = percent * static_cast<float>(m_rawDuration - 1);
    // The current segment includes its start and excludes its end, so reaching the next key frame
    // triggers a search.
    if (playedTime < static_cast<float>(m_totalDuration) ||
        playedTime >= static_cast<float>(m_totalDuration + m_betweenDuration)) {
        if (enterSegmentAt(playedTime)) return m_currentPercent;
    }

    const float local = m_betweenDuration != 0
                            ? (playedTime - static_cast<float>(m_totalDuration)) / static_cast<float>(m_betweenDuration)
                            : 0.0f;
    // The key frame's own easing wins, and 0 falls back to the one given to the play call.
    const int type = m_frameTweenEasing != 0 ? m_frameTweenEasing : m_tweenEasing;
    if (type != 0 && type != kTweenEasingMax && !m_passLastFrame) {
        return GXEasingCurves::tweenTo(local, type, m_from->easingParams, m_from->easingParamCount);
    }
    return local;
}

// Outside the current segment: the segment that holds the time, or the first or last frame
// held. True when a frame is held (the percent stays as it is).
bool GXTween::enterSegmentAt(float playedTime) {
    GXMovementBoneData* track = m_movementBoneData;
    const int length = static_cast<int>(track->frames->count());
    GXFrameData* first = track->frameAt(0);
    GXFrameData* last = track->frameAt(static_cast<unsigned int>(length - 1));

    if (playedTime < static_cast<float>(first->frameIndex)) {
        setSegment(first, first, true);
        return true;
    }
    if (playedTime >= static_cast<float>(last->frameIndex)) {
        // The first step past the last key frame still runs findPair, so an event on that frame
        // can be queued. Later steps hold the frame until the time drops below it again.
        if (m_passLastFrame) {
            setSegment(last, last, true);
            return true;
        }
        m_passLastFrame = true;
    } else {
        m_passLastFrame = false;
    }

    GXFrameData* from = nullptr;
    GXFrameData* to = nullptr;
    findPair(playedTime, length, &from, &to);
    m_betweenDuration = to->frameIndex - from->frameIndex;
    m_frameTweenEasing = from->tweenEasing;
    setSegment(from, to, false);
    return false;
}

// The key frames around the time, searched on from the last pair; the frame events met on the way
// are queued.
void GXTween::findPair(float playedTime, int length, GXFrameData** fromOut, GXFrameData** toOut) {
    GXMovementBoneData* track = m_movementBoneData;
    const int eventFrame = static_cast<int>(playedTime);
    if (m_toIndex < 0 || m_toIndex >= length) m_toIndex = 0;
    GXFrameData* to = nullptr;
    GXFrameData* from = nullptr;
    // Every key frame is looked at once at most: with frames out of order no pair may
    // hold the time, and the search ends at the last one looked at.
    for (int step = 0; step < length; ++step) {
        // With key frames 0, 5 and 10 and time 7, the search looks at 0, moves on and stops at 5,
        // as 7 lies before 10. The segment then starts at 5 and is 5 frames long.
        m_fromIndex = m_toIndex;
        from = track->frameAt(static_cast<unsigned int>(m_fromIndex));
        m_totalDuration = from->frameIndex;
        m_toIndex = m_fromIndex + 1;
        if (m_toIndex >= length) m_toIndex = 0;
        to = track->frameAt(static_cast<unsigned int>(m_toIndex));

        if (!from->eventName.empty() && m_animation != nullptr && !m_animation->ignoreFrameEvent()) {
            m_animation->queueFrameEvent(m_bone, from->eventName, from->frameIndex, eventFrame);
        }
        if (playedTime == static_cast<float>(from->frameIndex)) break;
        // After the last key frame the target wraps to the first one, so the range test below
        // cannot be relied on to end the search there.
        if (m_passLastFrame && m_fromIndex == length - 1) break;
        if (static_cast<float>(from->frameIndex) <= playedTime && playedTime < static_cast<float>(to->frameIndex)) {
            break;
        }
    }
    *fromOut = from;
    *toOut = to;
}

// Poses are blended only when both frames have a display index or both lack one. Otherwise the
// start pose comes from the frame that has one, and the delta is taken from the target to itself.
void GXTween::setSegment(GXFrameData* from, GXFrameData* to, bool limit) {
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        m_from->copyValues(to);
        m_between->setToDelta(to, to, limit);
    } else if (from->displayIndex >= 0 && to->displayIndex < 0) {
        m_from->copyValues(from);
        m_between->setToDelta(to, to, limit);
    } else {
        m_from->copyValues(from);
        m_between->setToDelta(from, to, limit);
    }
    if (!from->tweenEnabled) {
        // A key frame that does not tween: the pose jumps to it.
        if (from != m_tweenData) m_tweenData->copyValues(from);
        // Left off, the flag would send a later transition that starts from the tween data into
        // this branch again.
        m_tweenData->tweenEnabled = true;
    }
    enterKeyFrame(from);
}

// A null node stands for the tween data. With x 10 and a delta of 20, percent 0.25 gives 15; a
// start frame that does not tween is held at its own values.
GXFrameData* GXTween::applyPose(float percent, GXFrameData* node) {
    if (node == nullptr) node = m_tweenData;
    if (!m_from->tweenEnabled) percent = 0.0f;
    node->x = m_from->x + percent * m_between->x;
    node->y = m_from->y + percent * m_between->y;
    node->scaleX = m_from->scaleX + percent * m_between->scaleX;
    node->scaleY = m_from->scaleY + percent * m_between->scaleY;
    node->skewX = m_from->skewX + percent * m_between->skewX;
    node->skewY = m_from->skewY + percent * m_between->skewY;
    m_bone->markTransformDirty(true);
    if (m_between->hasColor) applyColor(percent, node);
    return node;
}

// Channels are blended as floats and cut to integers: 255 with a delta of −55 at percent 0.5 gives
// 227.
void GXTween::applyColor(float percent, GXFrameData* node) {
    node->a = static_cast<int>(static_cast<float>(m_from->a) + percent * static_cast<float>(m_between->a));
    node->r = static_cast<int>(static_cast<float>(m_from->r) + percent * static_cast<float>(m_between->r));
    node->g = static_cast<int>(static_cast<float>(m_from->g) + percent * static_cast<float>(m_between->g));
    node->b = static_cast<int>(static_cast<float>(m_from->b) + percent * static_cast<float>(m_between->b));
    m_bone->refreshDisplayColor();
}

void GXTween::enterKeyFrame(GXFrameData* keyFrame) {
    if (keyFrame == nullptr) return;
    // A display forced on the bone takes precedence over the one in the key frame.
    if (!m_bone->displayManager()->forcedDisplay()) m_bone->showDisplayAtIndex(keyFrame->displayIndex, false);
    m_tweenData->zOrder = keyFrame->zOrder;
    m_bone->refreshZOrder();
    m_bone->setBlendFunc(keyFrame->blendFunc);

    GXArmature* child = m_bone->childArmature();
    // An empty movement name leaves the nested armature with whatever it is playing.
    if (child != nullptr && m_bone->displayNodeType() == kDisplayArmature && !keyFrame->movementName.empty() &&
        child->armatureAnimation() != nullptr) {
        child->armatureAnimation()->playByName(keyFrame->movementName.c_str(), -1, -1, -1, kTweenEasingMax);
    }
}

}  // namespace gx::extension
