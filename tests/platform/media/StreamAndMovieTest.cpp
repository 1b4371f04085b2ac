/*
 * Tests sound streaming and movie playback through the notifications they post. The streaming
 * tests serve bytes from a local web peer and install a recording device in place of real output,
 * so what was played can be compared byte for byte with a whole-file decode. The movie test
 * fetches nothing itself: it holds the clock, moves it by hand and reports loading through the
 * controller's own calls.
 */
#include "peers/base/WebPeer.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioStreamer.h"
#include "platform/media/MediaTestFiles.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/RecordingAudioDevice.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace platform;
using namespace platform::media;
using namespace std::chrono_literals;

namespace {

class AudioStreamerTest : public ::testing::Test {
protected:
    void SetUp() override { device = RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible); }
    void TearDown() override {
        // The fixture's address is the observer identity given in run, so this one call drops what
        // run registered.
        NotificationCenter::defaultCenter().removeObserversOf(this);
        RecordingAudioDevice::uninstall();
    }
    // Starts `streamer` and collects its states as posted until it is idle again.
    std::vector<AudioStreamer::State> run(const std::shared_ptr<AudioStreamer>& streamer) {
        std::vector<AudioStreamer::State> states;
        // Observing comes before start so that the first state, WaitingForData, is not missed.
        NotificationCenter::defaultCenter().addObserver(
            AudioStreamer::StatusChangedNotification, streamer, this, [&states](const Notification& n) {
                states.push_back(static_cast<AudioStreamer::State>(n.userInfo[AudioStreamer::StateKey].intValue()));
            });
        streamer->start();
        // The list must be non-empty before back() is read. Waiting for a posted Stopped, not for
        // isIdle, matters because a streamer is idle before it starts too.
        EXPECT_TRUE(
            testsupport::runUntil([&] { return !states.empty() && states.back() == AudioStreamer::State::Stopped; }));
        return states;
    }
    std::shared_ptr<RecordingAudioDevice> device;
};

}  // namespace

TEST_F(AudioStreamerTest, PlaysAnAddressArrivingInChunksToItsEndThenIsIdle) {
    const auto mp3 = makeMp3();
    ASSERT_FALSE(mp3.empty());
    const std::string bytes = *readFile(mp3);
    peers::WebPeer peer;
    peers::WebReply reply = peers::WebReply::text("", "audio/mpeg");
    // One second at 32 kbit/s is about 4000 bytes, so the reply comes in a handful of pieces, cut
    // without regard to MP3 frame borders. substr shortens the last one.
    for (size_t i = 0; i < bytes.size(); i += 1000) reply.chunks.push_back(bytes.substr(i, 1000));
    reply.chunkGap = 5ms;
    peer.route("/voice/1.mp3", reply);

    auto streamer = AudioStreamer::make(peer.url("voice/1.mp3"));
    EXPECT_TRUE(streamer->isIdle());
    const auto states = run(streamer);
    // At least WaitingForData, Playing and Stopped.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), AudioStreamer::State::WaitingForData);
    EXPECT_NE(std::find(states.begin(), states.end(), AudioStreamer::State::Playing), states.end());
    EXPECT_TRUE(streamer->isIdle());
    EXPECT_EQ(streamer->stopReason(), AudioStreamer::StopReason::Ended);
    // Every sample of the file was played, in order.
    const auto whole = AudioDecoder::decode(bytes);
    ASSERT_TRUE(whole);
    const auto played = device->openedSinks().at(0)->played();
    // The sink counts bytes and the decoder 16-bit samples, hence the factor of two. Sizes are
    // asserted first so that memcmp stays inside both buffers.
    ASSERT_EQ(played.size(), whole->samples.size() * 2);
    EXPECT_EQ(0, std::memcmp(played.data(), whole->samples.data(), played.size()));
}

TEST_F(AudioStreamerTest, MissingOrUndecodableAddressEndsIdleWithAnError) {
    peers::WebPeer peer;
    peer.route("/bad.mp3", peers::WebReply::text(std::string(3000, 'x'), "audio/mpeg"));
    // The first path has no route on the peer; the second arrives in full but holds no MP3 data.
    // Both must end the same way.
    for (const char* path : {"missing.mp3", "bad.mp3"}) {
        auto streamer = AudioStreamer::make(peer.url(path));
        run(streamer);
        EXPECT_TRUE(streamer->isIdle()) << path;
        EXPECT_EQ(streamer->stopReason(), AudioStreamer::StopReason::Error) << path;
    }
    // Neither failure gets as far as opening an output.
    EXPECT_TRUE(device->openedSinks().empty());
}

TEST(MoviePlayer, TimelineStatesAndFinishReasons) {
    ScopedManualClock clock;
    auto movie = MoviePlayerController::make("http://127.0.0.1:1/v.mp4");
    std::vector<std::string> seen;
    std::vector<int> reasons;
    auto& nc = NotificationCenter::defaultCenter();
    for (const char* name :
         {MoviePlayerController::PlaybackStateDidChangeNotification,
          MoviePlayerController::PlaybackDidFinishNotification, MoviePlayerController::LoadStateDidChangeNotification,
          MoviePlayerController::WillEnterFullscreenNotification,
          MoviePlayerController::WillExitFullscreenNotification}) {
        // The address of `seen` serves as the observer identity, and the last line removes all
        // five observers by it, since the handler refers to locals of this test.
        nc.addObserver(name, movie, &seen, [&](const Notification& n) {
            seen.push_back(n.name);
            if (n.name == MoviePlayerController::PlaybackDidFinishNotification) {
                reasons.push_back(n.userInfo[MoviePlayerController::FinishReasonKey].intValue());
            }
        });
    }
    movie->prepareToPlay();
    movie->play();
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Playing);
    // Gives the movie a length of 10 seconds, which decides when it ends below.
    movie->loadFinished(10.0);
    RunLoop::main().advance(4s);
    EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 4.0);
    movie->pause();
    // Longer than the whole movie, so a position that ran on during the pause would show as a
    // wrong time or an early finish.
    RunLoop::main().advance(20s);
    EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 4.0);
    EXPECT_TRUE(reasons.empty());
    movie->setFullscreen(true);
    movie->setFullscreen(false);
    movie->play();
    // 4 seconds before the pause and 6 now reach the length of 10, which finishes playback with
    // reason 0.
    RunLoop::main().advance(6s);
    ASSERT_EQ(reasons, std::vector<int>{0});
    EXPECT_EQ(movie->playbackState(), MoviePlayerController::PlaybackState::Stopped);
    movie->play();
    // A failed load adds reason 1 and the user's exit reason 2, after the 0 of the natural end.
    movie->loadFailed();
    movie->userExited();
    EXPECT_EQ(reasons, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), MoviePlayerController::WillEnterFullscreenNotification), seen.end());
    nc.removeObserversOf(&seen);
}
