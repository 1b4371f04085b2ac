// A host's 20 s stream (25 frames a second of H.264, MP3 audio) from the loopback media
// server through the session socket, the receive pipeline, the play queues and the decoders
// to the output's pictures and PCM frames, under the manual clock: the test plays the UDP
// thread (a pass every 10 ms) and the play thread (its passes after each UDP pass). The
// server loses packets (in windows, or at random while it answers resend requests, with
// parity on) or sends forged ones among the stream's (media packets, copies of them mutated
// into any command, or a login result refusing the session); the stream must keep its frames
// and its audio.

#include "ModuleTestSupport.h"
#include "base/CBuffer.h"
#include "media/fixtures/MediaFixtures.h"
#include "media/manager/COutput.h"
#include "media/manager/CPlayThread.h"
#include "media/socket/CUDPSocket.h"
#include "media/socket/UDPHead.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <array>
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

bool IsMedia(uint16_t command) { return command == 20 || command == 21 || command == 22; }

// Counts the datagrams the socket has read (media, and the rest) and the resend requests it sent.
class CountingSocket : public CUDPSocket {
public:
    int SendData(const void* bytes, int length, uint32_t port, uint32_t address) override {
        if (length >= 28 && udp::Get16(static_cast<const uint8_t*>(bytes) + 2) == AV_UDP_RESEND) ++requests;
        return CUDPSocket::SendData(bytes, length, port, address);
    }
    int OnServerData(CBuffer* pBuffer, uint32_t address, uint32_t port) override {
        ++(IsMedia(udp::Get16(pBuffer->GetBuffer() + 2)) ? media : other);
        return CUDPSocket::OnServerData(pBuffer, address, port);
    }
    size_t media = 0;
    size_t other = 0;
    size_t requests = 0;
};

// How forged packets are made: replays and far times (see Faults), or copies of recent
// packets of the stream with one bit of their time, sequence number, count or index flipped
// or another media command, or with their sequence number moved by up to 4 and (or) their
// time by up to 100 ms, or mutated into any command the server may send (truncated, a byte
// changed, the command and its first payload byte changed).
enum class Forgery { ReplayOrFarTime, BitFlip, Nudge, Mutate };

// A login result refusing the session, sent once at 2.2 s: unasked, or right after the client
// logged in again at the server's request.
enum class Refusal { None, Unasked, AnsweringALogin };

// What the server does to the stream.
struct Faults {
    const char* name;
    // Packets whose unit is stamped inside one of these windows (ms from the start) are lost.
    std::vector<std::pair<uint32_t, uint32_t>> lost = {};
    // At 2 s a copy of an audio packet already played, its time the current one; at 4 s a
    // copy of the latest audio packet with the next sequence number, stamped 4,000,000,000.
    bool replay = false, farTime = false;
    // Forged packets per second besides.
    int forgedPerSecond = 0;
    Forgery forgery = Forgery::ReplayOrFarTime;
    Refusal refusal = Refusal::None;
    // Each packet the server sends, resends included, is lost with this probability.
    double randomLoss = 0;
    // The server answers resend requests; audio goes with parity packets (the login result
    // asks for them).
    bool resends = false, parity = false;
    int playDelay = 300;
    // Percent of all frames and audio units that must play (with random loss).
    int minFrames = 95, minAudio = 95;
};

// Forgeries made from what the server sent: a ring of its latest packets and the audio
// packets sent so far.
class Forger {
public:
    explicit Forger(uint32_t seed) : m_random(seed) {}
    void Sent(const peers::Bytes& packet, bool audio) {
        m_recent[m_next++ % m_recent.size()] = packet;
        if (audio) m_audio.push_back(packet);
    }
    bool Ready() const { return m_audio.size() >= 8; }
    // A played audio packet stamped `time`.
    peers::Bytes Replay(uint32_t time) {
        peers::Bytes copy = m_audio[m_random() % (m_audio.size() - 4)];
        udp::Put32(Bytes(copy) + 4, time);
        return copy;
    }
    // The latest audio packet with the number the server gives next, stamped far off.
    peers::Bytes FarTime(uint32_t nextSeq) {
        peers::Bytes copy = m_audio.back();
        udp::Put32(Bytes(copy) + 4, 4000000000u);
        udp::Put32(Bytes(copy) + 8, nextSeq);
        return copy;
    }
    peers::Bytes BitFlipped() {
        peers::Bytes copy = Recent();
        const uint32_t field = m_random() % 5;
        if (field == 4) {
            static const uint16_t kCommands[] = {20, 21, 22};
            udp::Put16(Bytes(copy) + 2, kCommands[m_random() % 3]);
        } else {
            uint8_t* at = Bytes(copy) + 4 + 4 * field;  // time, seq, count or index
            udp::Put32(at, udp::Get32(at) ^ (1u << (m_random() % 32)));
        }
        return copy;
    }
    peers::Bytes Nudged() {
        peers::Bytes copy = Recent();
        uint8_t* bytes = Bytes(copy);
        const uint32_t what = m_random() % 3;  // 0 number, 1 time, 2 both
        if (what != 1) udp::Put32(bytes + 8, udp::Get32(bytes + 8) + m_random() % 9 - 4);
        if (what != 0) udp::Put32(bytes + 4, udp::Get32(bytes + 4) + m_random() % 201 - 100);
        return copy;
    }
    peers::Bytes Mutated() {
        static const uint16_t kCommands[] = {17,  20,  21,  22,  36,  37,  96,  98, 99,
                                             128, 129, 130, 131, 136, 144, 145, 151};
        peers::Bytes copy = Recent();
        switch (m_random() % 4) {
            case 0:  // cut, but not below the 20 bytes a datagram needs to be read at all
                copy.resize(20 + m_random() % (copy.size() - 19));
                break;
            case 1: copy[m_random() % copy.size()] = static_cast<char>(m_random()); break;
            default:
                udp::Put16(Bytes(copy) + 2, kCommands[m_random() % std::size(kCommands)]);
                if (copy.size() > 28) copy[28] = static_cast<char>(m_random() % 3);
                if (m_random() % 2 == 0) copy.resize(20 + m_random() % (copy.size() - 19));
                break;
        }
        return copy;
    }
    std::mt19937& Random() { return m_random; }

private:
    static uint8_t* Bytes(peers::Bytes& b) { return reinterpret_cast<uint8_t*>(b.data()); }
    peers::Bytes Recent() { return m_recent[m_random() % std::min(m_next, m_recent.size())]; }
    std::mt19937 m_random;
    std::array<peers::Bytes, 32> m_recent;
    size_t m_next = 0;
    std::vector<peers::Bytes> m_audio;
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

        const Faults& faults = GetParam();
        peers::media::LoginResult result;
        result.fec = faults.parity;
        result.keepHistory = faults.resends;
        peer.setLoginResult(result);
        if (faults.resends) peer.answerResends(faults.randomLoss, 71);
        ASSERT_TRUE(socket.Open(0));
        socket.SetServer(::inet_addr("127.0.0.1"), 0, peer.port());
        socket.SetOwnNumbers(7, 99);
        socket.SetSink(&module);
        socket.SetBasePlayDelay(faults.playDelay);
        socket.SendLogin();
        ASSERT_TRUE(Pump([&] { return socket.IsLogin(); }));
        // From here on the server sends only what the test gives it, so that the test knows
        // when all of it has arrived.
        peer.setAnswerLogins(false);
        peer.setAnswerReliable(false);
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
        // Classed by the command bytes as the socket classes them, also in datagrams cut short of a head.
        for (const peers::Bytes& d : datagrams)
            ++(IsMedia(udp::Get16(reinterpret_cast<const uint8_t*>(d.data()) + 2)) ? sent : sentOther);
    }
    bool Arrived() { return socket.media >= sent && socket.other >= sentOther; }
    // One pass of the UDP thread, then the server's answers to the resend requests it made
    // are read, then the play thread's passes.
    bool Pass() {
        clock->advance(10ms);
        socket.ProcessUsers();
        if (GetParam().resends && (!peer.waitAnswered(socket.requests) || !Pump([&] {
                return socket.media >= sent + peer.resentCount() && socket.other >= sentOther;
            })))
            return false;
        play.PlayAudioFromBuffer();
        play.PlayVideoFromBuffer();
        return true;
    }

    platform::ScopedManualClock clock;
    peers::media::MediaPeer peer;
    Status status;
    COutput output{static_cast<int32_t>(kUser), &status};
    CPlayThread play;  // never started: its passes are run by the test
    Module module{play};
    CountingSocket socket;
    size_t sent = 0;
    size_t sentOther = 0;
};

TEST_P(StreamFaults, TheStreamKeepsItsFramesAndAudio) {
    const Faults& faults = GetParam();
    const Media& media = HostMedia();
    // The timeline of units: (ms from the start, video?, index).
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < media.video.size(); ++i)
        timeline.emplace(40 * static_cast<uint32_t>(i), std::make_pair(true, i));
    for (size_t i = 0; i < media.audio.size(); ++i)
        timeline.emplace(72 * static_cast<uint32_t>(i), std::make_pair(false, i));
    const auto isLost = [&](uint32_t t) {
        for (const auto& [from, to] : faults.lost)
            if (t >= from && t < to) return true;
        return false;
    };

    peers::media::MediaStream stream(kUser, 99, faults.parity);
    Forger forger(37);
    std::mt19937 loss(53);
    std::uniform_real_distribution<double> roll(0, 1);
    size_t lostAudio = 0, lostVideo = 0;
    auto next = timeline.begin();
    const int forgedPerStep = faults.forgedPerSecond / 100;
    const uint32_t forgeEvery = faults.forgedPerSecond > 0 && forgedPerStep == 0 ? 1000 / faults.forgedPerSecond : 10;
    const uint32_t end = 1000 * kSeconds + 1500;
    for (uint32_t now = 0; now <= end; now += 10) {
        for (; next != timeline.end() && next->first <= now; ++next) {
            const auto& [video, index] = next->second;
            const uint32_t time = kStart + next->first;
            auto packets = video ? stream.video(time, media.video[index]) : stream.audio(time, media.audio[index]);
            peer.keep(packets);
            if (isLost(next->first)) {
                ++(video ? lostVideo : lostAudio);
                continue;
            }
            for (const peers::Bytes& p : packets) {
                if (faults.randomLoss > 0 && roll(loss) < faults.randomLoss) continue;
                forger.Sent(p, !video && peers::media::commandOf(p) == 22);
                Send({p});
            }
        }
        if (forger.Ready()) {
            if (faults.replay && now == 2000) Send({forger.Replay(kStart + now)});
            if (faults.farTime && now == 4000) Send({forger.FarTime(stream.nextSeq())});
            for (int i = 0; now % forgeEvery == 0 && i < std::max(forgedPerStep, faults.forgedPerSecond > 0 ? 1 : 0);
                 ++i) {
                switch (faults.forgery) {
                    case Forgery::ReplayOrFarTime:
                        Send({forger.Random()() % 2 == 0 ? forger.Replay(kStart + now)
                                                         : forger.FarTime(stream.nextSeq())});
                        break;
                    case Forgery::BitFlip: Send({forger.BitFlipped()}); break;
                    case Forgery::Nudge: Send({forger.Nudged()}); break;
                    case Forgery::Mutate: Send({forger.Mutated()}); break;
                }
            }
        }
        if (now == 2200 && faults.refusal != Refusal::None) {
            if (faults.refusal == Refusal::AnsweringALogin) {
                const size_t mark = peer.count();
                Send({peers::media::relogin()});
                ASSERT_TRUE(Pump([&] { return Arrived() && peer.waitCommand(1, mark, 0ms); }));
            }
            peers::media::LoginResult refused;
            refused.status = 1;
            Send({peers::media::loginResult(refused)});
        }
        ASSERT_TRUE(Pump([&] { return Arrived(); }))
            << "the datagrams did not arrive at " << now << " ms: " << socket.media << " of " << sent << " media, "
            << socket.other << " of " << sentOther << " others";
        ASSERT_TRUE(Pass()) << "the resends did not arrive";
    }

    const size_t videoSent = media.video.size() - lostVideo, audioSent = media.audio.size() - lostAudio;
    RecordProperty("frames", status.frames);
    RecordProperty("audio", status.audio);
    std::printf(
        "[ %s ] frames %d of %zu sent (%zu lost), audio %d of %zu sent (%zu lost), %u forged dropped, "
        "%zu resend requests, %u rebuilt from parity\n",
        faults.name, status.frames, videoSent, lostVideo, status.audio, audioSent, lostAudio,
        socket.GetImplausibleCount(), socket.requests, socket.GetRebuiltCount());
    if (faults.lost.empty()) {
        EXPECT_GE(status.frames * 100, static_cast<int>(videoSent) * faults.minFrames);
        EXPECT_GE(status.audio * 100, static_cast<int>(audioSent) * faults.minAudio);
    } else {
        // Every unit that arrived plays but at most two per gap (the decoder's restart).
        EXPECT_GE(status.audio, static_cast<int>(audioSent - 2 * faults.lost.size()));
    }
    if (faults.replay || faults.farTime || faults.forgedPerSecond > 0) {
        EXPECT_GT(socket.GetImplausibleCount(), 0u);
    }
    if (faults.refusal == Refusal::Unasked) {
        EXPECT_EQ(socket.GetUnaskedCount(), 1u);
        EXPECT_TRUE(socket.IsLogin());
    }
    if (faults.refusal == Refusal::AnsweringALogin) {
        // Refused: nothing more is sent until the next login, kRefusedRetry later.
        EXPECT_TRUE(socket.IsRefused());
        EXPECT_FALSE(socket.IsClosed());
    }
    if (faults.parity && faults.randomLoss > 0) {
        // Parity rebuilds lost audio the resends have not brought yet.
        EXPECT_GT(socket.GetRebuiltCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Server, StreamFaults,
    ::testing::Values(
        Faults{.name = "clean"}, Faults{.name = "lost_at_2s", .lost = {{2000, 2400}}},
        Faults{.name = "lost_at_4s", .lost = {{4000, 4500}}},
        Faults{.name = "lost_often", .lost = {{1000, 1300}, {3000, 3040}, {6100, 6600}, {9000, 9072}}},
        Faults{.name = "replayed_sequence", .replay = true}, Faults{.name = "far_time", .farTime = true},
        Faults{.name = "forged_10_per_second", .replay = true, .farTime = true, .forgedPerSecond = 10},
        Faults{.name = "bit_flipped_1000_per_second", .forgedPerSecond = 1000, .forgery = Forgery::BitFlip},
        Faults{.name = "nudged_1000_per_second", .forgedPerSecond = 1000, .forgery = Forgery::Nudge},
        // Forged packets of the other audio stream are played as the host's audio
        // (nothing tells them from the host's own): they cost units, but the play goes on.
        Faults{.name = "mutated_1000_per_second", .forgedPerSecond = 1000, .forgery = Forgery::Mutate, .minAudio = 80},
        Faults{.name = "unasked_refusal", .refusal = Refusal::Unasked},
        Faults{.name = "refused_login", .refusal = Refusal::AnsweringALogin},
        Faults{.name = "loss_5_percent",
               .randomLoss = 0.05,
               .resends = true,
               .parity = true,
               .playDelay = 200,
               .minFrames = 95,
               .minAudio = 95},
        Faults{.name = "loss_20_percent",
               .randomLoss = 0.20,
               .resends = true,
               .parity = true,
               .playDelay = 200,
               .minFrames = 85,
               .minAudio = 85}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
