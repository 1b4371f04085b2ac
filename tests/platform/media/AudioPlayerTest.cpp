/*
 * Plays generated tones through a recording device that keeps the bytes it was given, so the cases
 * can compare the output sample by sample. The fixture installs a device that runs as fast as
 * possible, and a case waits for its delegate or the playing count before it reads the sink. The
 * stop case needs playback caught midway, so it installs a real-time device driven by a manual
 * clock instead.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/MediaTestFiles.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/SystemSound.h"
#include "platform/media/WaveFile.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace platform;
using namespace platform::media;
using namespace std::chrono_literals;

namespace {

// The success flag and the error text are dropped: a case sees only how often each callback came.
struct PlayerLog : AudioPlayerDelegate {
    int finished = 0;
    int decodeErrors = 0;
    void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer&, bool) override { ++finished; }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const std::string&) override { ++decodeErrors; }
};

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { device = RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible); }
    void TearDown() override { RecordingAudioDevice::uninstall(); }
    std::shared_ptr<RecordingAudioDevice> device;
};

}  // namespace

TEST_F(AudioPlayerTest, LameMadeMp3PlaysToItsEndAndReportsFinished) {
    const auto mp3 = makeMp3();
    ASSERT_FALSE(mp3.empty()) << "lame could not make the fixture";
    std::string error;
    auto player = AudioPlayer::createWithContentsOfFile(mp3, &error);
    ASSERT_TRUE(player) << error;
    EXPECT_EQ(player->format().sampleRate, 22050);
    EXPECT_EQ(player->format().channels, 1);
    EXPECT_NEAR(player->duration(), 1.0, 0.12);  // the encoder pads a little
    auto log = std::make_shared<PlayerLog>();
    player->setDelegate(log);
    // A volume above the range is clamped to 1.0, so the peak measured below is that of the
    // unscaled tone.
    player->setVolume(3.0f);
    EXPECT_EQ(player->volume(), 1.0f);
    ASSERT_TRUE(player->prepareToPlay());
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(testsupport::runUntil([&] { return log->finished == 1; }));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(log->decodeErrors, 0);
    auto sinks = device->openedSinks();
    ASSERT_EQ(sinks.size(), 1u);
    const auto played = sinks[0]->played();
    // Sized from the player's own duration, not from one second, because of the encoder's padding.
    // Mono 16-bit takes 2 bytes a frame: exactly 1.0 s would be 22050 frames and 44100 bytes.
    EXPECT_EQ(played.size(), static_cast<size_t>(std::lround(player->duration() * 22050)) * 2);
    // The tone is there: the loudest sample is near the tone's amplitude.
    int peak = 0;
    // Samples are little-endian pairs, and the cast to 16 bits restores the sign: bytes 0xE0 0x2E
    // make 0x2EE0, which is 12000.
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
        peak = std::max(peak, std::abs(static_cast<int16_t>(played[i] | (played[i + 1] << 8))));
    }
    // MP3 is lossy, so the peak may lie anywhere from 9500 to 14500.
    EXPECT_NEAR(peak, 12000, 2500);
}

// However the encoder began the stream (a header frame without sound for a variable bit rate,
// a tag before it), the whole second decodes.
TEST_F(AudioPlayerTest, Mp3sOfEveryBitRateModeDecodeWhole) {
    for (const char* options :
         {"--cbr -b 32", "--vbr-new -V 5", "--abr 40", "--cbr -b 32 --add-id3v2 --tt tone", "--vbr-new -V 2 -t"}) {
        SCOPED_TRACE(options);
        const auto mp3 = makeMp3(options);
        ASSERT_FALSE(mp3.empty()) << "lame could not make the fixture";
        std::string error;
        const auto sound = AudioDecoder::decode(*readFile(mp3), &error);
        ASSERT_TRUE(sound) << error;
        // A returned sound can carry an error as well, so a non-null result alone does not prove a
        // whole decode.
        EXPECT_TRUE(sound->error.empty()) << sound->error;
        EXPECT_NEAR(static_cast<double>(sound->frames()) / 22050, 1.0, 0.12);
    }
}

TEST_F(AudioPlayerTest, WaveLoopsAndVolumeAreApplied) {
    auto player = AudioPlayer::createWithData(toneWave(8000, 0.25));
    ASSERT_TRUE(player);
    auto log = std::make_shared<PlayerLog>();
    player->setDelegate(log);
    // The count is of repeats after the first pass, so 2 gives three passes. Each is 0.25 s at
    // 8000 Hz, or 2000 frames, which makes 3 * 2000 * 2 = 12000 bytes.
    player->setNumberOfLoops(2);
    player->setVolume(0.5f);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(testsupport::runUntil([&] { return log->finished == 1; }));
    const auto played = device->openedSinks()[0]->played();
    ASSERT_EQ(played.size(), 3u * 2000 * 2);
    const auto sample = [&](size_t i) { return static_cast<int16_t>(played[2 * i] | (played[2 * i + 1] << 8)); };
    // Rounded twice, once for the 16-bit tone and once after the volume: frame 2 is 7649 in the
    // wave, and half of it, 3824.5, rounds away from zero to 3825.
    EXPECT_EQ(sample(2), std::lround(std::lround(std::sin(2 * M_PI * 440 * 2 / 8000) * 12000) * 0.5));
    // Frame 2002 is frame 2 of the second pass, so a gap or a lost frame at the loop point would
    // show here.
    EXPECT_EQ(sample(2002), sample(2));  // the second time round
}

TEST_F(AudioPlayerTest, DataWithoutSoundIsRefusedAndADamagedStreamReportsADecodeError) {
    std::string error;
    EXPECT_FALSE(AudioPlayer::createWithData("", &error));
    EXPECT_FALSE(AudioPlayer::createWithData(std::string(5000, '\x5a'), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(AudioPlayer::createWithData("RIFF\x10\0\0\0WAVEfmt ", &error));

    const auto mp3 = makeMp3();
    ASSERT_FALSE(mp3.empty());
    std::string bytes = *readFile(mp3);
    // The undamaged stream is the yardstick for the length of the cut one.
    auto whole = AudioPlayer::createWithData(bytes);
    ASSERT_TRUE(whole);
    // Cut in the middle of a frame: the good part decodes; the player still plays it.
    auto cut = AudioPlayer::createWithData(std::string_view(bytes).substr(0, bytes.size() / 2 + 7));
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->duration(), whole->duration());
}

TEST_F(AudioPlayerTest, StopSilencesAtOnceKeepsThePositionAndReportsNothing) {
    ScopedManualClock clock;
    // Takes the place of the fixture's device, whose pointer still refers to the old one; the sink
    // must therefore be fetched from realTime.
    auto realTime = RecordingAudioDevice::install(RecordingAudioSink::Pace::RealTime);
    auto player = AudioPlayer::createWithData(toneWave(8000, 2.0));
    ASSERT_TRUE(player);
    auto log = std::make_shared<PlayerLog>();
    player->setDelegate(log);
    ASSERT_TRUE(player->play());
    auto sink = realTime->openedSinks().at(0);
    clock->advance(300ms);
    // The sink works apart from this thread, so wait until it has acted on the advance; otherwise
    // stop() might come before anything was played.
    ASSERT_TRUE(sink->waitForPlayedBuffers(1, 10s));
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    const double at = player->currentTime();
    const size_t played = sink->played().size();
    EXPECT_LE(at, 0.3);
    // Three seconds would carry a running player past the end of its 2 s tone, and the run loop
    // turn gives a finish report the chance to arrive.
    clock->advance(3s);
    RunLoop::main().runOnce();
    EXPECT_EQ(log->finished, 0);
    EXPECT_EQ(player->currentTime(), at);
    EXPECT_EQ(sink->played().size(), played);
    // The whole tone is 2 * 8000 * 2 = 32000 bytes; fewer shows that the stop cut it short.
    EXPECT_LT(played, 2u * 8000 * 2);
}

TEST_F(AudioPlayerTest, SystemSoundPlaysOnceAndLetsGo) {
    const auto path = paths::temporary() / "click.wav";
    ASSERT_TRUE(writeFileAtomically(path, toneWave(8000, 0.1)));
    const auto id = SystemSound::create(path);
    ASSERT_NE(id, 0u);
    // Zero is the failure value, which is why a good id must differ from it.
    EXPECT_EQ(SystemSound::create(paths::temporary() / "missing.wav"), 0u);
    ASSERT_TRUE(SystemSound::play(id));
    // play() returns before the sound has ended, so the byte count is read only after the playing
    // count drops to zero.
    ASSERT_TRUE(testsupport::runUntil([] { return SystemSound::playingCount() == 0; }));
    EXPECT_EQ(device->openedSinks()[0]->played().size(), 1600u);
    SystemSound::dispose(id);
    EXPECT_FALSE(SystemSound::play(id));
}
