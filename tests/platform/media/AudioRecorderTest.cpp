#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/FileCaptureSource.h"
#include "platform/media/ToneCaptureSource.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace platform;
using namespace platform::media;
using namespace std::chrono_literals;

namespace {

// Keeps the number of reports and the flag of the latest one, so a case can tell a missing report
// from an unsuccessful one.
struct FinishLog : AudioRecorderDelegate {
    int calls = 0;
    bool flag = false;
    void audioRecorderDidFinishRecordingSuccessfully(AudioRecorder&, bool f) override {
        ++calls;
        flag = f;
    }
};

class AudioRecorderTest : public ::testing::Test {
protected:
    // The factory is static and outlives the case; left in place, it would feed the next case's
    // recorder.
    void TearDown() override { AudioCaptureSource::setFactory(nullptr); }
    // Despite the extension, what the cases read back from this path is a wave file.
    std::filesystem::path path = paths::documents() / "speak.caf";
};

}  // namespace

// A full-scale-halved 1 kHz sine: RMS = 0.5/√2 → −9.03 dB, peak 0.5 → −6.02 dB.
TEST_F(AudioRecorderTest, OneKilohertzToneGivesItsDecibelReadingsAndAWaveFile) {
    ScopedManualClock clock;
    ToneCaptureSource::install(1000.0, 0.5);
    std::string error;
    auto recorder = AudioRecorder::create(path, AudioRecorderSettings{44100, 1, 16}, &error);
    ASSERT_TRUE(recorder) << error;
    auto delegate = std::make_shared<FinishLog>();
    recorder->setDelegate(delegate);
    ASSERT_TRUE(recorder->prepareToRecord());
    recorder->setMeteringEnabled(true);
    EXPECT_EQ(recorder->averagePowerForChannel(0), AudioRecorder::kSilence);
    ASSERT_TRUE(recorder->record());

    // 100 ms at 44100 Hz is 4410 samples, exactly 100 periods of the tone, so no partial period
    // skews the RMS.
    clock->advance(100ms);
    // The meters are refreshed by this call, so it has to follow the advance and precede the
    // readings.
    recorder->updateMeters();
    EXPECT_NEAR(recorder->averagePowerForChannel(0), -9.03, 0.05);
    EXPECT_NEAR(recorder->peakPowerForChannel(0), -6.02, 0.05);
    EXPECT_EQ(recorder->averagePowerForChannel(1), AudioRecorder::kSilence);  // no such channel
    clock->advance(1400ms);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 1.5);
    recorder->stop();
    // Stopping sets the time back to zero, so the length of a recording must be read before
    // stop().
    EXPECT_EQ(recorder->currentTime(), 0.0);
    // The finish report is waited for, not expected to have arrived by the time stop() returns.
    ASSERT_TRUE(testsupport::runUntil([&] { return delegate->calls == 1; }));
    EXPECT_TRUE(delegate->flag);

    auto bytes = readFile(path);
    ASSERT_TRUE(bytes);
    auto info = WaveFile::parse(*bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->dataOffset, 44u);
    EXPECT_EQ(info->dataSize, 66150u * 2);  // 1.5 s of 16-bit mono
    const auto* s = reinterpret_cast<const int16_t*>(bytes->data() + info->dataOffset);
    EXPECT_EQ(s[0], 0);
    // A period is 44.1 samples, so sample 11 lies almost on the first crest, at about 16383. The
    // tolerance of 1 lets the source round or truncate.
    EXPECT_NEAR(s[11], std::lround(std::sin(2 * M_PI * 1000 * 11 / 44100.0) * 0.5 * 32767), 1);
}

TEST_F(AudioRecorderTest, SilenceReadsTheFloorAndEightBitFilesAreUnsigned) {
    ScopedManualClock clock;
    // With amplitude 0 the source still delivers samples, all of them zero. Their level in
    // decibels has no finite value, so the meter must give its floor instead.
    ToneCaptureSource::install(1000.0, 0.0);
    auto recorder = AudioRecorder::create(path, AudioRecorderSettings{8000, 1, 8});
    ASSERT_TRUE(recorder);
    recorder->setMeteringEnabled(true);
    ASSERT_TRUE(recorder->record());
    clock->advance(500ms);
    recorder->updateMeters();
    EXPECT_EQ(recorder->averagePowerForChannel(0), AudioRecorder::kSilence);
    recorder->stop();
    auto info = WaveFile::readHeader(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.bitsPerChannel, 8);
    // 0.5 s at 8000 Hz with one byte a sample.
    EXPECT_EQ(info->dataSize, 4000u);
    // Byte 44 is the first after the header. Unsigned 8-bit sound has its middle at 128, so
    // silence is 128 and not 0; the cast is needed because char may be signed.
    EXPECT_EQ(static_cast<uint8_t>(readFile(path)->at(44)), 128);
}

TEST_F(AudioRecorderTest, FileSourceIsRecordedAsIsThenSilence) {
    ScopedManualClock clock;
    const auto source = paths::temporary() / "voice.wav";
    std::string samples;
    // A ramp from -16000 to 15960 in steps of 40: no value occurs twice, so a dropped, repeated or
    // shifted sample breaks the comparison.
    for (int i = 0; i < 800; ++i) {
        const int16_t v = static_cast<int16_t>(i * 40 - 16000);
        samples.push_back(static_cast<char>(v & 0xff));
        samples.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    ASSERT_TRUE(writeFileAtomically(source, WaveFile::header(AudioFormat::pcm16(8000, 1), 1600) + samples));
    FileCaptureSource::install(source);
    auto recorder = AudioRecorder::create(path, AudioRecorderSettings{8000, 1, 16});
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(recorder->record());
    // 200 ms asks for 1600 samples, twice the 800 in the file. The first 1600 bytes must be the
    // ramp, and the 1600 after it zeros.
    clock->advance(200ms);
    recorder->stop();
    auto bytes = readFile(path);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 44u + 3200u);
    EXPECT_EQ(bytes->substr(44, 1600), samples);
    EXPECT_EQ(bytes->substr(44 + 1600), std::string(1600, '\0'));
    // A file of another rate cannot feed an 11025 Hz recorder.
    EXPECT_FALSE(AudioRecorder::create(path, AudioRecorderSettings{11025, 1, 16}));
}

TEST_F(AudioRecorderTest, CreationFailsCleanlyWithoutADeviceOrWithBadSettings) {
    // Refuses to open, which is how a source reports that there is no device; the other overrides
    // exist only because the interface demands them.
    struct NoDevice : AudioCaptureSource {
        bool open(double, int) override { return false; }
        void start() override {}
        void stop() override {}
        size_t read(int16_t*, size_t) override { return 0; }
    };
    AudioCaptureSource::setFactory([] { return std::make_unique<NoDevice>(); });
    std::string error;
    EXPECT_FALSE(AudioRecorder::create(path, AudioRecorderSettings{}, &error));
    EXPECT_EQ(error, "no sound input device");
    // A working source comes back first, so that the two refusals below are due to three channels
    // and to 24 bits, not to the device.
    ToneCaptureSource::install(440, 0.5);
    EXPECT_FALSE(AudioRecorder::create(path, AudioRecorderSettings{44100, 3, 16}, &error));
    EXPECT_FALSE(AudioRecorder::create(path, AudioRecorderSettings{44100, 1, 24}, &error));
    // The folder does not exist, yet creation succeeds: an unwritable path shows only when
    // record() is called.
    auto unwritable = AudioRecorder::create(paths::documents() / "no/such/folder/x.caf", AudioRecorderSettings{});
    ASSERT_TRUE(unwritable);
    EXPECT_FALSE(unwritable->record());
}

TEST(AudioSession, PermissionInterruptionsAndCategories) {
    auto& session = AudioSession::sharedInstance();
    // The session is shared by the whole process, so it is reset here and again at the end to keep
    // state from leaking between cases.
    session.reset();
    EXPECT_EQ(session.recordPermission(), AudioSession::RecordPermission::Undetermined);
    session.setUndeterminedAnswer(false);
    // Starts as the opposite of the expected answer, so the check also proves that the callback
    // ran before the request returned.
    bool answer = true;
    session.requestRecordPermission([&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(session.recordPermission(), AudioSession::RecordPermission::Denied);
    session.setRecordPermission(AudioSession::RecordPermission::Granted);
    session.requestRecordPermission([&](bool granted) { answer = granted; });
    EXPECT_TRUE(answer);

    std::string error;
    EXPECT_TRUE(session.setCategory(AudioSession::CategoryPlayback, AudioSession::OptionMixWithOthers, &error));
    EXPECT_FALSE(session.setCategory("Loud", 0, &error));
    EXPECT_FALSE(error.empty());
    // A refused category leaves the earlier one in force.
    EXPECT_EQ(session.category(), AudioSession::CategoryPlayback);
    session.setActive(true);

    std::vector<int> heard;
    session.initialize([&](int state) { heard.push_back(state); });
    auto& nc = NotificationCenter::defaultCenter();
    auto token = nc.addObserver(AudioSession::InterruptionNotification, nullptr, [&](const Notification& n) {
        // Both listeners write to one list; adding 100 tells the notifications from the plain
        // callback.
        heard.push_back(100 + n.userInfo[AudioSession::InterruptionTypeKey].intValue());
    });
    session.beginInterruption();
    EXPECT_FALSE(session.isActive());
    session.endInterruption();
    nc.removeObserver(token);
    // Beginning gives state 1 and then type 1 as 101, ending gives 0 and then 100: the callback
    // comes before the notification each time.
    EXPECT_EQ(heard, (std::vector<int>{1, 101, 0, 100}));
    session.reset();
}
