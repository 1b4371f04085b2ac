#include "platform/media/AudioQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include <pthread.h>

namespace platform::media {

struct AudioQueue::State {
    std::mutex mutex;
    std::condition_variable wake;  // work for the queue's thread
    std::condition_variable callbackDone;
    std::shared_ptr<AudioSink> sink;
    Callback callback;
    AudioQueue* owner = nullptr;  // cleared by dispose
    std::list<AudioQueueBuffer> buffers;
    std::deque<AudioQueueBuffer*> pending;   // enqueued, not yet on the sink
    std::deque<AudioQueueBuffer*> inFlight;  // on the sink, not yet finished
    enum class Run { Stopped, Running, Paused } run = Run::Stopped;
    bool disposed = false;
    bool inCallback = false;
    // The queue's thread is resting: until `restUntil`, or until woken when that is empty.
    bool resting = false;
    std::optional<Nanos> restUntil;
    uint64_t generation = 0;  // bumped by stop: finished buffers of an older run are dropped
    std::thread thread;
    std::thread::id threadId;

    bool owns(AudioQueueBuffer* b) const {
        return std::any_of(buffers.begin(), buffers.end(), [b](const AudioQueueBuffer& x) { return &x == b; });
    }
    bool isQueued(AudioQueueBuffer* b) const {
        return std::find(pending.begin(), pending.end(), b) != pending.end() ||
               std::find(inFlight.begin(), inFlight.end(), b) != inFlight.end();
    }
    void waitForCallback(std::unique_lock<std::mutex>& lock) {
        if (std::this_thread::get_id() == threadId) return;
        callbackDone.wait(lock, [this] { return !inCallback; });
    }
    // Hands enqueued buffers to the sink while it has room (under the lock). Done by the
    // caller of start() and enqueueBuffer() too, so playback begins at once.
    void feed() {
        while (run == Run::Running && !pending.empty() && inFlight.size() < sink->maxInFlight()) {
            AudioQueueBuffer* b = pending.front();
            pending.pop_front();
            inFlight.push_back(b);
            sink->submit(b->audioData.data(), b->audioDataByteSize);
        }
    }
    // The time the queue's thread must next look at the sink: when its oldest buffer ends.
    std::optional<Nanos> nextLook() const { return inFlight.empty() ? std::nullopt : sink->nextCompletion(); }
    // After buffers were handed to the sink or playback resumed (under the lock): whether the
    // resting thread must look at the sink earlier than it planned to. It is not woken per
    // buffer, and the caller wakes it after unlocking, so that it does not block on the lock.
    bool mustLookSooner() const {
        // A running thread looks at the sink before it rests again; one with nothing on the
        // sink has nothing to hand back.
        if (!resting || inFlight.empty()) return false;
        // No completion time: the sink finished the buffers already (or cannot say when).
        const std::optional<Nanos> next = nextLook();
        return !restUntil || !next || *next < *restUntil;
    }
    void loop(std::shared_ptr<State> self);
};

void AudioQueue::State::loop(std::shared_ptr<State> self) {
    (void)self;  // keeps this state alive while the thread runs
    pthread_setname_np(pthread_self(), "audio-queue");
    std::unique_lock<std::mutex> lock(mutex);
    std::deque<AudioQueueBuffer*> finished;
    while (!disposed) {
        feed();
        for (size_t n = inFlight.empty() ? 0 : sink->collectPlayed(); n > 0 && !inFlight.empty(); --n) {
            finished.push_back(inFlight.front());
            inFlight.pop_front();
        }
        if (!finished.empty()) {
            const uint64_t gen = generation;
            while (!finished.empty() && !disposed && gen == generation) {
                AudioQueueBuffer* b = finished.front();
                finished.pop_front();
                AudioQueue* q = owner;
                if (q == nullptr || !callback) continue;
                inCallback = true;
                lock.unlock();
                callback(*q, b);
                lock.lock();
                inCallback = false;
                callbackDone.notify_all();
            }
            finished.clear();
            continue;
        }
        restUntil = nextLook();
        resting = true;
        if (restUntil) {
            Clock::current().waitUntil(wake, lock, *restUntil);
        } else {
            wake.wait(lock);
        }
        resting = false;
    }
}

AudioQueue::AudioQueue(const AudioFormat& format, std::shared_ptr<State> state)
    : m_format(format), m_state(std::move(state)) {}

std::unique_ptr<AudioQueue> AudioQueue::newOutput(const AudioFormat& format, Callback callback, int* status) {
    if (status != nullptr) *status = kNoErr;
    if (!format.isPlayable()) {
        if (status != nullptr) *status = kErrInvalidFormat;
        return nullptr;
    }
    auto sink = AudioSink::create();
    if (!sink || !sink->open(format)) {
        if (status != nullptr) *status = kErrNoDevice;
        return nullptr;
    }
    auto state = std::make_shared<State>();
    state->sink = std::move(sink);
    state->callback = std::move(callback);
    state->sink->pause();  // a new queue is stopped until start()
    std::unique_ptr<AudioQueue> queue(new AudioQueue(format, state));
    state->owner = queue.get();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->thread = std::thread([state] { state->loop(state); });
    state->threadId = state->thread.get_id();
    return queue;
}

AudioQueue::~AudioQueue() { dispose(); }

AudioQueueBuffer* AudioQueue::allocateBuffer(uint32_t capacity) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->disposed || capacity == 0) return nullptr;
    m_state->buffers.emplace_back();
    m_state->buffers.back().audioData.assign(capacity, 0);
    return &m_state->buffers.back();
}

int AudioQueue::freeBuffer(AudioQueueBuffer* buffer) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->disposed) return kErrDisposed;
    if (!m_state->owns(buffer) || m_state->isQueued(buffer)) return kErrInvalidBuffer;
    m_state->buffers.remove_if([buffer](const AudioQueueBuffer& x) { return &x == buffer; });
    return kNoErr;
}

int AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (m_state->disposed) return kErrDisposed;
    if (!m_state->owns(buffer) || buffer->audioDataByteSize > buffer->capacity()) return kErrInvalidBuffer;
    if (buffer->audioDataByteSize == 0) return kErrBufferEmpty;
    if (m_state->isQueued(buffer)) return kErrBufferEnqueuedTwice;
    m_state->pending.push_back(buffer);
    m_state->feed();
    const bool wake = m_state->mustLookSooner();
    lock.unlock();
    if (wake) m_state->wake.notify_all();
    return kNoErr;
}

int AudioQueue::start() {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (m_state->disposed) return kErrDisposed;
    if (m_state->run == State::Run::Running) return kNoErr;
    m_state->run = State::Run::Running;
    m_state->sink->resume();
    m_state->feed();
    const bool wake = m_state->mustLookSooner();
    lock.unlock();
    if (wake) m_state->wake.notify_all();
    return kNoErr;
}

int AudioQueue::pause() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->disposed) return kErrDisposed;
    if (m_state->run == State::Run::Running) {
        m_state->run = State::Run::Paused;
        m_state->sink->pause();
        m_state->wake.notify_all();
    }
    return kNoErr;
}

int AudioQueue::stop() {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (m_state->disposed) return kErrDisposed;
    m_state->run = State::Run::Stopped;
    m_state->sink->flush();
    m_state->sink->pause();
    m_state->pending.clear();
    m_state->inFlight.clear();
    ++m_state->generation;
    m_state->wake.notify_all();
    m_state->waitForCallback(lock);
    return kNoErr;
}

int AudioQueue::dispose() {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (m_state->disposed) return kErrDisposed;
    m_state->disposed = true;
    m_state->owner = nullptr;
    m_state->sink->flush();
    m_state->sink->close();
    m_state->pending.clear();
    m_state->inFlight.clear();
    m_state->wake.notify_all();
    // A callback under way ends before the queue goes (it was handed this queue). The thread is
    // not waited for: it holds the state, finds the queue disposed and ends by itself, so that
    // an owner on the main thread does not wait for it to be scheduled.
    m_state->waitForCallback(lock);
    m_state->buffers.clear();
    if (m_state->thread.joinable()) m_state->thread.detach();
    return kNoErr;
}

bool AudioQueue::isRunning() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->run == State::Run::Running && !m_state->disposed;
}

std::optional<Nanos> AudioQueue::nextBufferDone() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->disposed || m_state->run != State::Run::Running) return std::nullopt;
    return m_state->nextLook();
}

size_t AudioQueue::enqueuedCount() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->pending.size() + m_state->inFlight.size();
}

}  // namespace platform::media
