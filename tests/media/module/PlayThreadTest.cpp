// The play thread's queues and pacing, driven pass by pass under the manual clock through
// a stand-in output that records what it is asked to decode.

#include "ModuleTestSupport.h"
#include "media/manager/COutput.h"
#include "media/manager/CPlayThread.h"
#include "media/util/AVUtil.h"
#include "platform/foundation/Clock.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using moduletest::Bytes;

namespace {

// Decodes nothing: records the first byte of each unit (its id) in order.
class StandInOutput : public COutput {
public:
    StandInOutput() : COutput(5, nullptr) {}
    ~StandInOutput() override { Close(); }
    bool DecodeVideoData(const uint8_t* bytes, int) override {
        std::lock_guard<std::mutex> lock(mutex);
        video.push_back(bytes[0]);
        changed.notify_all();
        return true;
    }
    bool DecodeAudioData(const uint8_t* bytes, int) override {
        if (block) {
            entered.set_value();
            release.get_future().wait();
        }
        std::lock_guard<std::mutex> lock(mutex);
        audio.push_back(bytes[0]);
        audioThreads.push_back(std::this_thread::get_id());
        changed.notify_all();
        return true;
    }
    int32_t GetAudioBufferCount() override { return buffers; }
    int32_t GetAudioPlayedIn() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++playedInAsked;
        changed.notify_all();
        return playedIn;
    }
    void OnDeleteOutput() override { deleted = true; }
    std::vector<int> Video() {
        std::lock_guard<std::mutex> lock(mutex);
        return video;
    }
    std::vector<int> Audio() {
        std::lock_guard<std::mutex> lock(mutex);
        return audio;
    }
    std::vector<std::thread::id> AudioThreads() {
        std::lock_guard<std::mutex> lock(mutex);
        return audioThreads;
    }
    // Waits until the loop asked the player when its buffer ends.
    bool WaitPlayedInAsked() {
        std::unique_lock<std::mutex> lock(mutex);
        return testsupport::waitFor(changed, lock, [&] { return playedInAsked > 0; });
    }
    // Waits until `audios` audio and `videos` video units were decoded.
    bool WaitDecoded(size_t audios, size_t videos) {
        std::unique_lock<std::mutex> lock(mutex);
        return testsupport::waitFor(changed, lock, [&] { return audio.size() == audios && video.size() == videos; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> video;
    std::vector<int> audio;
    std::vector<std::thread::id> audioThreads;  // where each audio unit was decoded
    std::atomic<int> buffers{0};
    std::atomic<int> playedIn{-1};  // what the player says: ms until its buffer ends
    int playedInAsked = 0;          // guarded by mutex
    std::atomic<bool> deleted{false};
    bool block = false;
    std::promise<void> entered;
    std::promise<void> release;
};

Bytes Unit(uint8_t id, uint8_t repeat = 0) {
    return Bytes{id, 1, 2, repeat, 0};  // the repeat flag sits at length - 2
}

class PlayThreadTest : public ::testing::Test {
protected:
    void SetUp() override { thread.SetOutput(&output); }
    void Advance(int ms) { clock->advance(std::chrono::milliseconds(ms)); }
    void AddVideo(uint8_t id, uint8_t repeat = 0) {
        const Bytes u = Unit(id, repeat);
        thread.AddVideoData(u.data(), static_cast<int>(u.size()));
    }
    void AddAudio(uint8_t id) {
        const Bytes u = Unit(id);
        thread.AddAudioData(u.data(), static_cast<int>(u.size()));
    }
    // As the UDP thread hands a unit over: queued without waking the loop, then played here
    // when due.
    void QueueAndPlay(uint8_t id) {
        const Bytes u = Unit(id);
        thread.QueueAudioData(u.data(), static_cast<int>(u.size()));
        thread.PlayQueued();
    }

    platform::ScopedManualClock clock;
    StandInOutput output;
    CPlayThread thread;
};

TEST_F(PlayThreadTest, VideoLeadingTheHeardAudioByMoreThan100msWaits) {
    // The audio heard arrived (buffers − 1) × the audio interval before the last decoded
    // unit (time T). A frame is shown when it arrived at most 100 ms after that.
    struct Case {
        int buffers;
        int audioRate;  // frames a second: 25 → 40 ms, 10 → 100 ms
        int arrival;    // ms after T, also the time of the pass
        bool shown;
    } cases[] = {{3, 25, 20, true},   {3, 25, 21, false}, {1, 10, 100, true},
                 {1, 10, 101, false}, {0, 10, 100, true}, {0, 10, 101, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buffers << " buffers, +" << c.arrival);
        CPlayThread t;
        StandInOutput out;
        t.SetOutput(&out);
        t.SetIntervals(25, c.audioRate);
        out.buffers = c.buffers;
        const Bytes audio = Unit(1);
        t.AddAudioData(audio.data(), static_cast<int>(audio.size()));
        t.PlayAudioFromBuffer();
        const uint32_t T = AVGetTickCount();
        EXPECT_EQ(t.GetLastAudioTime(), T);
        Advance(c.arrival);
        const Bytes video = Unit(9);
        t.AddVideoData(video.data(), static_cast<int>(video.size()));
        t.PlayVideoFromBuffer();
        EXPECT_EQ(out.Video().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(t.GetVideoCount(), c.shown ? 0 : 1);
        EXPECT_EQ(t.GetLastAudioTime(), T);  // still audio-paced
    }
}

TEST_F(PlayThreadTest, VideoRunsFreeOnceAudioIsSilentForItsIntervalPlus41ms) {
    thread.SetIntervals(25, 25);
    output.buffers = 3;
    AddAudio(1);
    thread.PlayAudioFromBuffer();
    Advance(80);
    AddVideo(7);  // arrived 160 ms after the audio heard (T − 80): held while paced
    thread.PlayVideoFromBuffer();
    EXPECT_TRUE(output.Video().empty());
    EXPECT_NE(thread.GetLastAudioTime(), 0u);
    Advance(1);
    thread.PlayVideoFromBuffer();
    EXPECT_EQ(output.Video(), std::vector<int>{7});
    EXPECT_EQ(thread.GetLastAudioTime(), 0u);
}

TEST_F(PlayThreadTest, FreeRunningShowsTheFirstFrameAtOnceThenEveryHalfInterval) {
    thread.SetIntervals(25, 25);  // 40 ms a frame: one every 20 ms while a backlog lasts
    for (uint8_t id = 1; id <= 3; ++id) AddVideo(id);
    thread.PlayVideoFromBuffer();
    thread.PlayVideoFromBuffer();
    EXPECT_EQ(output.Video(), std::vector<int>{1});
    Advance(19);
    thread.PlayVideoFromBuffer();
    EXPECT_EQ(output.Video().size(), 1u);
    Advance(1);
    thread.PlayVideoFromBuffer();
    EXPECT_EQ(output.Video(), (std::vector<int>{1, 2}));
}

TEST_F(PlayThreadTest, FrameRatesOfZeroLeaveTheStreamsUnpaced) {
    thread.SetIntervals(0, 0);
    EXPECT_EQ(thread.GetVideoInterval(), 0u);
    EXPECT_EQ(thread.GetAudioInterval(), 0u);
    for (uint8_t id = 1; id <= 3; ++id) AddVideo(id);
    for (int i = 0; i < 3; ++i) thread.PlayVideoFromBuffer();
    EXPECT_EQ(output.Video(), (std::vector<int>{1, 2, 3}));
}

TEST_F(PlayThreadTest, DropModeAbove100KeepsOnlyRepeatedFramesUntil30Remain) {
    thread.SetIntervals(0, 0);
    for (int i = 0; i < 101; ++i) AddVideo(1);
    ASSERT_EQ(thread.GetVideoCount(), 101);
    AddVideo(2, 0);  // not marked for repetition: dropped
    EXPECT_EQ(thread.GetVideoCount(), 101);
    AddVideo(3, 1);
    EXPECT_EQ(thread.GetVideoCount(), 102);
    const Bytes tooShort{4};
    thread.AddVideoData(tooShort.data(), 1);  // no repeat flag at all
    EXPECT_EQ(thread.GetVideoCount(), 102);
    while (thread.GetVideoCount() > 31) thread.PlayVideoFromBuffer();
    AddVideo(5, 0);
    EXPECT_EQ(thread.GetVideoCount(), 31);
    thread.PlayVideoFromBuffer();
    AddVideo(6, 0);  // 30 queued: drop mode ends
    AddVideo(7, 0);
    EXPECT_EQ(thread.GetVideoCount(), 32);
}

TEST_F(PlayThreadTest, EmptyUnitsAreNotQueued) {
    const uint8_t byte = 1;
    thread.AddVideoData(&byte, 0);
    thread.AddAudioData(&byte, 0);
    thread.AddVideoData(nullptr, 5);
    EXPECT_EQ(thread.GetVideoCount(), 0);
    EXPECT_EQ(thread.GetAudioCount(), 0);
}

TEST_F(PlayThreadTest, AudioGoesFirstInAPassAndOneUnitOfEachPerPass) {
    thread.SetIntervals(0, 0);
    AddAudio(1);
    AddAudio(2);
    AddVideo(3);
    AddVideo(4);
    ASSERT_TRUE(thread.Start());
    // The loop runs its first pass at once and then rests until the clock moves.
    ASSERT_TRUE(output.WaitDecoded(1, 1));
    EXPECT_EQ(thread.GetAudioCount(), 1);
    EXPECT_EQ(thread.GetVideoCount(), 1);
    Advance(10);
    ASSERT_TRUE(output.WaitDecoded(2, 2));
    thread.StopThread();
    EXPECT_TRUE(output.deleted);
    EXPECT_EQ(output.Audio(), (std::vector<int>{1, 2}));
    EXPECT_EQ(output.Video(), (std::vector<int>{3, 4}));
}

// The loop rests until there is work: a unit queued while it rests is decoded without the
// clock moving; the next unit of the same stream waits out its 10 ms, and a free-running
// frame half its interval.
TEST_F(PlayThreadTest, AQueuedUnitWakesTheRestingLoopAndTheNextWaitsItsTurn) {
    thread.SetIntervals(25, 25);  // frames 40 ms apart: 20 ms between frames while free
    ASSERT_TRUE(thread.Start());
    AddVideo(1);
    ASSERT_TRUE(output.WaitDecoded(0, 1));
    AddVideo(2);
    Advance(19);
    EXPECT_EQ(thread.GetVideoCount(), 1);
    Advance(1);
    ASSERT_TRUE(output.WaitDecoded(0, 2));
    AddAudio(3);
    ASSERT_TRUE(output.WaitDecoded(1, 2));
    AddAudio(4);
    Advance(9);
    EXPECT_EQ(thread.GetAudioCount(), 1);
    Advance(1);
    ASSERT_TRUE(output.WaitDecoded(2, 2));
    thread.StopThread();
    EXPECT_EQ(output.Audio(), (std::vector<int>{3, 4}));
    EXPECT_EQ(output.Video(), (std::vector<int>{1, 2}));
}

// A frame held for the audio heard is looked at again when the player says its buffer ends
// (plus 2 ms for the player to count it), not every period: the buffer that ends 35 ms after
// the frame arrived releases it 37 ms after, where a look every 20 ms would wait 40.
TEST_F(PlayThreadTest, AFrameHeldForTheAudioHeardIsShownWhenThePlayersBufferEnds) {
    thread.SetIntervals(25, 25);  // audio 40 ms a unit: with 3 buffers the audio heard is T − 80
    output.buffers = 3;
    output.playedIn = 35;
    AddAudio(1);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(output.WaitDecoded(1, 0));  // at T
    // The loop rests before the clock moves: a pass still under way would measure the frame's
    // wait from T.
    ASSERT_TRUE(clock->waitForWaiters(1, testsupport::kWaitBound));
    Advance(21);
    AddVideo(2);  // T + 21 leads T − 80 by more than 100 ms
    ASSERT_TRUE(output.WaitPlayedInAsked());
    Advance(36);
    output.buffers = 2;  // the buffer ended: the audio heard is T − 40
    EXPECT_EQ(thread.GetVideoCount(), 1);
    Advance(1);
    ASSERT_TRUE(output.WaitDecoded(1, 1));
    thread.StopThread();
    EXPECT_EQ(output.Video(), (std::vector<int>{2}));
}

// A thread that queues units and plays them itself decodes what is due at once and leaves
// the rest queued. A unit that falls due later is the loop's, which is woken for it when
// its rest (a second, with nothing queued) would end later.
TEST_F(PlayThreadTest, TheQueueingThreadPlaysWhatIsDueAndLeavesTheRestToTheLoop) {
    thread.SetIntervals(25, 25);
    QueueAndPlay(1);
    EXPECT_EQ(output.Audio(), std::vector<int>{1});  // decoded before PlayQueued returned
    QueueAndPlay(2);
    EXPECT_EQ(thread.GetAudioCount(), 1);  // it waits out the 10 ms after the first
    ASSERT_TRUE(thread.Start());           // a started loop plays its first unit at once
    ASSERT_TRUE(output.WaitDecoded(2, 0));
    QueueAndPlay(3);
    EXPECT_EQ(thread.GetAudioCount(), 1);
    Advance(10);
    ASSERT_TRUE(output.WaitDecoded(3, 0));
    thread.StopThread();
    const std::vector<std::thread::id> where = output.AudioThreads();
    EXPECT_EQ(where[0], std::this_thread::get_id());
    EXPECT_NE(where[1], std::this_thread::get_id());
    EXPECT_NE(where[2], std::this_thread::get_id());
}

// Driven by another thread (the UDP thread, which wakes for its datagrams anyway), the play
// thread leaves the passes that fall due to it: the driving thread runs one when NextDueDelay
// says so. Should nobody drive, the loop plays a unit kDrivenBackstop after it fell due.
TEST_F(PlayThreadTest, ADrivenLoopLeavesThePassesThatFallDueToTheDrivingThread) {
    thread.SetIntervals(25, 25);
    thread.SetSleepTime(10);
    thread.SetDriven(true);
    EXPECT_EQ(thread.NextDueDelay(), CPlayThread::kNoDue);
    QueueAndPlay(1);
    QueueAndPlay(2);
    EXPECT_EQ(thread.GetAudioCount(), 1);  // it waits out the 10 ms after the first
    EXPECT_EQ(thread.NextDueDelay(), 10u);
    Advance(9);
    thread.RunDue();
    EXPECT_EQ(thread.GetAudioCount(), 1);
    Advance(1);
    EXPECT_EQ(thread.NextDueDelay(), 0u);
    thread.RunDue();
    EXPECT_EQ(thread.GetAudioCount(), 0);
    EXPECT_EQ(thread.NextDueDelay(), CPlayThread::kNoDue);

    ASSERT_TRUE(thread.Start());
    AddAudio(3);  // the started loop plays its first unit at once
    ASSERT_TRUE(output.WaitDecoded(3, 0));
    AddAudio(4);  // due 10 ms later, and nobody drives
    Advance(10 + CPlayThread::kDrivenBackstop);
    ASSERT_TRUE(output.WaitDecoded(4, 0));
    thread.StopThread();
    const std::vector<std::thread::id> where = output.AudioThreads();
    EXPECT_EQ(where[0], std::this_thread::get_id());
    EXPECT_EQ(where[1], std::this_thread::get_id());
    EXPECT_NE(where[3], std::this_thread::get_id());
}

TEST(PlayThreadStop, ReturnsWithinItsBoundWhenTheLoopHangsAndEmptiesTheQueues) {
    StandInOutput output;
    output.block = true;
    {
        CPlayThread thread;
        thread.SetOutput(&output);
        const Bytes unit = Unit(1);
        thread.AddAudioData(unit.data(), static_cast<int>(unit.size()));
        ASSERT_TRUE(thread.Start());
        output.entered.get_future().wait();
        for (int i = 0; i < 5; ++i) {
            thread.AddVideoData(unit.data(), static_cast<int>(unit.size()));
            thread.AddAudioData(unit.data(), static_cast<int>(unit.size()));
        }
        const auto start = std::chrono::steady_clock::now();
        thread.StopThread();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, 100ms);
        EXPECT_LT(waited, 2s);
        EXPECT_EQ(thread.GetVideoCount(), 0);
        EXPECT_EQ(thread.GetAudioCount(), 0);
        EXPECT_FALSE(output.deleted);
        output.release.set_value();
    }  // the destructor waits for the loop to end
    EXPECT_TRUE(output.deleted);
}

}  // namespace
