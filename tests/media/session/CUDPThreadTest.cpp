/*
 * Runs the media transport against a loopback peer and checks what reaches the peer and the sink.
 * Tests that need a session go through StartLoggedIn, which creates the transport, starts it and
 * waits until the login result has been handled. After that a test either calls the transport
 * directly or moves the manual clock so that the loop's next pass comes due. Waits on the peer run
 * on real time, beside the manual clock.
 */
#include "SessionFixture.h"

#include "media/socket/CAVSocketManager.h"
#include "media/socket/CUDPThread.h"

#include <cstring>
#include <thread>

using namespace std::chrono_literals;
using namespace peers::media;
using peers::readU32;

namespace {

TBASEINFO Base(const char* address, uint32_t port, int user = 7, int room = 99) {
    TBASEINFO info;
    std::strncpy(info.szServerIP, address, sizeof info.szServerIP - 1);
    info.nServerPort = port;
    info.nUserID = user;
    info.nRoomID = room;
    return info;
}

// The transport behind its interface, on the manual clock: passes run as the test moves
// the clock.
class TransportTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (transport != nullptr) transport->Release();
    }

    CUDPThread* Thread() { return static_cast<CAVSocketManager*>(transport)->GetThread(); }

    // Moves the clock one period at a time until the peer holds a datagram matching `match`.
    bool DriveUntil(const std::function<bool(const peers::Datagram&)>& match, size_t startAt = 0,
                    std::chrono::milliseconds step = 20ms) {
        // Waits up to 25 ms of real time per round before moving the clock, so 200 rounds give up
        // after about 5 s. With the default step they cover 200 * 20 ms = 4 s of manual time.
        for (int i = 0; i < 200; ++i) {
            if (peer.udp().waitMatching(match, 25ms, startAt)) return true;
            clock->advance(step);
        }
        return false;
    }
    bool DriveUntilCommand(uint16_t command, size_t startAt = 0) {
        return DriveUntil([command](const peers::Datagram& d) { return commandOf(d.bytes) == command; }, startAt);
    }
    // The 130 goes out while the login result is being handled; an acknowledged message
    // after it shows that handling is over.
    bool WaitLoginHandled() {
        if (!DriveUntilCommand(130)) return false;
        // Taken before the send, so that a 96 which arrived earlier cannot pass for the answer to
        // this message.
        const size_t mark = peer.count();
        peer.send(openFlag(128, 4242, false));
        return DriveUntilCommand(96, mark);
    }
    bool StartLoggedIn() {
        transport = CreateAVSocket();
        if (!transport->Init(&sink, Base("127.0.0.1", peer.port()))) return false;
        return WaitLoginHandled();
    }

    // TearDown runs before these members are destroyed, so the transport is released while the
    // sink and the peer still exist.
    platform::ScopedManualClock clock;
    MediaPeer peer;
    RecordingSink sink;
    IAVSocket* transport = nullptr;
};

}  // namespace

TEST_F(TransportTest, RefusesIncompleteBaseRecords) {
    // Differ from a usable record in one field at a time: a short address, port 0, user 0, room 0
    // and a name that does not resolve.
    const TBASEINFO refused[] = {Base("1.2.3.4", peer.port()),  // 7 characters
                                 Base("127.0.0.1", 0), Base("127.0.0.1", peer.port(), 0),
                                 Base("127.0.0.1", peer.port(), 7, 0), Base("no.such.host.invalid", peer.port())};
    for (const TBASEINFO& info : refused) {
        IAVSocket* t = CreateAVSocket();
        EXPECT_FALSE(t->Init(&sink, info)) << info.szServerIP;
        t->Release();
    }
}

TEST_F(TransportTest, PeriodFromBaseRecordOnlyWhenOneTo99) {
    // 0 and 100 lie just outside the accepted range and fall back to 20; 1 and 99 are its two
    // ends.
    struct Case {
        int sleep, period;
    } cases[] = {{0, 20}, {100, 20}, {50, 50}, {1, 1}, {99, 99}};
    for (const Case& c : cases) {
        CUDPThread thread;
        TBASEINFO info = Base("127.0.0.1", peer.port());
        info.nThreadSleep = c.sleep;
        ASSERT_TRUE(thread.Init(&sink, info));
        EXPECT_EQ(thread.GetPeriod(), c.period);
    }
}

TEST_F(TransportTest, LogsInAndSendsQueuedMediaOnTheNextPass) {
    ASSERT_TRUE(StartLoggedIn());
    ASSERT_TRUE(peer.waitCommand(1));
    EXPECT_EQ(peer.withCommand(1)[0].bytes.size(), 68u);
    const std::string unit(2500, 'v');
    transport->SendAVData(2, reinterpret_cast<const uint8_t*>(unit.data()), 2500);  // no such type
    EXPECT_EQ(Thread()->GetSocket()->GetSendQueueCount(), 0);
    // The 2500 bytes are cut into three packets. Nothing moves the clock before they are counted,
    // so they are still queued.
    transport->SendAVData(1, reinterpret_cast<const uint8_t*>(unit.data()), 2500);
    EXPECT_EQ(Thread()->GetSocket()->GetSendQueueCount(), 3);  // waits for the pass
    ASSERT_TRUE(DriveUntil([n = 0](const peers::Datagram& d) mutable { return commandOf(d.bytes) == 21 && ++n == 3; }));
}

TEST_F(TransportTest, OwnUserOnMicrophoneChangesTheLoginFlag) {
    ASSERT_TRUE(StartLoggedIn());
    const size_t mark = peer.count();
    transport->InsertUser(7);
    const auto on = peer.waitCommand(1, mark);
    ASSERT_TRUE(on);
    EXPECT_EQ(readU32(on->bytes, 48), 1u);
    const size_t mark2 = peer.count();
    transport->DeleteUser(7);
    const auto off = peer.waitCommand(1, mark2);
    ASSERT_TRUE(off);
    EXPECT_EQ(readU32(off->bytes, 48), 0u);
}

TEST_F(TransportTest, OwnFlagsAreSentOnlyWhileLoggedIn) {
    transport = CreateAVSocket();
    // Must come before Init, or the first login could be answered and the calls below would run
    // logged in.
    peer.setAnswerLogins(false);
    ASSERT_TRUE(transport->Init(&sink, Base("127.0.0.1", peer.port())));
    transport->SetAudioOpen(true);
    transport->SetAVStatus(11, true, false);
    EXPECT_EQ(Thread()->GetSocket()->GetReliableCount(), 0);
    peer.setAnswerLogins(true);
    ASSERT_TRUE(WaitLoginHandled());  // the loop logs in again every second
    transport->SetAVStatus(11, true, false);
    transport->SetAVOpen(3);
    ASSERT_TRUE(DriveUntilCommand(146));
    ASSERT_TRUE(DriveUntilCommand(131));
    EXPECT_EQ(peer.withCommand(146)[0].bytes[32], 1);
    EXPECT_EQ(peer.withCommand(131)[0].bytes[36], 3);
}

TEST_F(TransportTest, KeepAliveProbeFromTheLoopAfterSilence) {
    ASSERT_TRUE(StartLoggedIn());
    // The default step would cover 4 s at most, too little for a probe that needs nine seconds of
    // silence. Steps of 2500 ms pass that limit on the fourth move, at 10 s.
    EXPECT_TRUE(DriveUntil([](const peers::Datagram& d) { return isProbe(d.bytes); }, 0, 2500ms));
}

TEST_F(TransportTest, StopLogsOutAndTellsTheSink) {
    ASSERT_TRUE(StartLoggedIn());
    transport->Stop();
    EXPECT_TRUE(sink.WaitRelease());
    EXPECT_TRUE(peer.waitCommand(255));
}

TEST_F(TransportTest, ModuleThreadChangesUsersWhileTheLoopRuns) {
    ASSERT_TRUE(StartLoggedIn());
    std::atomic<bool> done{false};
    std::thread module([&] {
        for (int i = 0; i < 200; ++i) {
            // Round 0 inserts 11 and deletes 12, round 1 inserts 12 and deletes 13, round 2
            // inserts 13 and deletes 11. The peer's messages below name the same three users, so
            // both threads work on the same entries.
            transport->InsertUser(11 + i % 3);
            transport->DeleteUser(11 + (i + 1) % 3);
        }
        done = true;
    });
    while (!done) {
        peer.send(avStatus({11, 3}));
        peer.send(openFlag(128, 12, true));
        peer.send(removeUser(13));
        clock->advance(20ms);
        std::this_thread::yield();
    }
    module.join();
    transport->Stop();
    EXPECT_TRUE(sink.WaitRelease());
}

TEST(NetRate, PacksLossServerFigureAndHalfRoundTrip) {
    struct Case {
        double loss, server;
        int roundTrip;
        // Loss in percent fills the low byte, the server's figure the next, and half the round
        // trip starts at bit 16: 0.25, 0.1 and 90 give 25, 10 and 45. Negative input becomes 0,
        // and an oversized figure stops at 255 so that it cannot spill into its neighbour.
        uint32_t packed;
    } cases[] = {{0.25, 0.1, 90, 25u | (10u << 8) | (45u << 16)},
                 {0, 0, 0, 0},
                 {1.0, 1.0, 1000, 100u | (100u << 8) | (500u << 16)},
                 {-1, 1e9, -5, 255u << 8}};
    for (const Case& c : cases) EXPECT_EQ(CUDPThread::PackNetRate(c.loss, c.server, c.roundTrip), c.packed);
}
