#pragma once
// The simple audio engine's shared front: background music over the platform's audio
// players. The front is made on first use on the heap and is never destroyed by static
// destruction, so code that runs at process exit (the engine application's destructor) can
// still reach it; end() deletes it. Main thread only.

#include <memory>

namespace platform::media {
class AudioPlayer;
}

namespace gx {

class GXAudioEngine {
public:
    // The front, made on first use.
    static GXAudioEngine* sharedEngine();
    // The front when it was made already, else null.
    static GXAudioEngine* existingEngine();
    // Stops and lets go of the platform's players, then deletes the front; the next
    // sharedEngine() makes a fresh one.
    static void end();

    // Nothing without background music.
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    // Pause and resume requests so far (diagnostics and tests).
    unsigned long pauseRequests() const { return m_pauseRequests; }
    unsigned long resumeRequests() const { return m_resumeRequests; }

    GXAudioEngine(const GXAudioEngine&) = delete;
    GXAudioEngine& operator=(const GXAudioEngine&) = delete;

private:
    GXAudioEngine() = default;
    ~GXAudioEngine();

    std::shared_ptr<platform::media::AudioPlayer> m_backgroundMusic;
    bool m_backgroundMusicPaused = false;
    unsigned long m_pauseRequests = 0;
    unsigned long m_resumeRequests = 0;
};

}  // namespace gx
