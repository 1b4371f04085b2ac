// A host's 20 s stream (25 frames a second of H.264, MP3 audio) from the loopback media
// server through the session socket, the receive pipeline, the play queues and the decoders
// to the output's pictures and PCM frames, under the manual clock: the test plays the UDP
// thread (a pass every 10 ms) and the play thread (its passes after each UDP pass). The
// server loses packets or sends forged ones among the stream's; the stream must keep its
// frames and its audio.

#include "ModuleTestSupport.h"
#include "media/fixtures/MediaFixtures.h"
#include "media/manager/COutput.h"
#include "media/manager/CPlayThread.h"
#include "media/socket/CUDPSocket.h"
#include "media/socket/UDPHead.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/Clock.h"
#include "base/CBuffer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kUser = 11;
constexpr uint32_t kStart = 100000;  // sender time of the stream's start
constexpr int kSeconds = 20;

std::string Text(const fixtures::Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// The host's stream, made once: video units every 40 ms, MP3 units (two frames) every 72 ms.
struct Media {
    std::vector<std::string> video, audio;
};
const Media& HostMedia() {
    static const Media media = [] {
        Media m;
        const std::string h264 = fixtures::makeH264("faults", "testsrc=s=64x48:r=25", 25 * kSeconds, 25);
        for (const auto& unit : fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(h264))))
            m.video.push_back(Text(unit));
        const auto frames = fixtures::makeMP3Frames("faults", 32000, kSeconds);
        for (size_t i = 0; i + 1 < frames.size(); i += 2) m.audio.push_back(Text(frames[i]) + Text(frames[i + 1]));
        return m;
    }();
    return media;
}

class Status : public IAVStatus {
public:
    void OnUserAVStatus(int32_t, int, int) override {}
    void OnInputVideoData(const uint8_t*, int) override {}
    void OnOutputVideoData(int32_t, const uint8_t*, int) override { ++frames; }
    void OnInputAuidoValue(int, int) override {}
    int32_t GetAudioBufferCount(int32_t) override { return 0; }
    void OnDeleteOutput(int32_t) override {}
    void OnRelease() override {}
    void OnOutputAudioData(int32_t, uint32_t, uint32_t, int, int, int, const uint8_t*, int) override { ++audio; }
    void OnInputAuidoData(const uint8_t*, int) override {}
    int frames = 0;
    int audio = 0;
};

// Complete units go to the user's play queues, as the module hands them over.
class Module : public IAVSocketMessage {
public:
    explicit Module(CPlayThread& play) : m_play(play) {}
    void OnAVData(uint32_t user, int command, uint32_t, const uint8_t* bytes, int length) override {
        if (user != kUser) return;
        if (command == AV_UDP_SEND_P2S_VIDEO) m_play.AddVideoData(bytes, length);
        if (command == AV_UDP_SEND_P2S_AUDIO) m_play.AddAudioData(bytes, length);
    }
    void OnRelease() override {}

private:
    CPlayThread& m_play;
};

// Counts the media datagrams the socket has read.
class CountingSocket : public CUDPSocket {
public:
    int OnServerData(CBuffer* pBuffer, uint32_t address, uint32_t port) override {
        const uint16_t command = udp::Get16(pBuffer->GetBuffer() + 2);
        if (command == 20 || command == 21 || command == 22) ++media;
        return CUDPSocket::OnServerData(pBuffer, address, port);
    }
    size_t media = 0;
};

// What the server does to the stream.
struct Faults {
    const char* name;
    // Packets whose unit is stamped inside one of these windows (ms from the start) are lost.
    std::vector<std::pair<uint32_t, uint32_t>> lost;
    // At 2 s a copy of an audio packet already played, its time the current one; at 4 s a
    // copy of the latest audio packet with the next sequence number, stamped 4,000,000,000.
    bool replay = false, farTime = false;
    // Forged packets per second besides (copies of earlier packets, replayed with the
    // current time, or stamped far off).
    int forgedPerSecond = 0;
};

class StreamFaults : public ::testing::TestWithParam<Faults> {
protected:
    void SetUp() override {
        const Media& media = HostMedia();
        ASSERT_GE(media.video.size(), 480u) << "ffmpeg could not make the video";
        ASSERT_GE(media.audio.size(), 270u) << "ffmpeg or lame could not make the audio";
        _TVIDEOINFO video;
        video.nWidth = 64;
        video.nHeight = 48;
        video.nFrameRate = 25;
        ASSERT_TRUE(output.InitVideo(video));
        _TAUDIOINFO audio;
        audio.nCodecType = 0;
        audio.nSampleRate = 32000;
        audio.nChannels = 1;
        ASSERT_TRUE(output.InitAudio(audio));
        play.SetOutput(&output);
        play.SetIntervals(25, 14);

        ASSERT_TRUE(socket.Open(0));
        socket.SetServer(::inet_addr("127.0.0.1"), 0, peer.port());
        socket.SetOwnNumbers(7, 99);
        socket.SetSink(&module);
        socket.SetBasePlayDelay(300);
        socket.SendLogin();
        ASSERT_TRUE(Pump([&] { return socket.IsLogin(); }));
        socket.InsertUser(kUser);
    }
    void TearDown() override { socket.SetSink(nullptr); }

    // Plays the UDP thread until `done` (bounded by 10 s of real time).
    bool Pump(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        std::atomic<bool> stop{false};
        for (;;) {
            socket.SendQueue();
            socket.RecvLoop(stop);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            pollfd fd{socket.GetHandle(), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
    }
    void Send(const std::vector<peers::Bytes>& datagrams) {
        peer.send(datagrams);
        sent += datagrams.size();
    }

    platform::ScopedManualClock clock;
    peers::media::MediaPeer peer;
    Status status;
    COutput output{static_cast<int32_t>(kUser), &status};
    CPlayThread play;  // never started: its passes are run by the test
    Module module{play};
    CountingSocket socket;
    size_t sent = 0;
};

TEST_P(StreamFaults, TheStreamKeepsItsFramesAndAudio) {
    const Faults& faults = GetParam();
    const Media& media = HostMedia();
    // The timeline of units: (ms from the start, video?, index).
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < media.video.size(); ++i) timeline.emplace(40 * static_cast<uint32_t>(i), std::make_pair(true, i));
    for (size_t i = 0; i < media.audio.size(); ++i) timeline.emplace(72 * static_cast<uint32_t>(i), std::make_pair(false, i));
    const auto isLost = [&](uint32_t t) {
        for (const auto& [from, to] : faults.lost)
            if (t >= from && t < to) return true;
        return false;
    };

    peers::media::MediaStream stream(kUser, 99);
    std::vector<peers::Bytes> history;  // the audio packets sent so far
    std::mt19937 random(37);
    size_t lostAudio = 0, lostVideo = 0;
    auto next = timeline.begin();
    const uint32_t forgeEvery = faults.forgedPerSecond > 0 ? 1000 / faults.forgedPerSecond : 0;
    const uint32_t end = 1000 * kSeconds + 1500;
    for (uint32_t now = 0; now <= end; now += 10) {
        for (; next != timeline.end() && next->first <= now; ++next) {
            const auto& [video, index] = next->second;
            const uint32_t time = kStart + next->first;
            auto packets = video ? stream.video(time, media.video[index]) : stream.audio(time, media.audio[index]);
            if (isLost(next->first)) {
                ++(video ? lostVideo : lostAudio);
                continue;
            }
            if (!video) history.push_back(packets[0]);
            Send(packets);
        }
        const auto forge = [&](bool replay) {
            if (history.size() < 8) return;
            peers::Bytes copy = history[random() % (history.size() - 4)];  // played already
            if (replay) {
                udp::Put32(reinterpret_cast<uint8_t*>(copy.data()) + 4, kStart + now);
            } else {
                // The number the server gives next, stamped far off.
                copy = history.back();
                udp::Put32(reinterpret_cast<uint8_t*>(copy.data()) + 4, 4000000000u);
                udp::Put32(reinterpret_cast<uint8_t*>(copy.data()) + 8, stream.nextSeq());
            }
            Send({copy});
        };
        if (faults.replay && now == 2000) forge(true);
        if (faults.farTime && now == 4000) forge(false);
        if (forgeEvery != 0 && now % forgeEvery == 0) forge(random() % 2 == 0);
        ASSERT_TRUE(Pump([&] { return socket.media >= sent; })) << "the datagrams did not arrive";
        clock->advance(10ms);
        socket.ProcessUsers();
        play.PlayAudioFromBuffer();
        play.PlayVideoFromBuffer();
    }

    const size_t videoSent = media.video.size() - lostVideo, audioSent = media.audio.size() - lostAudio;
    RecordProperty("frames", status.frames);
    RecordProperty("audio", status.audio);
    std::printf("[ %s ] frames %d of %zu sent (%zu lost), audio %d of %zu sent (%zu lost), %u forged dropped\n",
                faults.name, status.frames, videoSent, lostVideo, status.audio, audioSent, lostAudio,
                socket.GetImplausibleCount());
    if (faults.lost.empty()) {
        EXPECT_GE(status.frames * 100, static_cast<int>(videoSent) * 95);
        EXPECT_GE(status.audio * 100, static_cast<int>(audioSent) * 95);
    } else {
        // Every unit that arrived plays but at most two per gap (the decoder's restart).
        EXPECT_GE(status.audio, static_cast<int>(audioSent - 2 * faults.lost.size()));
    }
    if (faults.replay || faults.farTime || faults.forgedPerSecond > 0) {
        EXPECT_GT(socket.GetImplausibleCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Server, StreamFaults,
    ::testing::Values(Faults{"clean", {}, false, false, 0},
                      Faults{"lost_at_2s", {{2000, 2400}}, false, false, 0},
                      Faults{"lost_at_4s", {{4000, 4500}}, false, false, 0},
                      Faults{"lost_often", {{1000, 1300}, {3000, 3040}, {6100, 6600}, {9000, 9072}}, false, false, 0},
                      Faults{"replayed_sequence", {}, true, false, 0},
                      Faults{"far_time", {}, false, true, 0},
                      Faults{"forged_10_per_second", {}, true, true, 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
