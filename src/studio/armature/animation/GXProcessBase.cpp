/*
 * Walks a process through one segment of frames at a time and hands each advance to onProgress,
 * which subclasses override to decide what the end of a segment means.
 */
#include "studio/armature/animation/GXProcessBase.h"

#include <cmath>

namespace gx::extension {

void GXProcessBase::update(float dt) {
    if (m_complete || m_paused) return;
    if (m_rawDuration < 1 || dt > 1.0f) return;

    // A segment without frames counts as finished at once, which also keeps zero out of the
    // division below.
    if (m_nextFrameIndex <= 0) {
        m_currentPercent = 1.0f;
        m_currentFrame = 0.0f;
    } else {
        m_currentFrame += m_processScale * (dt / m_frameInterval);
        // Taken before the wrap, so the overshoot stays visible: frame 11 of a 10-frame segment
        // gives 1.1 while the frame becomes 1.
        m_currentPercent = m_currentFrame / static_cast<float>(m_nextFrameIndex);
        m_currentFrame = std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex));
    }
    onProgress();
}

void GXProcessBase::startProcess(int transitionFrames, int, int, int tweenEasing) {
    m_paused = false;
    m_complete = false;
    m_playing = true;
    m_currentFrame = 0.0f;
    m_nextFrameIndex = transitionFrames;
    m_tweenEasing = tweenEasing;
}

void GXProcessBase::pause() {
    m_paused = true;
    m_playing = false;
}

void GXProcessBase::resume() {
    m_paused = false;
    m_playing = true;
}

void GXProcessBase::stop() {
    m_complete = true;
    m_playing = false;
}

int GXProcessBase::currentFrameIndex() {
    // With a raw duration of 11, percent 0.5 gives frame 5.
    m_currentFrameIndex = static_cast<int>(m_currentPercent * static_cast<float>(m_rawDuration - 1));
    return m_currentFrameIndex;
}

void GXProcessBase::jumpToFrame(int frameIndex) {
    if (m_loopMode == kLoopModeOnceIntro) {
        m_loopMode = kLoopModeOnce;
    } else if (m_loopMode == kLoopModeRepeatIntro) {
        m_loopMode = kLoopModeRepeat;
    }
    m_currentFrameIndex = frameIndex;
    m_nextFrameIndex = m_tweenDuration;
}

}  // namespace gx::extension
