// The receive pipeline on the manual clock: the test plays the UDP thread, feeding packets
// from the server and running passes; resend requests go to the loopback media server.

#include "media/socket/CUDPSocket.h"
#include "media/socket/CUDPUser.h"
#include "media/socket/UDPHead.h"
#include "media/util/AVUtil.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace std::chrono_literals;
using namespace peers::media;
using peers::Bytes;
using peers::readU32;

namespace {

constexpr uint32_t kUser = 11;
constexpr uint32_t kT = 5000;  // sender time of the first unit

struct Unit {
    int command;
    uint32_t time;
    std::string bytes;
};

class Sink : public IAVSocketMessage {
public:
    void OnAVData(uint32_t, int command, uint32_t time, const uint8_t* bytes, int length) override {
        if (command == 21 || command == 22)
            units.push_back(
                {command, time, std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))});
    }
    void OnRelease() override {}
    std::vector<Unit> units;
};

std::string Pattern(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(socket.Open(0));
        socket.SetServer(::inet_addr("127.0.0.1"), 0, peer.port());
        socket.SetOwnNumbers(7, 99);
        socket.SetSink(&sink);
        socket.SetBasePlayDelay(300);
        socket.SendLogin();  // answered at once below: a round trip of 0
        LoginResult result;
        result.fec = true;
        const Bytes login = loginResult(result);
        CBuffer datagram(login.data(), static_cast<uint32_t>(login.size()));
        socket.OnServerData(&datagram, 0, 0);
        ASSERT_TRUE(socket.IsLogin());
        socket.InsertUser(kUser);
    }

    void Feed(const Bytes& b) { socket.OnAVPacket(reinterpret_cast<const uint8_t*>(b.data()), b.size()); }
    void Pass(uint32_t ms) {
        clock->advance(std::chrono::milliseconds(ms));
        socket.ProcessUsers();
    }
    CUDPUser& User() { return *socket.GetUser(kUser); }
    const std::vector<UDPResendEntry>& ReSend() { return User().GetReSendList(false); }
    // Waits until the server holds `n` resend requests.
    std::vector<UDPResendEntry> Requests(size_t n) {
        size_t seen = 0;
        peer.udp().waitMatching([&](const peers::Datagram& d) { return commandOf(d.bytes) == 99 && ++seen >= n; }, 10s);
        std::vector<UDPResendEntry> out;
        for (const auto& d : peer.withCommand(99)) {
            UDPResendEntry e;
            EXPECT_EQ(d.bytes.size(), 56u);
            UDPResendEntry::Read(reinterpret_cast<const uint8_t*>(d.bytes.data()) + 28, 28, e);
            out.push_back(e);
        }
        return out;
    }

    platform::ScopedManualClock clock;
    MediaPeer peer;
    Sink sink;
    CUDPSocket socket;
    MediaStream stream{kUser, 99, true};
};

}  // namespace

TEST_F(PipelineTest, ReorderedVideoUnitDeliveredOnceInOrderAtThePlayDelay) {
    const std::string unit = Pattern(2500, 1);
    const auto packets = stream.video(kT, unit);
    ASSERT_EQ(packets.size(), 3u);
    for (int i : {2, 0, 1}) Feed(packets[i]);
    Pass(299);
    EXPECT_TRUE(sink.units.empty());
    Pass(1);
    ASSERT_EQ(sink.units.size(), 1u);
    EXPECT_EQ(sink.units[0].command, 21);
    EXPECT_EQ(sink.units[0].time, kT);
    EXPECT_EQ(sink.units[0].bytes, unit);
    Feed(packets[1]);  // late duplicate
    Pass(500);
    EXPECT_EQ(sink.units.size(), 1u);
}

TEST_F(PipelineTest, LostMiddlePacketRequestedRepeatedThenUnitDiscarded) {
    socket.SetBasePlayDelay(900);  // repeats every 225 ms
    const auto first = stream.video(kT, Pattern(2500, 1));
    const auto second = stream.video(kT + 10, Pattern(2500, 2));
    for (const auto& p : first) Feed(p);
    Feed(second[0]);
    Feed(second[2]);
    Pass(29);  // the second unit's last packet is 19 ms old in media time
    EXPECT_TRUE(ReSend().empty());
    Pass(1);
    ASSERT_EQ(ReSend().size(), 1u);
    auto requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bAlternate, 0);
    EXPECT_EQ(requests[0].wCommandID, 21);
    EXPECT_EQ(requests[0].dwSeq, 2u);
    EXPECT_EQ(requests[0].dwPackCount, 3u);
    EXPECT_EQ(requests[0].dwPackIndex, 1u);
    EXPECT_EQ(requests[0].dwUserID, kUser);

    for (int i = 0; i < 11; ++i) Pass(20);  // 220 ms after the request: not yet repeated
    const uint32_t requestedAt = ReSend()[0].dwTick;
    Pass(20);
    EXPECT_NE(ReSend()[0].dwTick, requestedAt);
    EXPECT_EQ(Requests(2).size(), 2u);

    while (sink.units.empty()) Pass(20);  // the first unit plays at 900 ms
    for (int i = 0; i < 30; ++i) Pass(20);
    EXPECT_EQ(sink.units.size(), 1u);  // the second was discarded
    EXPECT_TRUE(ReSend().empty());
    socket.SendLogout();  // marker: every request made so far has arrived once it has
    ASSERT_TRUE(peer.waitCommand(255));
    const size_t mark = peer.count();
    const size_t made = peer.countCommand(99);
    const auto third = stream.video(kT + 40, Pattern(100, 3));
    Feed(third[0]);
    for (int i = 0; i < 60; ++i) Pass(20);
    ASSERT_EQ(sink.units.size(), 2u);
    EXPECT_EQ(sink.units[1].time, kT + 40);
    socket.SendLogout();
    ASSERT_TRUE(peer.waitCommand(255, mark));
    EXPECT_EQ(peer.countCommand(99), made);  // never asked for again
}

// A request is repeated every play delay / 4, so that a lost answer is asked for again a few
// times before the unit plays, but never more often than every 40 ms.
TEST_F(PipelineTest, RepeatSpacingIsAQuarterOfThePlayDelayAtLeast40ms) {
    struct Case {
        int playDelay;
        uint32_t spacing;
    };
    const Case cases[] = {{120, 40}, {200, 50}, {300, 75}, {450, 112}, {900, 225}};
    uint32_t clockMs = 0;  // media time since the first packet
    const auto pass = [&] {
        Pass(20);
        clockMs += 20;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playDelay);
        socket.SetBasePlayDelay(c.playDelay);
        // Two units, 20 ms apart: a whole one, then one with its middle packet lost (a
        // request for the unit at the head of the list would be dropped at once).
        for (const auto& p : stream.video(kT + clockMs - 20, Pattern(300, static_cast<uint32_t>(c.playDelay) + 1)))
            Feed(p);
        const auto unit = stream.video(kT + clockMs, Pattern(2500, static_cast<uint32_t>(c.playDelay)));
        Feed(unit[0]);
        Feed(unit[2]);
        for (int i = 0; i < 10 && ReSend().empty(); ++i) pass();
        ASSERT_EQ(ReSend().size(), 1u);
        const uint32_t requestedAt = ReSend()[0].dwTick;
        uint32_t elapsed = 0;
        while (ReSend().size() == 1 && ReSend()[0].dwTick == requestedAt && elapsed < 1000) {
            pass();
            elapsed += 20;
        }
        ASSERT_EQ(ReSend().size(), 1u) << "the unit played out before its request was repeated";
        // The passes run every 20 ms: the repeat comes with the first one past the spacing.
        EXPECT_EQ(elapsed, (c.spacing / 20 + 1) * 20);
        // The units play out, the second incomplete, and its request ends with it.
        for (int i = 0; i < 100 && !ReSend().empty(); ++i) pass();
        ASSERT_TRUE(ReSend().empty());
    }
}

TEST_F(PipelineTest, MissingUnitsAskedWholeThenNarrowed) {
    const auto first = stream.video(kT, Pattern(100, 1));
    stream.skipSeq(2);
    const auto fourth = stream.video(kT + 40, Pattern(100, 4));
    Feed(first[0]);
    Feed(fourth[0]);
    Pass(60);
    ASSERT_EQ(ReSend().size(), 2u);
    EXPECT_EQ(ReSend()[0].dwSeq, 2u);
    EXPECT_EQ(ReSend()[1].dwSeq, 3u);
    for (const auto& e : ReSend()) EXPECT_EQ(e.dwPackCount, 0u);
    EXPECT_EQ(socket.GetLostCount(), 2);
    EXPECT_EQ(socket.GetTotalCount(), 4);

    // The third unit's first packet of three arrives late.
    Feed(datagram({21, kT + 30, 3, 3, 0, kUser, 99}, 29 + 10));
    ASSERT_EQ(ReSend().size(), 3u);
    EXPECT_EQ(ReSend()[0].dwSeq, 2u);
    EXPECT_EQ(ReSend()[1].dwPackIndex, 2u);
    EXPECT_EQ(ReSend()[2].dwPackIndex, 1u);
    EXPECT_EQ(ReSend()[1].dwPackCount, 3u);
    EXPECT_EQ(socket.GetLostCount(), 1);
    EXPECT_EQ(socket.GetTotalCount(), 4);
    const auto requests = Requests(2);
    EXPECT_EQ(requests[0].dwSeq, 2u);
    EXPECT_EQ(requests[1].dwSeq, 3u);
}

// The lost packet is rebuilt whether or not packets older than the three are still waiting:
// the oldest of the three may be the next to play.
TEST_F(PipelineTest, LostAudioRebuiltFromParity) {
    struct Case {
        const char* what;
        size_t firstFed, lost, delivered;
    } cases[] = {{"middle, earlier packets waiting", 0, 5, 6},
                 {"middle, nothing earlier", 4, 5, 3},
                 {"oldest of the three, nothing earlier", 4, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.units.clear();
        socket.DeleteUser(kUser);
        socket.InsertUser(kUser);
        MediaStream audio(kUser, 99, true);
        std::vector<Bytes> sent;
        for (uint32_t i = 0; i < 6; ++i) {
            // x, y, w with their parity, then a, b, c with theirs.
            for (const Bytes& p : audio.audio(kT + 20 * i, Pattern(60 + 37 * i, 10 + i), i == 4 ? "other" : ""))
                sent.push_back(p);
        }
        ASSERT_EQ(sent.size(), 8u);
        for (size_t i = c.firstFed; i < sent.size(); ++i)
            if (i != c.lost) Feed(sent[i]);
        for (int i = 0; i < 30; ++i) Pass(20);
        ASSERT_EQ(sink.units.size(), c.delivered);
        for (size_t i = 1; i < sink.units.size(); ++i) EXPECT_LT(sink.units[i - 1].time, sink.units[i].time);
        const uint32_t lostTime = readHead(sent[c.lost]).time;
        const auto rebuilt =
            std::find_if(sink.units.begin(), sink.units.end(), [&](const Unit& u) { return u.time == lostTime; });
        ASSERT_NE(rebuilt, sink.units.end());
        EXPECT_EQ(rebuilt->command, 22);
        EXPECT_EQ(rebuilt->bytes, sent[c.lost].substr(28));  // other-length byte, payload, other bytes
    }
}

// The sender's threads stamp a unit just before it takes its number: audio numbered after
// a video unit may be stamped up to 50 ms before it, and still plays (in number order).
TEST_F(PipelineTest, UnitsStampedSlightlyBeforeTheirPredecessorPlay) {
    for (uint32_t i = 0; i < 20; ++i) {
        Feed(stream.video(kT + 40 * i, Pattern(200, i))[0]);
        Feed(stream.audio(kT + 40 * i - 50 + 5 * (i % 3), Pattern(30, 100 + i))[0]);
        Pass(40);
    }
    Pass(400);
    EXPECT_EQ(sink.units.size(), 40u);
    EXPECT_EQ(socket.GetImplausibleCount(), 0u);
}

TEST_F(PipelineTest, AlternateAudioDeliveredAsCommand22) {
    MediaStream alternate(kUser, 99, false, true);
    Feed(alternate.audio(kT, "abc")[0]);
    Pass(300);
    ASSERT_EQ(sink.units.size(), 1u);
    EXPECT_EQ(sink.units[0].command, 22);
    EXPECT_EQ(sink.units[0].bytes, std::string("\0abc", 4));
}

TEST_F(PipelineTest, RefusesWhatCouldOverflowAndSizesUnitsFromTheirLengths) {
    struct Case {
        const char* what;
        Bytes packet;
        bool stored;
    } cases[] = {
        {"51 packets", datagram({21, kT, 1, 51, 0, kUser, 99}, 40), false},
        {"index past count", datagram({21, kT, 1, 2, 2, kUser, 99}, 40), false},
        {"count 0", datagram({21, kT, 1, 0, 0, kUser, 99}, 40), false},
        {"two-packet audio", datagram({22, kT, 1, 2, 0, kUser, 99}, 40), false},
        {"parity index 1", datagram({20, kT, 1, 1, 1, kUser, 99}, 80), false},
        {"50 packets", datagram({21, kT, 1, 50, 49, kUser, 99}, 40), true},
    };
    for (const Case& c : cases) {
        socket.DeleteUser(kUser);
        socket.InsertUser(kUser);
        Feed(c.packet);
        EXPECT_EQ(User().GetListCount(false), c.stored ? 1 : 0) << c.what;
    }
    // One packet far above 1,053 bytes: delivered whole.
    socket.DeleteUser(kUser);
    socket.InsertUser(kUser);
    Bytes big = datagram({21, kT, 1, 1, 0, kUser, 99}, 29 + 8000);
    std::fill(big.begin() + 29, big.end(), 'q');
    Feed(big);
    Pass(300);
    ASSERT_EQ(sink.units.size(), 1u);
    EXPECT_EQ(sink.units[0].bytes, std::string(8000, 'q'));
}

TEST_F(PipelineTest, ParityWithLengthsBeyondThePacketsIsSkipped) {
    MediaStream audio(kUser, 99, true);
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < 6; ++i)
        for (const Bytes& p : audio.audio(kT + 20 * i, Pattern(100, i))) sent.push_back(p);
    // The last parity claims the lost packet is 900 bytes long but carries 101.
    Bytes& parity = sent[7];
    parity[52 + 2] = static_cast<char>(900 & 0xFF);
    parity[52 + 3] = static_cast<char>(900 >> 8);
    for (size_t i = 0; i < sent.size(); ++i)
        if (i != 5) Feed(sent[i]);
    for (int i = 0; i < 30; ++i) Pass(20);
    EXPECT_EQ(sink.units.size(), 5u);  // nothing rebuilt
}

TEST_F(PipelineTest, SenderRestartStartsOver) {
    stream.skipSeq(100);
    for (uint32_t i = 0; i < 3; ++i) Feed(stream.video(kT + 20 * i, Pattern(10, i))[0]);
    Pass(CUDPUser::kRestartQuiet);  // the old numbering has stopped (and played)
    ASSERT_EQ(sink.units.size(), 3u);
    // A new numbering far off in time: its first packets are kept aside until enough of
    // them, following one another, show that the sender restarted.
    MediaStream restarted(kUser, 99);
    for (uint32_t i = 0; i < CUDPUser::kRestartPackets; ++i) {
        EXPECT_EQ(User().GetHeldCount(), i);
        Feed(restarted.video(kT + 100000 + 20 * i, Pattern(10, 9 + i))[0]);
    }
    EXPECT_EQ(User().GetListCount(false), static_cast<int>(CUDPUser::kRestartPackets));
    EXPECT_EQ(User().GetHeldCount(), 0u);
    Pass(300);
    ASSERT_EQ(sink.units.size(), 4u);
    EXPECT_EQ(sink.units[3].time, kT + 100000);
}

// A new numbering that comes while the running stream still arrives (forged, or a second
// sender) never ends it, however many of its packets follow one another; once the running
// stream stops, the new numbering takes over.
TEST_F(PipelineTest, SenderRestartWaitsForTheRunningStreamToStop) {
    MediaStream restarted(kUser, 99);
    restarted.skipSeq(5000);
    uint32_t newTime = kT + 100000;
    const auto feedNew = [&] {
        for (uint32_t k = 0; k < CUDPUser::kRestartPackets; ++k, newTime += 5)
            Feed(restarted.video(newTime, Pattern(10, k))[0]);
    };
    for (uint32_t i = 0; i < 50; ++i) {
        Feed(stream.audio(kT + 20 * i, Pattern(30, i))[0]);
        feedNew();
        Pass(20);
    }
    Pass(300);
    ASSERT_EQ(sink.units.size(), 50u);
    for (const Unit& u : sink.units) EXPECT_LT(u.time, kT + 1000);
    EXPECT_EQ(socket.GetImplausibleCount(), 50 * CUDPUser::kRestartPackets);

    // The old stream has stopped: the new numbering goes on and takes over.
    for (uint32_t elapsed = 0; elapsed <= CUDPUser::kRestartQuiet; elapsed += 20) {
        feedNew();
        Pass(20);
    }
    EXPECT_EQ(User().GetHeldCount(), 0u);
    for (int i = 0; i < 20; ++i) Pass(20);
    ASSERT_GT(sink.units.size(), 50u);
    EXPECT_GE(sink.units[50].time, kT + 100000);
}

// Both streams of a sender restart together: their new numberings, interleaved, restart
// the lists once the old ones have stopped and enough packets of them came.
TEST_F(PipelineTest, BothStreamsRestartingInterleavedStartOver) {
    MediaStream alternate(kUser, 99, false, true);
    for (uint32_t i = 0; i < 5; ++i) {
        Feed(stream.video(kT + 20 * i, Pattern(10, i))[0]);
        Feed(alternate.audio(kT + 20 * i, Pattern(10, i))[0]);
        Pass(20);
    }
    Pass(CUDPUser::kRestartQuiet);
    const size_t before = sink.units.size();
    ASSERT_GT(before, 0u);
    MediaStream restarted(kUser, 99), restartedAlternate(kUser, 99, false, true);
    for (uint32_t i = 0; i < CUDPUser::kRestartPackets; ++i) {
        Feed(restarted.video(kT + 200000 + 20 * i, Pattern(10, 20 + i))[0]);
        Feed(restartedAlternate.audio(kT + 200000 + 20 * i, Pattern(10, 30 + i))[0]);
    }
    EXPECT_EQ(User().GetHeldCount(), 0u);
    Pass(320);
    ASSERT_GT(sink.units.size(), before);
    EXPECT_GE(sink.units[before].time, kT + 200000);
}

// A forged or stray packet among a running stream: dropped and counted (late packets are
// only dropped), and the stream plays on to its end.
TEST_F(PipelineTest, PacketsOutsideTheStreamsWindowAreDroppedAndCounted) {
    enum Forgery {
        Replayed,
        FarTime,
        FarBehind,
        FarSequence,
        LaterThanItsSuccessor,
        CopyUnderTheNextNumber,
        BeforeItsPredecessor,
        SameNumberOtherTime,
        Late
    };
    struct Case {
        const char* name;
        Forgery forgery;
        bool counted;
    };
    const Case cases[] = {{"replayed sequence number, current time", Replayed, true},
                          {"time 4,000,000,000", FarTime, true},
                          {"time 100 s behind the clock", FarBehind, true},
                          {"sequence number 5000 ahead", FarSequence, true},
                          {"next number, stamped 5 s later", LaterThanItsSuccessor, true},
                          {"copy of the latest under the next number, 15 ms later", CopyUnderTheNextNumber, true},
                          {"next number, stamped 100 ms before the latest", BeforeItsPredecessor, true},
                          {"latest number again, 30 ms later", SameNumberOtherTime, true},
                          {"played number, its own time (late)", Late, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUDPSocket fresh;
        ASSERT_TRUE(fresh.Open(0));
        fresh.SetServer(::inet_addr("127.0.0.1"), 0, peer.port());
        fresh.SetOwnNumbers(7, 99);
        Sink out;
        fresh.SetSink(&out);
        fresh.SetBasePlayDelay(300);
        const Bytes login = loginResult({});
        CBuffer datagram(login.data(), static_cast<uint32_t>(login.size()));
        fresh.OnServerData(&datagram, 0, 0);
        fresh.InsertUser(kUser);
        const auto feed = [&](const Bytes& b) {
            fresh.OnAVPacket(reinterpret_cast<const uint8_t*>(b.data()), b.size());
        };
        const auto pass = [&](uint32_t ms) {
            clock->advance(std::chrono::milliseconds(ms));
            fresh.ProcessUsers();
        };

        MediaStream host(kUser, 99);
        std::vector<Bytes> sent;
        const uint32_t start = kT + 1000000;
        // 2 s of audio every 20 ms; the forgery goes in after 1 s.
        for (uint32_t i = 0; i < 100; ++i) {
            sent.push_back(host.audio(start + 20 * i, Pattern(30, i))[0]);
            feed(sent.back());
            if (i == 50) {
                Bytes forged = sent[20];
                uint32_t time = start + 20 * i, seq = readHead(sent[20]).seq;
                switch (c.forgery) {
                    case Replayed: break;
                    case FarTime: forged = sent.back(), time = 4000000000u, seq = readHead(forged).seq; break;
                    case FarBehind: time = start + 20 * i - 100000; break;
                    case FarSequence: seq = host.nextSeq() + 5000; break;
                    case LaterThanItsSuccessor: seq = host.nextSeq(), time = start + 20 * i + 5000; break;
                    case CopyUnderTheNextNumber: forged = sent.back(), seq = host.nextSeq(), time += 15; break;
                    case BeforeItsPredecessor: seq = host.nextSeq(), time -= 100; break;
                    case SameNumberOtherTime: forged = sent.back(), seq = readHead(forged).seq, time += 30; break;
                    case Late: time = start + 20 * 20; break;
                }
                auto* bytes = reinterpret_cast<uint8_t*>(forged.data());
                udp::Put32(bytes + 4, time);
                udp::Put32(bytes + 8, seq);
                feed(forged);
            }
            pass(20);
        }
        for (int i = 0; i < 30; ++i) pass(20);
        EXPECT_EQ(fresh.GetImplausibleCount(), c.counted ? 1u : 0u);
        // Every unit of the stream played, in order, and nothing else (a forgery that took a
        // number early gives way to the unit).
        ASSERT_EQ(out.units.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(out.units[i].time, readHead(sent[i]).time);
            EXPECT_EQ(out.units[i].bytes, sent[i].substr(28));
        }
        fresh.SetSink(nullptr);
    }
}

// Forged packets come one at a time among the stream's: none of them restarts it.
TEST_F(PipelineTest, ForgeriesInARowWithTheStreamBetweenNeverRestartIt) {
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < 200; ++i) {
        sent.push_back(stream.audio(kT + 20 * i, Pattern(30, i))[0]);
        Feed(sent.back());
        if (i >= 20 && i % 5 == 0) {
            Bytes forged = sent[i - 20];  // played already
            udp::Put32(reinterpret_cast<uint8_t*>(forged.data()) + 4, kT + 20 * i);
            Feed(forged);
        }
        Pass(20);
    }
    for (int i = 0; i < 30; ++i) Pass(20);
    EXPECT_EQ(socket.GetImplausibleCount(), 36u);
    size_t audio = 0;
    for (const Unit& u : sink.units) audio += u.command == 22;
    EXPECT_EQ(audio, 200u);
}

TEST_F(PipelineTest, UnlistedUserGetsOneReceiveOff) {
    MediaStream other(55, 99);
    Feed(other.audio(kT, "x")[0]);
    Feed(other.audio(kT + 20, "y")[0]);
    EXPECT_EQ(socket.GetReliableCount(), 2);  // the user-list request and one 146
    socket.SendSafeBuffer();                  // 130 first
    clock->advance(1000ms);
    while (peer.countCommand(146) == 0 && socket.SendSafeBuffer() >= 0 && socket.GetReliableCount() > 0)
        if (!peer.waitCommand(146, 0, 200ms)) clock->advance(1000ms);
    const auto off = peer.waitCommand(146);
    ASSERT_TRUE(off);
    EXPECT_EQ(readU32(off->bytes, 28), 55u);
    EXPECT_EQ(off->bytes[32], 0);
}

// 10,000 packets of audio (with parity) and video, 5 % lost, reordered within a window and
// sometimes duplicated: every unit that arrived whole, and every lost audio unit whose
// two partners and parity arrived, is delivered exactly once, in order, byte for byte.
TEST_F(PipelineTest, RandomImpairmentDeliversEveryRecoverableUnitOnceInOrder) {
    std::mt19937 random(20240611);
    struct Sent {
        Bytes bytes;
        size_t unit;
    };
    std::vector<Unit> units;
    std::vector<Sent> packets;
    std::vector<std::vector<size_t>> parityOf;  // per unit: packets protecting it (audio)
    std::vector<std::vector<size_t>> packetsOf;
    std::vector<size_t> triple;
    for (uint32_t tick = 0; packets.size() < 10000; ++tick) {
        const uint32_t time = kT + 20 * tick;
        // Audio every tick, video every other tick.
        const std::string payload = Pattern(40 + random() % 300, tick);
        units.push_back({22, time, std::string(1, '\0') + payload});
        packetsOf.emplace_back();
        parityOf.emplace_back();
        triple.push_back(units.size() - 1);
        for (const Bytes& p : stream.audio(time, payload)) {
            packets.push_back({p, units.size() - 1});
            if (commandOf(p) == 20) {
                packets.back().unit = SIZE_MAX;
                for (size_t u : triple) parityOf[u].push_back(packets.size() - 1);
                triple.clear();
            } else {
                packetsOf.back().push_back(packets.size() - 1);
            }
        }
        if (tick % 2 == 0) {
            const std::string unit = Pattern(100 + random() % 4000, tick + 7);
            units.push_back({21, time, unit});
            packetsOf.emplace_back();
            parityOf.emplace_back();
            for (const Bytes& p : stream.video(time, unit)) {
                packets.push_back({p, units.size() - 1});
                packetsOf.back().push_back(packets.size() - 1);
            }
        }
    }
    // Impair: loss, duplicates, reordering within a window of 8.
    std::vector<bool> arrived(packets.size(), false);
    std::vector<size_t> order;
    for (size_t i = 0; i < packets.size(); ++i) {
        const uint32_t roll = random() % 100;
        if (roll < 5) continue;
        arrived[i] = true;
        order.push_back(i);
        if (roll < 7) order.push_back(i);
    }
    for (size_t i = 0; i + 8 <= order.size(); i += 8) std::shuffle(order.begin() + i, order.begin() + i + 8, random);

    // Feed at the pace they were made (a pass every 10 ms).
    uint32_t elapsed = 0;
    for (size_t index : order) {
        const uint32_t made = readHead(packets[index].bytes).time - kT;
        while (elapsed + 10 <= made) {
            Pass(10);
            elapsed += 10;
        }
        Feed(packets[index].bytes);
    }
    for (int i = 0; i < 100; ++i) Pass(10);

    // What must have been delivered.
    std::set<std::pair<int, uint32_t>> expected;
    for (size_t u = 0; u < units.size(); ++u) {
        const bool whole = std::all_of(packetsOf[u].begin(), packetsOf[u].end(), [&](size_t p) { return arrived[p]; });
        bool rebuildable = false;
        if (!whole && units[u].command == 22 && !parityOf[u].empty() && arrived[parityOf[u][0]]) {
            // Its two partners arrived.
            int partners = 0;
            for (size_t v = 0; v < units.size(); ++v)
                if (v != u && !parityOf[v].empty() && parityOf[v][0] == parityOf[u][0] && arrived[packetsOf[v][0]])
                    ++partners;
            rebuildable = partners == 2;
        }
        if (whole || rebuildable) expected.insert({units[u].command, units[u].time});
    }
    std::map<std::pair<int, uint32_t>, const Unit*> byKey;
    for (const Unit& u : units) byKey[{u.command, u.time}] = &u;

    std::set<std::pair<int, uint32_t>> delivered;
    uint32_t lastTime = 0;
    for (const Unit& got : sink.units) {
        const auto key = std::make_pair(got.command, got.time);
        EXPECT_TRUE(delivered.insert(key).second) << "twice: " << got.command << " " << got.time;
        EXPECT_GE(got.time, lastTime);
        lastTime = got.time;
        ASSERT_TRUE(byKey.count(key));
        EXPECT_EQ(got.bytes, byKey[key]->bytes) << got.command << " " << got.time;
    }
    size_t missing = 0;
    for (const auto& key : expected)
        if (!delivered.count(key)) {
            ++missing;
            ADD_FAILURE() << "missing " << key.first << " " << key.second;
        }
    EXPECT_EQ(missing, 0u) << "delivered " << sink.units.size() << " expected " << expected.size() << " of "
                           << units.size();
    EXPECT_GT(expected.size(), units.size() * 8 / 10);
}

// The UDP thread runs a pass when a packet arrives and otherwise only when the pipeline says
// time brings it work. Driven that way, an impaired stream plays the same units at the same
// ticks, and first asks for the same packets at the same ticks, as with a pass every
// millisecond; it asks again as often, each time once the repeat interval has passed and
// within one recheck period of the other (the recheck grid follows the passes).
TEST_F(PipelineTest, PassesOnlyWhenWorkIsDuePlayAndAskAsPassesEveryMillisecond) {
    std::mt19937 random(7);
    std::vector<std::pair<uint32_t, Bytes>> arrivals;  // ms after the start, datagram
    const auto send = [&](uint32_t made, const std::vector<Bytes>& packets) {
        for (const Bytes& p : packets) {
            const uint32_t roll = random() % 100;
            if (roll < 6) continue;  // lost
            arrivals.emplace_back(made + random() % 16, p);
            if (roll < 9) arrivals.emplace_back(made + random() % 40, p);  // duplicated, late
        }
    };
    for (uint32_t i = 0; i < 100; ++i) {
        send(20 * i, stream.audio(kT + 20 * i, Pattern(40 + random() % 200, i)));
        if (i % 2 == 0) send(20 * i, stream.video(kT + 20 * i, Pattern(100 + random() % 3000, i + 7)));
    }
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const uint32_t end = arrivals.back().first + 1500;

    struct Log {
        std::vector<std::tuple<uint32_t, int, uint32_t>> played;             // tick, command, time
        std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> asked;  // tick, seq, count, index
    };
    const auto run = [&](bool everyMillisecond) {
        struct TimedSink : IAVSocketMessage {
            void OnAVData(uint32_t, int command, uint32_t time, const uint8_t*, int) override {
                log->played.emplace_back(AVGetTickCount() - start, command, time);
            }
            void OnRelease() override {}
            Log* log = nullptr;
            uint32_t start = 0;
        };
        Log log;
        TimedSink sink;
        sink.log = &log;
        sink.start = AVGetTickCount();
        CUDPSocket fresh;
        EXPECT_TRUE(fresh.Open(0));
        fresh.SetServer(::inet_addr("127.0.0.1"), 0, peer.port());
        fresh.SetOwnNumbers(7, 99);
        fresh.SetSink(&sink);
        fresh.SetBasePlayDelay(300);
        fresh.SendLogin();
        LoginResult result;
        result.fec = true;
        const Bytes login = loginResult(result);
        CBuffer datagram(login.data(), static_cast<uint32_t>(login.size()));
        fresh.OnServerData(&datagram, 0, 0);
        fresh.InsertUser(kUser);
        uint32_t now = 0;
        const auto pass = [&](uint32_t at) {
            clock->advance(std::chrono::milliseconds(at - now));
            now = at;
            fresh.ProcessUsers();
            if (const CUDPUser* user = fresh.GetUser(kUser))
                for (const bool alternate : {false, true})
                    for (const UDPResendEntry& e : user->GetReSendList(alternate))
                        log.asked.emplace(e.dwTick - sink.start, e.dwSeq, e.dwPackCount, e.dwPackIndex);
        };
        // Passes that time brings before `limit` (exclusive).
        const auto passesBefore = [&](uint32_t limit) {
            for (;;) {
                const uint32_t delay = everyMillisecond ? 1 : std::max(fresh.NextWorkDelay(AVGetTickCount()), 1u);
                if (delay == CUDPUser::kNoWork || now + delay >= limit) return;
                pass(now + delay);
            }
        };
        for (size_t i = 0; i < arrivals.size();) {
            passesBefore(arrivals[i].first);
            const uint32_t at = arrivals[i].first;
            clock->advance(std::chrono::milliseconds(at - now));
            now = at;
            for (; i < arrivals.size() && arrivals[i].first == at; ++i)
                fresh.OnAVPacket(reinterpret_cast<const uint8_t*>(arrivals[i].second.data()),
                                 arrivals[i].second.size());
            pass(at);
        }
        passesBefore(end);
        return log;
    };
    const Log reference = run(true);
    const Log driven = run(false);
    EXPECT_GT(reference.played.size(), 120u);
    EXPECT_GT(reference.asked.size(), 10u);
    EXPECT_EQ(driven.played, reference.played);
    // Per packet asked for: the ticks of its requests.
    using Asks = std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::vector<uint32_t>>;
    const auto byPacket = [](const Log& log) {
        Asks asks;
        for (const auto& [tick, seq, count, index] : log.asked) asks[{seq, count, index}].push_back(tick);
        return asks;
    };
    const Asks want = byPacket(reference), got = byPacket(driven);
    ASSERT_EQ(got.size(), want.size());
    constexpr uint32_t kRepeat = 75;  // a quarter of the 300 ms play delay
    for (const auto& [packet, ticks] : want) {
        SCOPED_TRACE(testing::Message() << "seq " << std::get<0>(packet) << " index " << std::get<2>(packet));
        ASSERT_TRUE(got.count(packet));
        const std::vector<uint32_t>& mine = got.at(packet);
        ASSERT_EQ(mine.size(), ticks.size());
        EXPECT_EQ(mine[0], ticks[0]);
        for (size_t i = 1; i < mine.size(); ++i) {
            EXPECT_GT(mine[i] - mine[i - 1], kRepeat);
            EXPECT_LT(std::abs(static_cast<int>(mine[i] - ticks[i])), static_cast<int>(CUDPUser::kRecheckPeriod));
        }
    }
}

// The tick the pipeline names for its next work: a gap old enough to ask for, a request to
// make again, a unit due to play; nothing once the stream has played.
TEST_F(PipelineTest, NextWorkNamesTheGapTheRepeatAndThePlayOut) {
    socket.SetBasePlayDelay(900);  // repeats every 225 ms
    const auto next = [&] { return socket.NextWorkDelay(AVGetTickCount()); };
    EXPECT_EQ(next(), CUDPUser::kNoWork);
    const auto first = stream.video(kT, Pattern(2500, 1));
    const auto second = stream.video(kT + 10, Pattern(2500, 2));
    for (const auto& p : first) Feed(p);
    Pass(0);
    EXPECT_EQ(next(), 900u);  // the first unit plays
    Feed(second[0]);
    Feed(second[2]);
    Pass(0);
    EXPECT_EQ(next(), 30u);  // the packet after the gap is 20 ms old
    Pass(29);
    EXPECT_TRUE(ReSend().empty());
    EXPECT_EQ(next(), 1u);
    Pass(1);
    ASSERT_EQ(ReSend().size(), 1u);
    EXPECT_EQ(next(), 226u);  // asked again once 225 ms have passed
    Pass(225);
    EXPECT_EQ(Requests(1).size(), 1u);
    EXPECT_EQ(next(), 20u);  // that pass looked at the request: the next look is a period later
    Pass(20);
    EXPECT_EQ(Requests(2).size(), 2u);
    EXPECT_EQ(next(), 226u);
    Pass(226);
    EXPECT_EQ(Requests(3).size(), 3u);
    EXPECT_EQ(next(), 226u);
    Pass(226);
    EXPECT_EQ(Requests(4).size(), 4u);
    EXPECT_EQ(next(), 900u - 30 - 245 - 226 - 226);  // the first unit is due before the next repeat
    Pass(next());
    ASSERT_EQ(sink.units.size(), 1u);
    EXPECT_EQ(next(), 10u);  // the incomplete second unit is due
    Pass(10);
    EXPECT_EQ(sink.units.size(), 1u);
    EXPECT_EQ(User().GetListCount(false), 0);
    // Its request is dropped at the next look, and nothing more is to come.
    EXPECT_EQ(next(), CUDPUser::kNoWork);
}
