#pragma once
// An output audio queue of signed 16-bit packed PCM: the owner allocates buffers, fills and
// enqueues them; the queue plays them in order on its sink and hands each one back through
// the buffer-done callback, which runs on the queue's own thread (never the caller's).
//
//   auto queue = AudioQueue::newOutput(AudioFormat::pcm16(8000, 1),
//       [](AudioQueue& q, AudioQueueBuffer* done) { ...refill or count... }, &status);
//   AudioQueueBuffer* b = queue->allocateBuffer(4096);
//   fill b->audioData, set b->audioDataByteSize; queue->enqueueBuffer(b); queue->start();
//
// stop() is immediate: buffers not yet played are dropped without a callback and belong to
// the owner again. stop(), dispose() and the destructor wait for a callback that is running
// on the queue's thread (unless called from that callback), so after they return no
// callback runs: do not call them while holding a lock that the callback takes.

#include "platform/media/AudioFormat.h"
#include "platform/media/AudioSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::media {

struct AudioQueueBuffer {
    std::vector<uint8_t> audioData;  // capacity = audioData.size()
    uint32_t audioDataByteSize = 0;  // bytes to play, set by the owner before enqueueing
    uint32_t capacity() const { return static_cast<uint32_t>(audioData.size()); }
};

class AudioQueue {
public:
    // Status codes (0 = success).
    static constexpr int kNoErr = 0;
    static constexpr int kErrInvalidFormat = -50;
    static constexpr int kErrNoDevice = -66681;
    static constexpr int kErrInvalidBuffer = -66687;
    static constexpr int kErrBufferEmpty = -66686;
    static constexpr int kErrBufferEnqueuedTwice = -66666;
    static constexpr int kErrDisposed = -66671;

    using Callback = std::function<void(AudioQueue& queue, AudioQueueBuffer* buffer)>;

    // A new, stopped queue playing on a sink of the installed kind. Null with *status set
    // when the format is not playable or there is no sound device.
    static std::unique_ptr<AudioQueue> newOutput(const AudioFormat& format, Callback callback, int* status = nullptr);

    ~AudioQueue();
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    // A buffer owned by the queue, valid until freeBuffer() or dispose(). Null after dispose.
    AudioQueueBuffer* allocateBuffer(uint32_t capacity);
    int freeBuffer(AudioQueueBuffer* buffer);
    int enqueueBuffer(AudioQueueBuffer* buffer);
    int start();
    int pause();
    int stop();
    int dispose();

    const AudioFormat& format() const { return m_format; }
    bool isRunning() const;
    // Buffers enqueued and not yet handed back.
    size_t enqueuedCount() const;
    // When the oldest buffer playing is expected to finish (Clock time); none when nothing
    // plays (stopped, paused, or no buffer on the sink).
    std::optional<Nanos> nextBufferDone() const;

    struct State;

private:
    AudioQueue(const AudioFormat& format, std::shared_ptr<State> state);
    AudioFormat m_format;
    std::shared_ptr<State> m_state;
};

}  // namespace platform::media
