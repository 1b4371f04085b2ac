#pragma once
// A sink for tests: it keeps every buffer that finished playing, in order. At real-time
// pace a buffer takes its own duration on the installed Clock (a manual clock moves it);
// as fast as possible, a buffer finishes as soon as it is submitted. A sink that only counts
// keeps no bytes (for long runs that measure the player, not what it played).

#include "platform/media/AudioSink.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform::media {

class RecordingAudioSink final : public AudioSink {
public:
    enum class Pace { RealTime, AsFastAsPossible };
    enum class Keep { Bytes, CountOnly };

    explicit RecordingAudioSink(Pace pace, bool deviceAvailable = true, Keep keep = Keep::Bytes)
        : m_pace(pace), m_deviceAvailable(deviceAvailable), m_keep(keep) {}

    bool open(const AudioFormat& format) override;
    void submit(const uint8_t* data, size_t size) override;
    size_t collectPlayed() override;
    std::optional<Nanos> nextCompletion() override;
    void pause() override;
    void resume() override;
    void flush() override;
    void close() override;

    // What the test reads (any thread).
    AudioFormat format() const;
    std::vector<uint8_t> played() const;  // every finished buffer, concatenated (none when counting only)
    size_t playedBuffers() const;
    // Waits (on the real clock) until `count` buffers finished; false after `timeout`.
    bool waitForPlayedBuffers(size_t count, std::chrono::milliseconds timeout) const;
    bool isOpen() const;
    bool isClosed() const;

private:
    struct Pending {
        std::vector<uint8_t> data;
        Nanos remaining;
    };
    void advance(Nanos now);
    void finishHead();

    const Pace m_pace;
    const bool m_deviceAvailable;
    const Keep m_keep;
    // Playback state: touched only under the owning queue's lock.
    std::deque<Pending> m_pending;
    bool m_running = true;
    Nanos m_lastUpdate{0};
    size_t m_finishedSinceCollect = 0;
    // What tests read.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_playedChanged;
    AudioFormat m_format;
    std::vector<uint8_t> m_played;
    size_t m_playedBuffers = 0;
    bool m_open = false;
    bool m_closed = false;
};

}  // namespace platform::media
