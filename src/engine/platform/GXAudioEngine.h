#pragma once
// The simple audio engine's shared front: background music and sound effects over the
// platform's audio players (MP3 or WAVE files). Without a sound device the players do not
// open; the front then stays quiet and keeps working. The front is made on first use on the heap and is never destroyed
// by static destruction, so code that runs at process exit (the engine application's destructor) can still reach it;
// end() deletes it. Main thread only.

#include <map>
#include <memory>
#include <string>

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

    // Decodes the file and keeps it as the background music (replacing the one kept, which
    // stops); false for a file that holds no sound.
    bool preloadBackgroundMusic(const char* path);
    // Plays the file as background music from its start, looping until stopped when asked;
    // a file other than the kept one is loaded first. False when it holds no sound or there is
    // no sound device.
    bool playBackgroundMusic(const char* path, bool loop);
    // Stops the background music; it can be played again.
    void stopBackgroundMusic();
    // The path of the kept background music (empty when none).
    const std::string& backgroundMusicPath() const { return m_backgroundMusicPath; }
    bool isBackgroundMusicLooping() const;

    // Decodes the file and keeps it as an effect under its path; false for a file that holds
    // no sound.
    bool preloadEffect(const char* path);
    bool isEffectLoaded(const std::string& path) const { return m_effects.count(path) != 0; }
    // Stops every effect that plays.
    void stopAllEffects();
    // Effect stop requests so far (diagnostics and tests).
    unsigned long stopAllEffectsRequests() const { return m_stopAllEffectsRequests; }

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
    std::string m_backgroundMusicPath;
    std::map<std::string, std::shared_ptr<platform::media::AudioPlayer>> m_effects;
    unsigned long m_stopAllEffectsRequests = 0;
    bool m_backgroundMusicPaused = false;
    unsigned long m_pauseRequests = 0;
    unsigned long m_resumeRequests = 0;
};

}  // namespace gx
