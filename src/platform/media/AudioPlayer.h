#pragma once
// Plays a sound held in memory or in a file (MP3 or PCM WAVE) through an output queue.
// Creation decodes the sound and fails for data that holds none. The delegate hears the
// end (or a decode error where the stream broke off) on the main run loop.
//
//   auto player = AudioPlayer::createWithData(bytes, &error);  // null on failure
//   player->setDelegate(bubble); player->setVolume(3.0);        // clamped to 0...1
//   player->prepareToPlay(); player->play();
//
// numberOfLoops: 0 plays once, n plays n + 1 times, a negative number loops until stop().

#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioPlayerDelegate.h"
#include "platform/media/AudioQueue.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::media {

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    static std::shared_ptr<AudioPlayer> createWithData(std::string_view bytes, std::string* error = nullptr);
    static std::shared_ptr<AudioPlayer> createWithContentsOfFile(const std::filesystem::path& path,
                                                                 std::string* error = nullptr);
    explicit AudioPlayer(AudioDecoder::Result sound);
    ~AudioPlayer();

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate);
    // Opens the output; false when there is no sound device (play() then fails too).
    bool prepareToPlay();
    bool play();
    void pause();
    // Stops at once; the position stays. No delegate call.
    void stop();
    bool isPlaying() const;

    float volume() const;
    void setVolume(float volume);
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);
    double duration() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    const AudioFormat& format() const { return m_sound.format; }

private:
    static constexpr int kBuffers = 3;
    // Fills `buffer` with the next stretch of sound; false at the end.
    bool fillLocked(AudioQueueBuffer* buffer);
    void bufferDone(AudioQueue& queue, AudioQueueBuffer* buffer);
    void finished();

    const AudioDecoder::Result m_sound;
    mutable std::mutex m_mutex;
    std::weak_ptr<AudioPlayerDelegate> m_delegate;
    std::unique_ptr<AudioQueue> m_queue;
    AudioQueueBuffer* m_buffers[kBuffers] = {};
    int m_outstanding = 0;  // buffers enqueued and not back
    bool m_playing = false;
    uint64_t m_run = 0;     // bumped by every start and stop
    size_t m_position = 0;  // next frame to queue
    size_t m_played = 0;    // frames handed back
    int m_loops = 0;
    int m_loopsDone = 0;
    float m_volume = 1.0f;
};

}  // namespace platform::media
