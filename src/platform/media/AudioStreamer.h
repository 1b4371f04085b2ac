#pragma once
// Plays an MP3 from an address while it downloads. It waits for data, plays, waits again
// when the download falls behind, and ends idle when the sound has played out, the
// download failed or stop() was called. Each change of state is posted on the main thread
// as StatusChangedNotification with the streamer (its shared_ptr) as object and the new
// state in the user info {StateKey: State as int}; the streamer may have moved on since.
//
// start(), stop() and pause() belong on a thread with a run loop (the main thread): the
// download's callbacks arrive there.

#include "platform/http/Http.h"
#include "platform/media/AudioQueue.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::media {

class AudioStreamer : public std::enable_shared_from_this<AudioStreamer> {
public:
    static constexpr const char* StatusChangedNotification = "ASStatusChangedNotification";
    static constexpr const char* StateKey = "state";

    enum class State { Initialized, WaitingForData, Playing, Paused, Stopped };
    enum class StopReason { None, Ended, Stopped, Error };

    static std::shared_ptr<AudioStreamer> make(std::string url);
    explicit AudioStreamer(std::string url);
    ~AudioStreamer();

    const std::string& url() const { return m_url; }
    void start();
    void stop();
    void pause();  // pauses, or resumes a paused stream

    State state() const;
    StopReason stopReason() const;
    bool isPlaying() const { return state() == State::Playing; }
    bool isPaused() const { return state() == State::Paused; }
    bool isWaiting() const { return state() == State::WaitingForData; }
    bool isIdle() const {
        const State s = state();
        return s == State::Initialized || s == State::Stopped;
    }
    double progress() const;  // seconds played

    // Longest stream kept (bytes of MP3); a longer one ends with an error.
    static constexpr size_t kMaxBytes = 20u << 20;

private:
    void onData(std::string_view chunk);
    void onEnd(bool ok);
    bool decodeLocked(size_t wantSamples);  // into m_carry; false when nothing more can come yet
    bool fillLocked(AudioQueueBuffer* buffer);
    void bufferDone(AudioQueue& queue, AudioQueueBuffer* buffer);
    void setStateLocked(State state, StopReason reason = StopReason::None);
    void openQueueLocked();
    void pumpLocked();  // fills idle buffers with what decoded and starts playing
    void teardown();

    const std::string m_url;
    mutable std::mutex m_mutex;
    http::CallPtr m_call;
    void* m_hip = nullptr;  // hip_t
    std::string m_input;
    size_t m_fed = 0;
    std::vector<int16_t> m_carry;
    size_t m_carryPos = 0;
    AudioFormat m_format;
    bool m_haveFormat = false;
    bool m_downloadDone = false;
    bool m_decodeFailed = false;
    std::unique_ptr<AudioQueue> m_queue;
    std::vector<AudioQueueBuffer*> m_idle;  // buffers waiting for data
    int m_outstanding = 0;
    uint64_t m_playedFrames = 0;
    State m_state = State::Initialized;
    StopReason m_reason = StopReason::None;
};

}  // namespace platform::media
