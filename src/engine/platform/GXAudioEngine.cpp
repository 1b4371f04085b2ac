/*
 * Keeps one background music player and a map of effect players keyed by path, all owned by a
 * heap-made front. Playing goes through preloading, so a file is decoded only when its path
 * differs from the kept one. A paused flag links pause and resume, and starting, stopping or
 * replacing the music clears it.
 */
#include "engine/platform/GXAudioEngine.h"

#include "engine/platform/GXEngineThread.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioPlayer.h"

namespace gx {

namespace {

GXAudioEngine* s_sharedEngine = nullptr;

}  // namespace

GXAudioEngine* GXAudioEngine::sharedEngine() {
    GX_ASSERT_ENGINE_THREAD();
    if (s_sharedEngine == nullptr) s_sharedEngine = new GXAudioEngine();
    return s_sharedEngine;
}

GXAudioEngine* GXAudioEngine::existingEngine() { return s_sharedEngine; }

// Pointers from earlier sharedEngine() calls dangle after this. Clearing the static lets the next
// call build a new front, with its request counters back at 0.
void GXAudioEngine::end() {
    GX_ASSERT_ENGINE_THREAD();
    delete s_sharedEngine;
    s_sharedEngine = nullptr;
}

GXAudioEngine::~GXAudioEngine() {
    // Players are shared pointers, so dropping one ends it only if nobody else holds it; hence the
    // explicit stop first.
    if (m_backgroundMusic != nullptr) m_backgroundMusic->stop();
    m_backgroundMusic.reset();
    for (auto& [path, effect] : m_effects) effect->stop();
    m_effects.clear();
}

bool GXAudioEngine::preloadBackgroundMusic(const char* path) {
    GX_ASSERT_ENGINE_THREAD();
    const std::string file = path != nullptr ? path : "";
    if (m_backgroundMusic != nullptr && file == m_backgroundMusicPath) return true;
    std::string error;
    std::shared_ptr<platform::media::AudioPlayer> player =
        file.empty() ? nullptr : platform::media::AudioPlayer::createWithContentsOfFile(file, &error);
    // A failed load returns before the kept music is touched, so the old track plays on and its
    // path stays.
    if (player == nullptr) {
        platform::log("audio: no background music in " + file + (error.empty() ? "" : ": " + error));
        return false;
    }
    if (m_backgroundMusic != nullptr) m_backgroundMusic->stop();
    m_backgroundMusic = std::move(player);
    m_backgroundMusicPath = file;
    m_backgroundMusicPaused = false;
    return true;
}

bool GXAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    GX_ASSERT_ENGINE_THREAD();
    if (!preloadBackgroundMusic(path)) return false;
    // preloadBackgroundMusic() returns early for the path already kept, whose player may be
    // mid-track; stopping and rewinding makes every call start at 0.
    m_backgroundMusic->stop();
    m_backgroundMusic->setCurrentTime(0.0);
    // A negative count means endless looping, which isBackgroundMusicLooping() tests for; 0 plays
    // the file once.
    m_backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    m_backgroundMusicPaused = false;
    if (!m_backgroundMusic->prepareToPlay()) return false;
    return m_backgroundMusic->play();
}

void GXAudioEngine::stopBackgroundMusic() {
    GX_ASSERT_ENGINE_THREAD();
    m_backgroundMusicPaused = false;
    if (m_backgroundMusic != nullptr) m_backgroundMusic->stop();
}

bool GXAudioEngine::isBackgroundMusicLooping() const {
    return m_backgroundMusic != nullptr && m_backgroundMusic->numberOfLoops() < 0;
}

bool GXAudioEngine::preloadEffect(const char* path) {
    GX_ASSERT_ENGINE_THREAD();
    const std::string file = path != nullptr ? path : "";
    // The key is the exact path text, and a second load keeps the first player. Failures are not
    // stored, so a missing file is tried and logged again on each call.
    if (m_effects.count(file) != 0) return true;
    std::string error;
    std::shared_ptr<platform::media::AudioPlayer> player =
        file.empty() ? nullptr : platform::media::AudioPlayer::createWithContentsOfFile(file, &error);
    if (player == nullptr) {
        platform::log("audio: no effect in " + file + (error.empty() ? "" : ": " + error));
        return false;
    }
    m_effects.emplace(file, std::move(player));
    return true;
}

void GXAudioEngine::stopAllEffects() {
    GX_ASSERT_ENGINE_THREAD();
    ++m_stopAllEffectsRequests;
    for (auto& [path, effect] : m_effects) effect->stop();
}

void GXAudioEngine::pauseBackgroundMusic() {
    ++m_pauseRequests;
    // The flag is set only when music was really playing, so resumeBackgroundMusic() cannot start
    // a track that was stopped or merely preloaded. The request is counted either way.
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
