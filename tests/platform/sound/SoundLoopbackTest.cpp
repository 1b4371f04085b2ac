// Sound through the desktop's sound server (a private PulseAudio null sink of the program's own,
// its monitor the default source): a 440 Hz tone played by an output audio queue through OpenAL, as the room
// plays its sound, comes back through OpenAL capture into a voice-post recording, at the level
// it was played.
#include "PrivateSoundServer.h"
#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioQueue.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/WaveFile.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

using namespace platform::media;

namespace {

constexpr double kRate = 44100;
constexpr double kTone = 440;
constexpr double kAmplitude = 0.5;  // of full scale: -9 dB as an RMS level

// Buffers of 100 ms the player keeps queued: more in a slower build, where the queue's thread
// gets its turns later.
constexpr int kBuffers = 3 * platform::kBuildSlowdown;

// Plays the tone until destroyed: each buffer handed back is refilled and enqueued again.
class TonePlayer {
public:
    TonePlayer() {
        int status = 0;
        m_queue = AudioQueue::newOutput(
            AudioFormat::pcm16(kRate, 1),
            [this](AudioQueue& queue, AudioQueueBuffer* buffer) { refill(queue, buffer); }, &status);
        if (!m_queue) return;
        for (int i = 0; i < kBuffers; ++i) refill(*m_queue, m_queue->allocateBuffer(4410 * 2));
        m_queue->start();
    }
    ~TonePlayer() {
        if (m_queue) m_queue->dispose();
    }
    bool playing() const { return m_queue != nullptr; }
    // Buffers the output has played and handed back.
    int played() const { return m_refills.load() - kBuffers; }

private:
    void refill(AudioQueue& queue, AudioQueueBuffer* buffer) {
        auto* samples = reinterpret_cast<int16_t*>(buffer->audioData.data());
        const size_t count = buffer->capacity() / 2;
        for (size_t i = 0; i < count; ++i, ++m_sample)
            samples[i] = static_cast<int16_t>(
                std::lround(32767 * kAmplitude * std::sin(2 * std::numbers::pi * kTone * m_sample / kRate)));
        buffer->audioDataByteSize = static_cast<uint32_t>(count * 2);
        queue.enqueueBuffer(buffer);
        ++m_refills;
    }
    std::unique_ptr<AudioQueue> m_queue;
    std::atomic<int> m_refills = 0;
    uint64_t m_sample = 0;  // only the queue's thread refills once started
};

struct Analysis {
    double rmsDb = -160;
    double toneShare = 0;  // of the power, the part at the tone's frequency
};

// Goertzel's filter at the tone's frequency against the whole power of `samples`.
Analysis analyse(const std::vector<int16_t>& samples, double rate) {
    const double w = 2 * std::numbers::pi * kTone / rate;
    double s1 = 0, s2 = 0, power = 0;
    for (int16_t raw : samples) {
        const double x = raw / 32768.0;
        power += x * x;
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = static_cast<double>(samples.size());
    const double tonePower = (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) * 2 / (n * n);
    Analysis a;
    if (power > 0) {
        a.rmsDb = 10 * std::log10(power / n);
        a.toneShare = tonePower / (power / n);
    }
    return a;
}

// One server for the whole program, started by the first case: the output device, once open,
// stays open until the program's end (after the cases) closes it, and the server ends after that.
// A machine without PulseAudio skips the cases.
class SoundLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const soundtest::PrivateSoundServer server;
        if (server.state() == soundtest::PrivateSoundServer::State::Missing) GTEST_SKIP() << server.problem();
        ASSERT_EQ(server.state(), soundtest::PrivateSoundServer::State::Running) << server.problem();
    }
};

TEST_F(SoundLoopbackTest, ToneFromTheOutputComesBackThroughCaptureAtItsLevel) {
    const auto file =
        std::filesystem::temp_directory_path() / ("corvina-loopback-" + std::to_string(::getpid()) + ".wav");
    TonePlayer tone;
    ASSERT_TRUE(tone.playing()) << "no sound output device";
    // The recorder captures on its own thread: a meter timer looks at it, as a voice post's
    // screen does. The recording starts once the tone reaches the sink (a fresh device takes a
    // while to start).
    auto meter = platform::Timer::scheduled(std::chrono::milliseconds(50), true, [](platform::Timer&) {});
    ASSERT_TRUE(testsupport::runUntil([&] { return tone.played() > 0; }));
    std::string error;
    auto recorder = AudioRecorder::create(file, AudioRecorderSettings{kRate, 1, 16}, &error);
    ASSERT_TRUE(recorder) << error;
    ASSERT_TRUE(recorder->record());
    // A capture stream that has just started may hand over a stretch of silence first (over a
    // second in a slower build): the last second of the recording is judged.
    ASSERT_TRUE(testsupport::runUntil([&] { return recorder->currentTime() >= 1.0 + platform::kBuildSlowdown; }));
    meter->invalidate();
    recorder->stop();

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    const auto info = WaveFile::parse(bytes);
    ASSERT_TRUE(info);
    const size_t count = info->dataSize / 2;
    std::vector<int16_t> samples(count);
    std::memcpy(samples.data(), bytes.data() + info->dataOffset, count * 2);
    // The last second.
    ASSERT_GE(samples.size(), static_cast<size_t>(kRate));
    samples.erase(samples.begin(), samples.end() - static_cast<ptrdiff_t>(kRate));
    const Analysis a = analyse(samples, info->format.sampleRate);
    // A mono source sits in the middle of the stereo sink, 3 dB down on each side (the pan
    // law), and comes back as the mean of the two.
    const double expectedDb = 20 * std::log10(kAmplitude / std::sqrt(2.0)) - 3;
    EXPECT_GT(a.toneShare, 0.9) << "level " << a.rmsDb << " dB";
    EXPECT_NEAR(a.rmsDb, expectedDb, 3.0) << "tone share " << a.toneShare;
}

}  // namespace
