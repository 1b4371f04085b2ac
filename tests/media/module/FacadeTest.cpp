// The engine as the room screen drives it, against the loopback media server: a remote
// user's H.264 video and MP3 or AAC audio are seen in the user's view and heard in order.

#include "ModuleTestSupport.h"
#include "media/CAVModuleIOS.h"
#include "media/fixtures/MediaFixtures.h"
#include "media/video/IAudioOut.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/RecordingAudioDevice.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using moduletest::Bytes;
using moduletest::ThreadCount;
using moduletest::WaitFor;
using platform::media::RecordingAudioDevice;

namespace {

// The remote user whose stream is played. The engine itself signs in as user 7 in room 99.
constexpr int32_t kUser = 11;
// With three bytes per pixel one picture is 320 × 240 × 3 = 230400 bytes, the length a default
// frame must have.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Describes one audio source both to the engine and to the test's own decoder, so the two are set
// up alike.
struct AudioStream {
    int codecType;
    uint32_t rate;
    int channels;
    std::vector<Bytes> payloads;  // one unit each
    // Distance between the time stamps of two units. It must match their playing time, or audio
    // would drift against the video.
    uint32_t unitMs;
};

// The facade started against the peer with the given audio description.
class EngineTest : public ::testing::Test {
protected:
    // The module's remaining work may still use the audio device, so the recorder is removed only
    // after that work has ended. A test that has released the engine itself sets the pointer to
    // null.
    void TearDown() override {
        if (engine != nullptr) engine->Release();
        CAVModuleIOS::WaitForModuleWork();
        RecordingAudioDevice::uninstall();
    }
    // Goes through the opening exchange: Init, the engine's command 130, the peer's answer, then
    // command 96. Returns false at the first step that fails, so callers assert on it before using
    // the engine.
    bool Start(int codecType = 0, uint32_t rate = 32000, int channels = 1) {
        engine = static_cast<CAVModuleIOS*>(CreateAVModuleIOS());
        if (!engine->Init("127.0.0.1", peer.port(), 99, 7, 200, 0, kWidth, kHeight, 25, 0, true, codecType, rate,
                          channels, 0, 16, 1)) {
            return false;
        }
        if (!peer.waitCommand(130)) return false;
        // Taken before the answer is sent, so that only a command 96 received after this point
        // counts.
        const size_t mark = peer.count();
        peer.send(peers::media::openFlag(128, 4242, false));
        return peer.waitCommand(96, mark).has_value();
    }
    std::shared_ptr<platform::media::VideoView> ViewOf(const std::shared_ptr<platform::ui::View>& p) {
        // Null unless there is exactly one subview. It can thus be polled while the view is being
        // made, and a second output would not go unnoticed.
        if (p->subviews().size() != 1) return nullptr;
        return std::dynamic_pointer_cast<platform::media::VideoView>(p->subviews()[0]);
    }

    // Installed while the fixture is constructed, before an engine exists, so no real device is
    // opened. Played audio is not held to real time.
    std::shared_ptr<RecordingAudioDevice> device =
        RecordingAudioDevice::install(RecordingAudioDevice::Pace::AsFastAsPossible);
    peers::media::MediaPeer peer;
    std::shared_ptr<platform::ui::View> parent = platform::ui::View::make({0, 0, 640, 240});
    CAVModuleIOS* engine = nullptr;
};

// A picture bottom row first whose rows differ, so that orientation shows.
Bytes DefaultFrame() {
    Bytes rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        // Every byte of row y has the value y, from 0 to 239, which fits a byte without wrapping,
        // so each row can be told from the others.
        std::fill_n(rgb.begin() + static_cast<long>(y) * kWidth * 3, kWidth * 3, static_cast<uint8_t>(y));
    }
    return rgb;
}

// The drawing of DefaultFrame: top row first.
Bytes DefaultDrawing() {
    Bytes rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        // The top row, y = 0, gets 239, the last row of the frame above. A picture drawn without
        // being turned over would differ in every row.
        std::fill_n(rgb.begin() + static_cast<long>(y) * kWidth * 3, kWidth * 3, static_cast<uint8_t>(kHeight - 1 - y));
    }
    return rgb;
}

// Joins the frames in pairs. At 32000 Hz a frame of 1152 samples lasts 36 ms, so a unit lasts 72.
// A frame left without a partner is dropped: five frames make two units.
AudioStream Mp3Stream() {
    const auto frames = fixtures::makeMP3Frames("module-mp3", 32000, 1.2);
    AudioStream s{0, 32000, 1, {}, 72};
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        Bytes unit = frames[i];
        unit.insert(unit.end(), frames[i + 1].begin(), frames[i + 1].end());
        s.payloads.push_back(std::move(unit));
    }
    return s;
}

AudioStream LoasStream() {
    // One frame to a unit: 1024 samples at 44100 Hz last 23.2 ms, rounded down to 23.
    AudioStream s{6, 44100, 2, fixtures::makeLoasFrames("module-loas", 44100, 2, 1.2), 23};
    return s;
}

// Takes the length explicitly, because media data contains zero bytes that would otherwise end the
// string.
std::string Text(const Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// Average distance per byte: {10, 20} against {12, 20} gives 1. Pictures of different sizes, or
// empty ones, give a huge value, so a check for closeness fails instead of passing by accident.
double MeanDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return sum / static_cast<double>(a.size());
}

class StreamTest : public EngineTest, public ::testing::WithParamInterface<bool> {};

// Expected pictures and samples are worked out first from the same fixtures. Then the units go
// through the peer and the engine, and what was drawn and played is compared with them. The
// parameter selects AAC when true and MP3 when false.
TEST_P(StreamTest, AHostIsSeenAndHeardInOrder) {
    const bool aac = GetParam();
    const AudioStream audio = aac ? LoasStream() : Mp3Stream();
    ASSERT_GE(audio.payloads.size(), 10u) << "the audio fixture could not be made";
    const std::string h264 = fixtures::makeH264("module-video", "testsrc=s=320x240:r=25", 25, 5);
    ASSERT_FALSE(h264.empty());
    const auto video = fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(h264)));
    const Bytes reference = fixtures::decodeToRGB24(h264);
    ASSERT_EQ(video.size(), 25u);
    ASSERT_EQ(reference.size(), 25u * kWidth * kHeight * 3);

    // The PCM each unit decodes to (a decoder of our own, fed the same units in order).
    IAudioOut* decoder = CreateAudioOut();
    // Same description as the engine gets below, so the played samples can be compared byte for
    // byte and not just roughly.
    decoder->Init(audio.codecType, audio.rate, audio.channels, 16, 1);
    std::vector<Bytes> pcm;
    for (const Bytes& payload : audio.payloads) {
        // Each unit gets a buffer of the decoder's fixed frame size. The comparison at the end
        // relies on that to find unit i in the played data.
        Bytes frame(static_cast<size_t>(decoder->GetFrameSize()));
        uint32_t lo = 0, hi = 0;
        ASSERT_EQ(decoder->Decode(payload.data(), static_cast<int>(payload.size()), &lo, &hi, frame.data()), 0);
        pcm.push_back(std::move(frame));
    }
    decoder->Release();

    // Counted before the engine starts and after the test's own decoder is gone, so any later
    // surplus belongs to the engine.
    const int baseline = ThreadCount();
    ASSERT_TRUE(Start(audio.codecType, audio.rate, audio.channels));
    const Bytes defaultFrame = DefaultFrame();
    // Given before the user is opened, so the new output has something to show while no video has
    // arrived.
    engine->SetDefaultVideoFrame(defaultFrame.data(), static_cast<int>(defaultFrame.size()));
    engine->OpenUser(kUser, parent, 320, 0, kWidth, kHeight);
    // The module's worker makes the output; its view joins the parent on the main loop.
    ASSERT_TRUE(testsupport::runUntil([&] { return ViewOf(parent) != nullptr; }));
    auto view = ViewOf(parent);
    EXPECT_EQ(view->frame().origin.x, 320);
    ASSERT_TRUE(testsupport::runUntil([&] { return view->drawCount() >= 1; }));
    EXPECT_EQ(view->drawing(), DefaultDrawing());

    // The module has the user (asking for the output waits for the module's work).
    auto output = engine->GetOutput(kUser);
    ASSERT_NE(output, nullptr);
    // The server relays the host's units in time order, with two other bytes on audio.
    peers::media::MediaStream stream(kUser, 99);
    // Sorts by time and keeps the order of insertion for equal times. Video goes in first, so at
    // 1000 the first picture precedes the first sound. With MP3 the next ones are video at 1040
    // and audio at 1072.
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < video.size(); ++i)
        timeline.emplace(1000 + 40 * static_cast<uint32_t>(i), std::make_pair(true, i));
    for (size_t i = 0; i < audio.payloads.size(); ++i)
        timeline.emplace(1000 + audio.unitMs * static_cast<uint32_t>(i), std::make_pair(false, i));
    for (const auto& [time, unit] : timeline) {
        if (unit.first) {
            peer.send(stream.video(time, Text(video[unit.second])));
        } else {
            // The two additional bytes must not reach the decoder; the exact comparison of samples
            // below would show it if they did.
            peer.send(stream.audio(time, Text(audio.payloads[unit.second]), "xy"));
        }
    }

    // The default frame counts as well, so 25 pictures make 26.
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return output->GetVideoPlay()->GetFrameCount() == 1 + static_cast<int>(video.size()); }));
    const Bytes last(reference.end() - kWidth * kHeight * 3, reference.end());
    // Drawing may lag behind the frame count, so this is polled. The tolerance leaves room for
    // small rounding differences in the colours.
    EXPECT_TRUE(testsupport::runUntil([&] { return MeanDifference(view->drawing(), last) < 3.0; }));

    ASSERT_FALSE(device->openedSinks().empty());
    auto sink = device->openedSinks()[0];
    EXPECT_EQ(sink->format().channels, audio.channels);
    ASSERT_TRUE(sink->waitForPlayedBuffers(pcm.size(), 20s));
    const auto played = sink->played();
    // Neither a missing nor a surplus buffer is accepted. The assertion also keeps the reads in
    // the loop below within the played data.
    ASSERT_EQ(played.size(), pcm.size() * pcm[0].size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        EXPECT_TRUE(std::equal(pcm[i].begin(), pcm[i].end(), played.begin() + static_cast<long>(i * pcm[0].size())))
            << "frame " << i;
    }

    // Closing the user ends its play thread and its player; releasing ends the rest.
    engine->CloseUser(kUser);
    EXPECT_EQ(engine->GetOutputCount(), 0);
    // The output is gone at once, but its view leaves the parent on the main loop and has to be
    // waited for.
    EXPECT_TRUE(testsupport::runUntil([&] { return parent->subviews().empty(); }));
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() == baseline + 1; }));  // the UDP thread
    engine->Release();
    // Keeps the teardown from releasing the engine a second time.
    engine = nullptr;
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() == baseline; }));
}

INSTANTIATE_TEST_SUITE_P(Audio, StreamTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AacLoas" : "Mp3"; });

TEST_F(EngineTest, OpeningAUserTwiceLeavesOneOutputShowingTheDefaultFrame) {
    ASSERT_TRUE(Start());
    const Bytes frame = DefaultFrame();
    // One byte short of a full picture, 230399 instead of 230400.
    Bytes tooShort = frame;
    tooShort.pop_back();
    engine->SetDefaultVideoFrame(tooShort.data(), static_cast<int>(tooShort.size()));
    EXPECT_FALSE(engine->HasDefaultFrame());
    engine->SetDefaultVideoFrame(frame.data(), static_cast<int>(frame.size()));
    // A refused frame must not wipe out the good one set just before; the drawing further down
    // shows that the good one is still in use.
    engine->SetDefaultVideoFrame(tooShort.data(), static_cast<int>(tooShort.size()));
    EXPECT_TRUE(engine->HasDefaultFrame());
    engine->OpenUser(kUser, parent, 0, 0, kWidth, kHeight);
    engine->OpenUser(kUser, parent, 0, 0, kWidth, kHeight);
    EXPECT_EQ(engine->GetOutputCount(), 1);
    // Polled, since the view is attached later than the output is counted.
    ASSERT_TRUE(testsupport::runUntil([&] { return parent->subviews().size() == 1; }));
    auto view = ViewOf(parent);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::runUntil([&] { return view->drawCount() >= 1; }));
    EXPECT_EQ(view->drawing(), DefaultDrawing());
    // Closing an unknown user must leave the open one alone.
    engine->CloseUser(12);  // never opened
    EXPECT_EQ(engine->GetOutputCount(), 1);
}

TEST_F(EngineTest, TheModulesWorkRunsOnItsWorkerNotOnTheCallersThread) {
    ASSERT_TRUE(Start());
    // A default-constructed id would mean that no work has run yet.
    const std::thread::id started = engine->GetWorkThread();
    EXPECT_NE(started, std::thread::id());
    EXPECT_NE(started, std::this_thread::get_id());
    engine->OpenUser(kUser, parent, 0, 0, kWidth, kHeight);
    // Asking for the count waits for the opening to be carried out, so the thread read next is the
    // one that did this work. The same holds after the close.
    EXPECT_EQ(engine->GetOutputCount(), 1);
    EXPECT_NE(engine->GetWorkThread(), std::this_thread::get_id());
    engine->CloseUser(kUser);
    EXPECT_EQ(engine->GetOutputCount(), 0);
    EXPECT_NE(engine->GetWorkThread(), std::this_thread::get_id());
}

TEST_F(EngineTest, ARefusedInitLeavesNoModuleOutputsOrDefaultFrame) {
    engine = static_cast<CAVModuleIOS*>(CreateAVModuleIOS());
    EXPECT_EQ(engine->GetNetRate(), 0);
    // Three bytes are one pixel, the right length for the 1 by 1 size used below, so only the
    // missing Init can be the reason for refusal.
    const Bytes frame(3, 0);
    engine->SetDefaultVideoFrame(frame.data(), 3);  // no video size yet
    EXPECT_FALSE(engine->HasDefaultFrame());
    engine->OpenUser(kUser, parent, 0, 0, 1, 1);  // no module: nothing opens
    EXPECT_EQ(engine->GetOutputCount(), 0);
    struct Case {
        const char* address;
        uint32_t port;
        int32_t room, user;
    } refused[] = {{"1.2.3.4", peer.port(), 99, 7},
                   {"127.0.0.1", 0, 99, 7},
                   {"127.0.0.1", peer.port(), 0, 7},
                   {"127.0.0.1", peer.port(), 99, 0}};
    // Each case spoils one argument, in turn the address, the port, the room and the user, and
    // leaves the rest as in a start that works. All run on one engine, so a refusal must leave
    // nothing behind for the next.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.address);
        EXPECT_FALSE(engine->Init(c.address, c.port, c.room, c.user, 0, 0, 1, 1, 25, 0, true, 0, 32000, 1, 0, 16, 1));
        EXPECT_EQ(engine->GetModule(), nullptr);
        EXPECT_EQ(engine->GetOutputCount(), 0);
        EXPECT_FALSE(engine->HasDefaultFrame());
        EXPECT_EQ(engine->GetNetRate(), 0);
        // With no module to act on, both calls must simply return.
        engine->CloseUser(kUser);
        engine->SetAudioOpen(kUser, false);
    }
}

}  // namespace
