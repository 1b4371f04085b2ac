#include "engine/platform/GXAudioEngine.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/media/AudioPlayer.h"

namespace gx {

namespace {

GXAudioEngine* s_sharedEngine = nullptr;

}  // namespace

GXAudioEngine* GXAudioEngine::sharedEngine() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (s_sharedEngine == nullptr) s_sharedEngine = new GXAudioEngine();
    return s_sharedEngine;
}

GXAudioEngine* GXAudioEngine::existingEngine() { return s_sharedEngine; }

void GXAudioEngine::end() {
    CORVINA_ASSERT_MAIN_THREAD();
    delete s_sharedEngine;
    s_sharedEngine = nullptr;
}

GXAudioEngine::~GXAudioEngine() {
    if (m_backgroundMusic != nullptr) m_backgroundMusic->stop();
    m_backgroundMusic.reset();
}

void GXAudioEngine::pauseBackgroundMusic() {
    ++m_pauseRequests;
    if (m_backgroundMusic == nullptr || !m_backgroundMusic->isPlaying()) return;
    m_backgroundMusic->pause();
    m_backgroundMusicPaused = true;
}

void GXAudioEngine::resumeBackgroundMusic() {
    ++m_resumeRequests;
    if (m_backgroundMusic == nullptr || !m_backgroundMusicPaused) return;
    m_backgroundMusicPaused = false;
    m_backgroundMusic->play();
}

bool GXAudioEngine::isBackgroundMusicPlaying() const {
    return m_backgroundMusic != nullptr && m_backgroundMusic->isPlaying();
}

}  // namespace gx
