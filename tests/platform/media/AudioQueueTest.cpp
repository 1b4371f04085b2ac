#include "platform/foundation/Clock.h"
#include "platform/media/AudioQueue.h"
#include "platform/media/RecordingAudioDevice.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace platform;
using namespace platform::media;
using namespace std::chrono_literals;

namespace {

// Counts buffer-done callbacks and the threads they ran on.
struct DoneLog {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<AudioQueueBuffer*> buffers;
    std::set<std::thread::id> threads;

    AudioQueue::Callback callback() {
        return [this](AudioQueue&, AudioQueueBuffer* b) {
            std::lock_guard<std::mutex> lock(mutex);
            buffers.push_back(b);
            threads.insert(std::this_thread::get_id());
            cv.notify_all();
        };
    }
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return testsupport::waitFor(cv, lock, [&] { return buffers.size() >= n; });
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return buffers.size();
    }
};

AudioQueueBuffer* filled(AudioQueue& q, uint32_t size, uint8_t seed) {
    AudioQueueBuffer* b = q.allocateBuffer(size);
    for (uint32_t i = 0; i < size; ++i) b->audioData[i] = static_cast<uint8_t>(seed + i * 7);
    b->audioDataByteSize = size;
    return b;
}

class AudioQueueTest : public ::testing::TestWithParam<RecordingAudioSink::Pace> {
protected:
    void TearDown() override { RecordingAudioDevice::uninstall(); }
};

}  // namespace

// Both paces: every byte comes out in order, and each buffer is handed back exactly once,
// on one thread that is not the caller's.
TEST_P(AudioQueueTest, PlaysBuffersByteExactInOrderWithOneCallbackEachOnItsOwnThread) {
    std::unique_ptr<ScopedManualClock> clock;
    if (GetParam() == RecordingAudioSink::Pace::RealTime) clock = std::make_unique<ScopedManualClock>();
    auto device = RecordingAudioDevice::install(GetParam());
    DoneLog log;
    int status = 1;
    auto queue = AudioQueue::newOutput(AudioFormat::pcm16(8000, 2), log.callback(), &status);
    ASSERT_TRUE(queue);
    EXPECT_EQ(status, AudioQueue::kNoErr);

    std::vector<uint8_t> expected;
    std::vector<AudioQueueBuffer*> enqueued;
    for (int i = 0; i < 6; ++i) {
        AudioQueueBuffer* b = filled(*queue, 3200, static_cast<uint8_t>(i * 31));  // 0.1 s each
        b->audioDataByteSize = 3200 - 4 * i;  // only part of some buffers is played
        expected.insert(expected.end(), b->audioData.begin(), b->audioData.begin() + b->audioDataByteSize);
        ASSERT_EQ(queue->enqueueBuffer(b), AudioQueue::kNoErr);
        enqueued.push_back(b);
    }
    EXPECT_EQ(queue->enqueueBuffer(enqueued[0]), AudioQueue::kErrBufferEnqueuedTwice);
    ASSERT_EQ(queue->start(), AudioQueue::kNoErr);
    if (clock) {
        // Nothing finishes before its time; each 0.1 s of clock plays one more buffer.
        EXPECT_EQ(log.count(), 0u);
        for (int i = 1; i <= 6; ++i) {
            (*clock)->advance(100ms);
            ASSERT_TRUE(log.waitFor(static_cast<size_t>(i)));
        }
    }
    ASSERT_TRUE(log.waitFor(6));
    auto sinks = device->openedSinks();
    ASSERT_EQ(sinks.size(), 1u);
    EXPECT_EQ(sinks[0]->played(), expected);
    EXPECT_EQ(sinks[0]->format().channels, 2);
    EXPECT_EQ(log.buffers, enqueued);
    EXPECT_EQ(log.threads.size(), 1u);
    EXPECT_EQ(log.threads.count(std::this_thread::get_id()), 0u);
    queue->dispose();
    EXPECT_TRUE(sinks[0]->isClosed());
    EXPECT_EQ(log.count(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Paces, AudioQueueTest,
                         ::testing::Values(RecordingAudioSink::Pace::RealTime,
                                           RecordingAudioSink::Pace::AsFastAsPossible),
                         [](const auto& info) {
                             return info.param == RecordingAudioSink::Pace::RealTime ? "RealTime" : "AsFastAsPossible";
                         });

// On a sound card that counts what it plays without keeping it.
TEST(AudioQueue, PausedQueueHoldsItsBuffersAndStopDropsThemWithoutCallbacks) {
    ScopedManualClock clock;
    auto device =
        RecordingAudioDevice::install(RecordingAudioSink::Pace::RealTime, true, RecordingAudioSink::Keep::CountOnly);
    DoneLog log;
    auto queue = AudioQueue::newOutput(AudioFormat::pcm16(8000, 1), log.callback());
    ASSERT_TRUE(queue);
    for (int i = 0; i < 4; ++i) queue->enqueueBuffer(filled(*queue, 1600, 1));  // 0.1 s each
    queue->start();
    clock->advance(100ms);
    ASSERT_TRUE(log.waitFor(1));
    queue->pause();
    clock->advance(1s);
    EXPECT_EQ(queue->enqueuedCount(), 3u);
    queue->start();
    clock->advance(100ms);
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(queue->stop(), AudioQueue::kNoErr);
    EXPECT_EQ(queue->enqueuedCount(), 0u);
    clock->advance(1s);
    EXPECT_EQ(log.count(), 2u);
    EXPECT_EQ(device->openedSinks()[0]->playedBuffers(), 2u);
    EXPECT_TRUE(device->openedSinks()[0]->played().empty());
    RecordingAudioDevice::uninstall();
}

TEST(AudioQueue, RefusesBadFormatsBadBuffersAndAMissingDevice) {
    auto missing = RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible, false);
    int status = 0;
    EXPECT_FALSE(AudioQueue::newOutput(AudioFormat::pcm16(8000, 1), nullptr, &status));
    EXPECT_EQ(status, AudioQueue::kErrNoDevice);
    RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible);
    EXPECT_FALSE(AudioQueue::newOutput(AudioFormat{8000, 3, 16, AudioFormat::kSignedIntegerPacked}, nullptr, &status));
    EXPECT_EQ(status, AudioQueue::kErrInvalidFormat);
    EXPECT_FALSE(AudioQueue::newOutput(AudioFormat{8000, 1, 8, AudioFormat::kSignedIntegerPacked}, nullptr, &status));

    auto queue = AudioQueue::newOutput(AudioFormat::pcm16(8000, 1), nullptr);
    ASSERT_TRUE(queue);
    auto other = AudioQueue::newOutput(AudioFormat::pcm16(8000, 1), nullptr);
    AudioQueueBuffer* b = queue->allocateBuffer(16);
    EXPECT_EQ(queue->enqueueBuffer(b), AudioQueue::kErrBufferEmpty);
    b->audioDataByteSize = 17;
    EXPECT_EQ(queue->enqueueBuffer(b), AudioQueue::kErrInvalidBuffer);
    b->audioDataByteSize = 16;
    EXPECT_EQ(other->enqueueBuffer(b), AudioQueue::kErrInvalidBuffer);
    EXPECT_EQ(queue->freeBuffer(b), AudioQueue::kNoErr);
    EXPECT_EQ(queue->freeBuffer(b), AudioQueue::kErrInvalidBuffer);
    EXPECT_EQ(queue->dispose(), AudioQueue::kNoErr);
    EXPECT_EQ(queue->allocateBuffer(16), nullptr);
    EXPECT_EQ(queue->start(), AudioQueue::kErrDisposed);
    RecordingAudioDevice::uninstall();
}

namespace {

// The system's time, but a wait on it parks its thread until the test opens the gate (the
// lock given up meanwhile): a queue's thread that is slow to run again.
class GateClock final : public Clock {
public:
    Nanos monotonic() const override { return m_system.monotonic(); }
    WallTime wall() const override { return m_system.wall(); }
    std::cv_status waitUntil(std::condition_variable&, std::unique_lock<std::mutex>& lock, Nanos) override {
        lock.unlock();
        {
            std::unique_lock<std::mutex> gate(m_mutex);
            ++m_parked;
            m_changed.notify_all();
            m_changed.wait(gate, [this] { return m_open; });
            --m_parked;
            m_changed.notify_all();
        }
        lock.lock();
        return std::cv_status::no_timeout;
    }
    bool waitForParked() {
        std::unique_lock<std::mutex> gate(m_mutex);
        return testsupport::waitFor(m_changed, gate, [this] { return m_parked > 0; });
    }
    // Opens the gate and waits until nobody is inside.
    bool open() {
        std::unique_lock<std::mutex> gate(m_mutex);
        m_open = true;
        m_changed.notify_all();
        return testsupport::waitFor(m_changed, gate, [this] { return m_parked == 0; });
    }

private:
    SystemClock m_system;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_parked = 0;
    bool m_open = false;
};

}  // namespace

// Disposing does not wait for the queue's thread to run again: the owner (the main thread,
// when a screen with a voice player goes) goes on while the thread ends by itself later.
TEST(AudioQueue, DisposeDoesNotWaitForTheQueuesThread) {
    // Kept for the process: the let-go thread may still be returning from its wait on it.
    static std::vector<std::shared_ptr<GateClock>> kept;
    auto clock = kept.emplace_back(std::make_shared<GateClock>());
    Clock::install(clock);
    // However the case ends, the gate opens and the system clock is back for the next one.
    const std::unique_ptr<GateClock, void (*)(GateClock*)> restore(clock.get(), [](GateClock* gate) {
        gate->open();
        Clock::install(nullptr);
    });
    auto device = RecordingAudioDevice::install(RecordingAudioSink::Pace::RealTime);
    DoneLog log;
    auto queue = AudioQueue::newOutput(AudioFormat::pcm16(8000, 1), log.callback());
    ASSERT_TRUE(queue);
    queue->enqueueBuffer(filled(*queue, 1600, 1));  // 0.1 s
    queue->start();
    ASSERT_TRUE(clock->waitForParked());  // resting until the buffer ends

    std::mutex m;
    std::condition_variable cv;
    bool disposed = false;
    std::thread owner([&] {
        EXPECT_EQ(queue->dispose(), AudioQueue::kNoErr);
        std::lock_guard<std::mutex> lock(m);
        disposed = true;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        EXPECT_TRUE(testsupport::waitFor(cv, lock, [&] { return disposed; })) << "dispose waited for the thread";
    }
    EXPECT_TRUE(device->openedSinks()[0]->isClosed());
    // The thread, let go, ends without handing anything back.
    EXPECT_TRUE(clock->open());
    owner.join();
    EXPECT_EQ(log.count(), 0u);
    queue.reset();
    RecordingAudioDevice::uninstall();
}

// The owner may stop or dispose the queue from its own callback (the media engine pauses
// there when its last buffer played).
TEST(AudioQueue, CallbackMayPauseStopAndDisposeItsQueue) {
    auto device = RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible);
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    std::unique_ptr<AudioQueue> queue;
    queue = AudioQueue::newOutput(AudioFormat::pcm16(8000, 1), [&](AudioQueue& q, AudioQueueBuffer*) {
        q.pause();
        q.stop();
        std::unique_ptr<AudioQueue> mine;
        {
            std::lock_guard<std::mutex> lock(m);
            ++calls;
            mine = std::move(queue);
        }
        mine.reset();  // destroyed on its own thread
        std::lock_guard<std::mutex> lock(m);
        cv.notify_all();
    });
    ASSERT_TRUE(queue);
    {
        std::lock_guard<std::mutex> lock(m);
        queue->enqueueBuffer(filled(*queue, 64, 2));
        queue->enqueueBuffer(filled(*queue, 64, 3));
        queue->start();
    }
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(testsupport::waitFor(cv, lock, [&] { return calls == 1 && !queue; }));
    RecordingAudioDevice::uninstall();
}
