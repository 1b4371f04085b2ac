#pragma once
// Plays one remote user's PCM frames through the platform's audio queue: 30 buffers of the
// output's frame size filled in strict rotation. The queue starts with the first frame,
// pauses whenever every queued buffer has been played and restarts with the next frame.

#include "media/socket/TAudioInfo.h"
#include "media/util/CThreadLock.h"
#include "platform/media/AudioQueue.h"

#include <atomic>
#include <memory>

class CAVOutput;

class AudioPlay {
public:
    static constexpr int kBufferCount = 30;

    // A new, initialised player owned by the caller.
    static std::unique_ptr<AudioPlay> Create();
    AudioPlay();
    ~AudioPlay();
    AudioPlay(const AudioPlay&) = delete;
    AudioPlay& operator=(const AudioPlay&) = delete;

    // Opens the queue for the record's format with buffers of the output's audio buffer
    // size; 0 or the queue's failure status.
    int InitAudio(CAVOutput* pOutput, const _TAUDIOINFO* pAudioInfo);
    // Queues one frame (length = the output's audio buffer size). Dropped when stopped,
    // without a queue, or while all 30 buffers wait to be played.
    void AddBuffer(const uint8_t* pBytes, int nLength);
    int Play();
    void Stop();
    void Pause();
    void Close();
    void AddReadyBufferCount();
    // The queue's buffer-done callback (on the queue's thread).
    void SubReadyBufferCount();
    int GetBufferCount() const { return m_readyBufferCount; }
    // Milliseconds (rounded up) until the buffer playing now finishes and the count drops;
    // -1 when none is playing.
    int32_t GetPlayedIn() const;
    // Diagnostics: the queue is running (not paused or stopped).
    bool IsPlaying() const;

private:
    std::unique_ptr<platform::media::AudioQueue> m_queue;
    platform::media::AudioQueueBuffer* m_bufferRef[kBufferCount] = {};
    std::atomic<bool> m_bStop{false};
    bool m_bDelay = true;  // guarded by m_lock
    int m_bufferPos = 0;
    std::atomic<int> m_readyBufferCount{0};
    // Guards the count together with the pause/restart decision, so that a buffer done
    // and a buffer added at the same moment never leave a queued frame paused.
    CThreadLock m_lock;
    CAVOutput* m_pOutput = nullptr;
    const _TAUDIOINFO* m_pAudioInfo = nullptr;
    int m_nBufferSize = 0;
};
