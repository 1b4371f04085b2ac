// The media module: parking of closed users, units and flags of users with and without an
// output, and the audio units an output refuses.

#include "ModuleTestSupport.h"
#include "media/manager/CAVModule.h"
#include "media/manager/COutput.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;
using moduletest::Bytes;
using moduletest::RecordingStatus;

namespace {

TBASEINFO Base(uint16_t port) {
    TBASEINFO base;
    std::strcpy(base.szServerIP, "127.0.0.1");
    base.nServerPort = port;
    base.nUserID = 7;
    base.nRoomID = 99;
    return base;
}

_TAUDIOINFO Mp3Audio() {
    _TAUDIOINFO audio;
    audio.nCodecType = 0;
    audio.nSampleRate = 32000;
    audio.nChannels = 1;
    audio.nBitsPerSample = 16;
    return audio;
}

_TVIDEOINFO SmallVideo() {
    _TVIDEOINFO video;
    video.nWidth = 16;
    video.nHeight = 16;
    video.nFrameRate = 25;
    return video;
}

// Reads four bytes in the machine's own byte order; memcpy lets them start at any alignment. The
// caller must make sure that at + 4 stays within the bytes, as nothing checks it here.
uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// A module logged in to the loopback media server (real clock).
class LoggedInModule : public ::testing::Test {
protected:
    void SetUp() override {
        module = static_cast<CAVModule*>(CreateAVModule());
        const TBASEINFO base = Base(peer.port());
        const _TVIDEOINFO video = SmallVideo();
        const _TAUDIOINFO audio = Mp3Audio();
        ASSERT_TRUE(module->Init(&status, &base, &video, &audio));
        // The user-list request goes out while the login result is handled; an
        // acknowledged message after it shows that handling is over.
        ASSERT_TRUE(peer.waitCommand(130));
        // Taken after the user-list request, so the wait below can only be met by an
        // acknowledgement sent from here on, not by one left from the login.
        const size_t mark = peer.count();
        peer.send(peers::media::openFlag(128, 4242, false));
        ASSERT_TRUE(peer.waitCommand(96, mark));
    }
    void TearDown() override {
        // Runs even when an ASSERT in SetUp failed. The members are destroyed afterwards, so the
        // peer and the status still exist while the module is released.
        if (module != nullptr) module->Release();
    }
    IAVSocketMessage* Sink() { return module; }

    peers::media::MediaPeer peer;
    RecordingStatus status;
    CAVModule* module = nullptr;
};

TEST_F(LoggedInModule, AUnitForAUserWithoutOutputAsksTheServerToStopItsStreams) {
    const size_t mark = peer.count();
    const Bytes unit(40, 1);
    Sink()->OnAVData(31, 21, 0, unit.data(), static_cast<int>(unit.size()));
    const auto request = peer.waitCommand(146, mark);
    ASSERT_TRUE(request);
    EXPECT_EQ(ReadU32(request->bytes, 28), 31u);
    EXPECT_EQ(request->bytes[32], 0);  // neither video nor audio
    EXPECT_EQ(status.VideoCount(), 0);
}

TEST_F(LoggedInModule, OpenFlagsReachTheStatusWithTheOtherStateUnreported) {
    ASSERT_TRUE(module->AddUser(11));
    const uint8_t open = 1;
    const uint8_t closed = 0;
    Sink()->OnAVData(11, 128, 0, &open, 1);
    Sink()->OnAVData(11, 129, 0, &closed, 1);
    const auto flags = status.Flags();
    ASSERT_GE(flags.size(), 2u);
    // Only the last two reports are looked at, as others may have come before them. A value of -1
    // marks the state a report says nothing about: 128 reports video alone, 129 audio alone.
    const auto& video = flags[flags.size() - 2];
    const auto& audio = flags.back();
    EXPECT_EQ(video.user, 11);
    EXPECT_EQ(video.audio, -1);
    EXPECT_EQ(video.video, 1);
    EXPECT_EQ(audio.user, 11);
    EXPECT_EQ(audio.audio, 0);
    EXPECT_EQ(audio.video, -1);
}

TEST_F(LoggedInModule, SwitchesAreSentForOpenedUsersOnly) {
    ASSERT_TRUE(module->AddUser(11));
    // Waits for a 146 with exactly this user and these flags, ignoring datagrams before `from`.
    // Video counts 1 and audio 2, so closing the video of a fully open user gives 2 and opening it
    // again gives 3.
    const auto request = [&](uint32_t user, uint8_t flags, size_t from) {
        return peer.udp().waitMatching(
            [&](const peers::Datagram& d) {
                return peers::media::commandOf(d.bytes) == 146 && ReadU32(d.bytes, 28) == user &&
                       static_cast<uint8_t>(d.bytes[32]) == flags;
            },
            peers::kDefaultWait, from);
    };
    size_t mark = peer.count();
    module->SetUserVideoOpen(11, false);
    EXPECT_TRUE(request(11, 2, mark));  // audio still open
    mark = peer.count();
    module->SetUserAudioOpen(12, false);  // no output: nothing is sent
    module->SetUserVideoOpen(11, true);
    EXPECT_TRUE(request(11, 3, mark));
    // The switch for user 12 came before the one whose request has just arrived, which gives a
    // stray request time to show up.
    for (const auto& d : peer.withCommand(146, mark)) EXPECT_NE(ReadU32(d.bytes, 28), 12u);
}

TEST(ModuleParking, AClosedUserIsKeptFor1000ms) {
    platform::ScopedManualClock clock;
    auto* module = static_cast<CAVModule*>(CreateAVModule());
    module->AddUser(1);
    module->AddUser(1);  // the second output replaces the first, which is parked
    EXPECT_EQ(module->GetOutputCount(), 1);
    EXPECT_EQ(module->GetParkedCount(), 1);
    // The first output was parked at 0 ms. At 999 ms it is still held and at exactly 1000 ms it is
    // gone, so the limit itself already counts as expired.
    clock->advance(999ms);
    module->AddUser(2);
    EXPECT_EQ(module->GetParkedCount(), 1);
    clock->advance(1ms);
    module->AddUser(3);
    EXPECT_EQ(module->GetParkedCount(), 0);
    module->DeleteUser(2);
    module->DeleteUser(4);  // never added: nothing changes
    // Users 1 and 3 keep their outputs; the one parked output is user 2's, as the earlier one has
    // expired.
    EXPECT_EQ(module->GetOutputCount(), 2);
    EXPECT_EQ(module->GetParkedCount(), 1);
    module->Release();
}

TEST(OutputAudio, UnitsWithoutCodedBytesOrWithAudioClosedAreRefused) {
    RecordingStatus status;
    COutput output(5, &status);
    ASSERT_TRUE(output.InitAudio(Mp3Audio()));
    // The leading byte counts the bytes to skip before the coded ones: 3 skips all that follows,
    // and a lone 0 has nothing after it.
    const Bytes noCoded{3, 1, 2, 3};
    const Bytes onlyCount{0};
    EXPECT_FALSE(output.DecodeAudioData(noCoded.data(), static_cast<int>(noCoded.size())));
    EXPECT_FALSE(output.DecodeAudioData(onlyCount.data(), 1));
    output.SetAudioOpen(false);
    // A count of 0 leaves three coded bytes, so this unit is refused for the closed audio and not
    // for its content.
    const Bytes unit{0, 1, 2, 3};
    EXPECT_FALSE(output.DecodeAudioData(unit.data(), static_cast<int>(unit.size())));
    EXPECT_TRUE(status.Audio().empty());
    COutput nobody(0, &status);
    EXPECT_FALSE(nobody.InitAudio(Mp3Audio()));
}

}  // namespace
