// The platform side of one user: the audio-queue player and the video view.

#include "ModuleTestSupport.h"
#include "media/CAVOutput.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/RecordingAudioDevice.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;
using moduletest::Bytes;
using moduletest::WaitFor;
using platform::media::RecordingAudioDevice;

namespace {

constexpr int kFrame = 4608;  // MP3's PCM frame

// The buffer the module hands over: the PCM length word, the frame, then anything.
Bytes PcmBuffer(uint8_t fill, int32_t word = kFrame, int frame = kFrame, int trailing = 0) {
    // The length word and the real frame size are separate parameters so that a test can make them
    // disagree. The word then overwrites the first four filled bytes, and all bytes after it hold
    // `fill`.
    Bytes b(4 + static_cast<size_t>(frame) + static_cast<size_t>(trailing), fill);
    std::memcpy(b.data(), &word, 4);
    return b;
}

void Add(CAVOutput& out, const Bytes& b) { out.AddAudio(b.data(), static_cast<int>(b.size())); }

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio.nCodecType = 0;
        // With 16-bit mono, 4608 bytes are 2304 samples, and 2304 / 32000 s is 72 ms.
        audio.nSampleRate = 32000;  // a frame lasts 72 ms
        audio.nChannels = 1;
        audio.nBitsPerSample = 16;
        video.nWidth = 4;
        video.nHeight = 2;
        // These tests look at sound only, so the output is opened without a parent view.
        output.Open(nullptr, 0, 0, 4, 2, &audio, &video);
    }
    void TearDown() override { RecordingAudioDevice::uninstall(); }

    // The order of the members matters: the clock and the device are in place before the output is
    // built, and the output is destroyed before the clock it runs on.
    platform::ScopedManualClock clock;  // buffers finish only when the clock moves
    std::shared_ptr<RecordingAudioDevice> device = RecordingAudioDevice::install(RecordingAudioDevice::Pace::RealTime);
    _TAUDIOINFO audio;
    _TVIDEOINFO video;
    CAVOutput output{5};
};

TEST_F(PlayerTest, StartsOnTheFirstBufferPausesWhenDrainedAndRestarts) {
    EXPECT_FALSE(output.IsAudioStarted());
    Add(output, PcmBuffer(1, kFrame, kFrame, 12));  // trailing bytes are ignored
    EXPECT_TRUE(output.IsAudioStarted());
    EXPECT_TRUE(output.IsAudioPlaying());
    EXPECT_EQ(output.GetBufferCount(), 1);
    clock->advance(72ms);
    ASSERT_TRUE(device->openedSinks().at(0)->waitForPlayedBuffers(1, 10s));
    // The device may count a buffer as played before the output has taken note of it, so the
    // output's own state is polled instead of being read once.
    ASSERT_TRUE(WaitFor([&] { return output.GetBufferCount() == 0 && !output.IsAudioPlaying(); }));
    Add(output, PcmBuffer(2));
    EXPECT_TRUE(output.IsAudioPlaying());
    clock->advance(72ms);
    ASSERT_TRUE(device->openedSinks().at(0)->waitForPlayedBuffers(2, 10s));
    const auto played = device->openedSinks().at(0)->played();
    // Two bare frames: neither the length words nor the 12 trailing bytes reached the device. Both
    // came through sink 0, so the restart opened no new one for them.
    ASSERT_EQ(played.size(), 2u * kFrame);
    EXPECT_EQ(played.front(), 1);
    EXPECT_EQ(played.back(), 2);
}

TEST_F(PlayerTest, The31stBufferAndBuffersOfTheWrongLengthAreDropped) {
    // Here the word and the data agree on 4607 bytes, but that is not the frame size the output
    // expects. In the next buffer the word is right and the data is one byte short of it.
    Add(output, PcmBuffer(9, kFrame - 1, kFrame - 1));  // length word of another size
    Add(output, PcmBuffer(9, kFrame, kFrame - 1));      // too short for its word
    EXPECT_EQ(output.GetBufferCount(), 0);
    for (int i = 0; i < 30; ++i) Add(output, PcmBuffer(static_cast<uint8_t>(i)));
    EXPECT_EQ(output.GetBufferCount(), 30);
    Add(output, PcmBuffer(99));
    EXPECT_EQ(output.GetBufferCount(), 30);
    auto sink = device->openedSinks().at(0);
    // The clock moves one frame at a time and waits for the device to catch up, so each step
    // finishes one buffer.
    for (size_t played = 1; played <= 30; ++played) {
        clock->advance(72ms);
        ASSERT_TRUE(sink->waitForPlayedBuffers(played, 10s));
    }
    ASSERT_TRUE(WaitFor([&] { return output.GetBufferCount() == 0; }));
    const auto played = sink->played();
    ASSERT_EQ(played.size(), 30u * kFrame);
    // Each buffer is filled with its own index, so the first byte of each frame proves the order:
    // the byte at 2 * 4608 must be 2. A dropped buffer that got in would show as 9 or 99.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(played[static_cast<size_t>(i) * kFrame], i);
}

TEST_F(PlayerTest, AfterStopNothingChanges) {
    Add(output, PcmBuffer(1));
    output.Stop();
    Add(output, PcmBuffer(2));
    EXPECT_EQ(output.GetBufferCount(), 1);  // the stopped queue dropped what it held
    EXPECT_FALSE(output.IsAudioPlaying());
    // Far longer than the 72 ms a frame lasts, so a buffer still queued would have been played by
    // now.
    clock->advance(1s);
    EXPECT_TRUE(device->openedSinks().at(0)->played().empty());
}

TEST(PlayerFormat, AacOfTypes1And5PlaysMono) {
    for (int type : {1, 5}) {
        SCOPED_TRACE(type);
        auto device = RecordingAudioDevice::install(RecordingAudioDevice::Pace::AsFastAsPossible);
        _TAUDIOINFO audio;
        audio.nCodecType = type;
        audio.nSampleRate = 44100;
        audio.nChannels = 2;
        _TVIDEOINFO video;
        {
            // The inner scope destroys the output while the device is still installed.
            CAVOutput output(5);
            output.Open(nullptr, 0, 0, 1, 1, &audio, &video);
            // Open writes through the pointer it is given: the caller's own format goes from 2
            // channels to 1, and the device is opened with that.
            EXPECT_EQ(audio.nChannels, 1);
            EXPECT_EQ(output.GetAudioBufferSize(), 4096);
            Add(output, PcmBuffer(3, 4096, 4096));
            ASSERT_TRUE(device->openedSinks().at(0)->waitForPlayedBuffers(1, 10s));
            EXPECT_EQ(device->openedSinks().at(0)->format().channels, 1);
        }
        RecordingAudioDevice::uninstall();
    }
}

TEST(PlayerFormat, NoSoundDeviceLeavesTheOutputSilent) {
    auto device = RecordingAudioDevice::install(RecordingAudioDevice::Pace::AsFastAsPossible, false);
    _TAUDIOINFO audio;
    audio.nSampleRate = 32000;
    audio.nChannels = 1;
    _TVIDEOINFO video;
    CAVOutput output(5);
    output.Open(nullptr, 0, 0, 1, 1, &audio, &video);
    Add(output, PcmBuffer(1));
    // Started and playing are separate states: the first buffer starts the player even though no
    // device can play it. The buffer is not counted either, so nothing piles up waiting for a
    // device.
    EXPECT_TRUE(output.IsAudioStarted());
    EXPECT_FALSE(output.IsAudioPlaying());
    EXPECT_EQ(output.GetBufferCount(), 0);
    RecordingAudioDevice::uninstall();
}

// A 4×2 picture, bottom row first: the bottom row is value 10, the top row 200.
Bytes Picture(uint8_t top, uint8_t bottom) {
    Bytes rgb(4 * 2 * 3, bottom);
    // A row is 4 pixels of 3 bytes with no padding, so byte 12 begins the second row in memory,
    // which is the top one.
    std::fill(rgb.begin() + 12, rgb.end(), top);
    return rgb;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        video.nWidth = 4;
        video.nHeight = 2;
        output.Open(parent, 0, 0, 4, 2, &audio, &video);
    }
    std::shared_ptr<platform::media::VideoView> View() { return output.GetVideoPlay()->view(); }
    // Runs the main loop until the view has been drawn `draws` times.
    bool Drawn(int draws) {
        return testsupport::runUntil([&] { return View()->drawCount() >= draws; });
    }
    void Show(const Bytes& rgb) { output.AddVideo(rgb.data(), static_cast<int>(rgb.size())); }

    // Declared before the output, so the parent outlives the view that the output places in it.
    std::shared_ptr<platform::ui::View> parent = platform::ui::View::make({0, 0, 320, 240});
    _TAUDIOINFO audio;
    _TVIDEOINFO video;
    CAVOutput output{5};
};

TEST_F(ViewTest, ShowsGreyUntilTheFirstFrameThenTheFrameUpright) {
    ASSERT_EQ(parent->subviews().size(), 1u);
    EXPECT_EQ(parent->subviews()[0], View());
    ASSERT_TRUE(Drawn(1));
    // Before any frame arrives every byte of the drawing is 111.
    EXPECT_EQ(View()->drawing(), Bytes(4 * 2 * 3, 111));
    Show(Picture(200, 10));
    ASSERT_TRUE(Drawn(2));
    // Picture puts its second argument first in memory, so swapping the arguments describes the
    // same image stored top row first: 200 in the first 12 bytes, then 10.
    EXPECT_EQ(View()->drawing(), Picture(10, 200));  // the drawing is top row first
}

TEST_F(ViewTest, FramesOfTheWrongSizeOrAfterStopChangeNothing) {
    Show(Picture(200, 10));
    ASSERT_TRUE(Drawn(1));
    Bytes shortFrame = Picture(50, 50);
    // 23 bytes in place of the 24 that a 4×2 picture takes.
    shortFrame.pop_back();
    Show(shortFrame);
    output.Stop();
    Show(Picture(60, 60));
    EXPECT_EQ(output.GetVideoPlay()->GetFrameCount(), 1);
    // Gives a redraw that might be pending its chance to run; without this the comparison below
    // could pass just because nothing had been drawn yet.
    platform::RunLoop::main().runOnce();
    EXPECT_EQ(View()->drawing(), Picture(10, 200));
    // Stop leaves the last picture in the view, while after Close the view is gone from its
    // parent.
    output.Close();
    EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(ViewTest, AFrameWrittenIntoTheViewIsShownAsWrittenWhereAnAddedOneWouldBe) {
    // Returns whether the callback ran, which is how a refused write shows. The callback refers to
    // locals of this lambda, so WriteVideo has to run it before returning.
    const auto Write = [&](int32_t width, int32_t height, uint8_t top, uint8_t bottom) {
        bool called = false;
        output.WriteVideo(width, height, [&](uint8_t* rgb) {
            called = true;
            const Bytes picture = Picture(bottom, top);  // top row first, as the view keeps it
            std::copy(picture.begin(), picture.end(), rgb);
        });
        return called;
    };
    ASSERT_TRUE(Drawn(1));
    EXPECT_TRUE(Write(4, 2, 200, 10));
    ASSERT_TRUE(Drawn(2));
    EXPECT_EQ(View()->drawing(), Picture(10, 200));
    EXPECT_EQ(output.GetVideoPlay()->GetFrameCount(), 1);
    // Another size (of the same bytes), or after the output stopped: not written, nothing changes.
    EXPECT_FALSE(Write(2, 4, 50, 50));
    output.Stop();
    EXPECT_FALSE(Write(4, 2, 60, 60));
    EXPECT_EQ(output.GetVideoPlay()->GetFrameCount(), 1);
    platform::RunLoop::main().runOnce();
    EXPECT_EQ(View()->drawing(), Picture(10, 200));
}

TEST_F(ViewTest, FramesFromAnotherThreadAreDrawnOnTheMainThread) {
    std::thread producer([&] {
        for (uint8_t v = 1; v <= 50; ++v) Show(Picture(v, v));
    });
    // Drawn while the producer writes the next frames.
    EXPECT_TRUE(testsupport::runUntil([&] { return View()->drawing() == Picture(50, 50); }));
    // The check above is an EXPECT so that this join is reached even when it fails: destroying a
    // thread that is still joinable ends the process.
    producer.join();
    // Counts the frames added, not those drawn. The loop may miss some between two draws, so only
    // the last picture and this total are certain.
    EXPECT_EQ(output.GetVideoPlay()->GetFrameCount(), 50);
}

}  // namespace
