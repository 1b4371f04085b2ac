/*
 * Tests the media socket over real loopback UDP: queue order, routing by sender, length checks,
 * keep-alive and reading in batches. The test does the socket's work itself by calling SendQueue,
 * KeepAlive and RecvLoop. RecordingSocket overrides both receive hooks, so what RecvLoop hands on
 * lands in one list with its route and the length check's verdict. The fixture first sends one
 * greeting to make the client's port known, so that greeting is datagram 0 at the server and the
 * packets of a test start at index 1.
 */
#include "media/socket/CMultiCommonUDP.h"
#include "media/socket/UDPPacket.h"
#include "media/util/AVUtil.h"
#include "peers/base/UdpPeer.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace udp;

namespace {

struct Received {
    std::string bytes;
    uint32_t address;
    uint32_t port;
    bool fromServer;
    int command;  // CheckServerDatagram's verdict
};

// A media socket that records what reaches its hooks.
class RecordingSocket : public CMultiCommonUDP {
public:
    int OnServerData(CBuffer* b, uint32_t address, uint32_t port) override { return Record(b, address, port, true); }
    int OnOtherData(CBuffer* b, uint32_t address, uint32_t port) override { return Record(b, address, port, false); }

    // Reads until `done` holds, waiting for the socket to become readable in between.
    bool PumpUntil(const std::function<bool()>& done) {
        // Measured on the steady clock, since a test may hold the manual clock still while it
        // pumps.
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        std::atomic<bool> stop{false};
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            pollfd fd{GetHandle(), POLLIN, 0};
            ::poll(&fd, 1, 100);
            RecvLoop(stop);
        }
        return true;
    }

    std::vector<Received> received;

private:
    // Copies the bytes, so a record stays valid whatever happens to the buffer afterwards. The
    // verdict is stored, not acted on: datagrams that fail the length check are recorded too.
    int Record(CBuffer* b, uint32_t address, uint32_t port, bool fromServer) {
        const auto* p = b->GetBuffer();
        received.push_back({std::string(reinterpret_cast<const char*>(p), b->GetBufferLen()), address, port, fromServer,
                            CheckServerDatagram(p, b->GetBufferLen())});
        return 0;
    }
};

uint32_t Addr(const char* dotted) { return ::inet_addr(dotted); }

CBuffer* Packet(const std::string& text) { return new CBuffer(text.data(), static_cast<uint32_t>(text.size())); }

// Writes the real length into the first two bytes and the command into the next two. A cut
// datagram therefore agrees with its own length field, and what is wrong with it is being too
// short for its command. Below 4 bytes there is no room for the header and just the fill remains.
std::string Datagram(uint16_t command, size_t length, uint8_t fill = 0) {
    std::string out(length, static_cast<char>(fill));
    if (length >= 4) {
        Put16(reinterpret_cast<uint8_t*>(out.data()), static_cast<uint16_t>(length));
        Put16(reinterpret_cast<uint8_t*>(out.data()) + 2, command);
    }
    return out;
}

class MediaSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(socket.Open(0));
        socket.SetServer(Addr("127.0.0.1"), 0, server.port());
        Introduce();
    }
    // The server learns the client's (kernel-chosen) port from a first datagram.
    void Introduce() {
        // Read before the send, so the wait below is for this greeting and not for an earlier
        // datagram.
        const size_t before = server.count();
        ASSERT_EQ(socket.SendData("hello", 5, server.port(), Addr("127.0.0.1")), 5);
        auto hello = server.waitDatagram(before);
        ASSERT_TRUE(hello);
        client = hello->from;
    }

    peers::UdpPeer server;
    RecordingSocket socket;
    peers::Endpoint client;
};

}  // namespace

TEST_F(MediaSocketTest, QueueLeavesInOrderWithHeadInsertionFirst) {
    // Holds time still, so the last send tick can be compared for equality with the current tick.
    platform::ScopedManualClock clock;
    socket.AddSendBuffer(Packet("first"));
    socket.AddSendBuffer(Packet("second"));
    socket.AddSendBufferHead(Packet("resend"));
    EXPECT_EQ(socket.GetSendQueueCount(), 3);
    // "second" leaves last and has 6 bytes; a sum over the three packets would be 17.
    EXPECT_EQ(socket.SendQueue(), 6);  // the last send's byte count
    EXPECT_EQ(socket.GetSendQueueCount(), 0);
    EXPECT_EQ(socket.GetLastSendTick(), AVGetTickCount());
    ASSERT_TRUE(server.waitDatagram(3));
    const auto got = server.datagrams();
    EXPECT_EQ(got[1].bytes, "resend");
    EXPECT_EQ(got[2].bytes, "first");
    EXPECT_EQ(got[3].bytes, "second");
    EXPECT_EQ(socket.SendQueue(), 0);  // nothing queued
}

TEST_F(MediaSocketTest, SendErrorLosesOnePacketAndKeepsTheRest) {
    socket.AddSendBuffer(Packet("lost"));
    socket.AddSendBuffer(Packet("kept-1"));
    socket.AddSendBuffer(Packet("kept-2"));
    socket.Close();
    // The closed handle makes the first send fail, which ends the pass. The packet being sent is
    // gone by then, while the two behind it stay queued for the next call.
    EXPECT_EQ(socket.SendQueue(), -1);
    EXPECT_EQ(socket.GetSendQueueCount(), 2);
    // The server's address survives Close and Open, so SetServer need not be called again before
    // the queue is sent.
    ASSERT_TRUE(socket.Open(0));
    EXPECT_EQ(socket.SendQueue(), 6);
    ASSERT_TRUE(server.waitDatagram(2));
    const auto got = server.datagrams();
    EXPECT_EQ(got[1].bytes, "kept-1");
    EXPECT_EQ(got[2].bytes, "kept-2");
    // The greeting and the two kept packets; a resent "lost" would make it 4.
    EXPECT_EQ(server.count(), 3u);
}

TEST_F(MediaSocketTest, DatagramsAreRoutedBySender) {
    platform::ScopedManualClock clock;
    peers::UdpPeer stranger;
    const uint32_t serverTick = socket.GetLastServerTick();
    // Separates the stored tick from the current one, so the checks can tell an untouched tick
    // from a refreshed one.
    clock->advance(5ms);

    ASSERT_TRUE(stranger.sendTo(std::string(24, 'x'), client));
    ASSERT_TRUE(socket.PumpUntil([&] { return socket.received.size() == 1; }));
    EXPECT_FALSE(socket.received[0].fromServer);
    EXPECT_EQ(socket.received[0].port, stranger.port());
    EXPECT_EQ(socket.GetLastServerTick(), serverTick);

    // Sent ahead of the 20-byte datagram, so if it reached a hook it would take index 1 and the
    // checks on that entry would fail.
    ASSERT_TRUE(server.sendTo(std::string(19, 's'), client));  // too short for any hook
    ASSERT_TRUE(server.sendTo(std::string(20, 't'), client));
    ASSERT_TRUE(socket.PumpUntil([&] { return socket.received.size() == 2; }));
    EXPECT_TRUE(socket.received[1].fromServer);
    EXPECT_EQ(socket.received[1].bytes, std::string(20, 't'));
    EXPECT_EQ(socket.GetLastServerTick(), AVGetTickCount());

    // The server's second address counts too, with the server's port only.
    socket.SetServer(Addr("127.0.0.2"), Addr("127.0.0.1"), server.port());
    ASSERT_TRUE(server.sendTo(std::string(21, 'u'), client));
    ASSERT_TRUE(stranger.sendTo(std::string(22, 'v'), client));
    ASSERT_TRUE(socket.PumpUntil([&] { return socket.received.size() == 4; }));
    EXPECT_TRUE(socket.received[2].fromServer);
    EXPECT_EQ(socket.received[2].bytes.size(), 21u);
    EXPECT_FALSE(socket.received[3].fromServer);
    EXPECT_EQ(socket.received[3].address, Addr("127.0.0.1"));
}

TEST_F(MediaSocketTest, TruncatedDatagramsOfEveryCommandAreDropped) {
    struct Case {
        uint16_t command;
        size_t full;
    };  // full: the shortest datagram handled
    // A full length of 32 gives twelve cuts, 20 to 31 bytes, that must be refused before the whole
    // message is accepted. At 20 there is nothing to cut and just the whole message is sent.
    // Shorter cuts would reach no hook, so they could not be counted here.
    const Case cases[] = {{AV_UDP_SEND_S2P_LOGIN_RESULT, 49},
                          {AV_UDP_SEND_P2S_AUDIO_FEC, 61},
                          {AV_UDP_SEND_P2S_VIDEO, 29},
                          {AV_UDP_SEND_P2S_AUDIO, 29},
                          {AV_UDP_SEND_P2S_AUDIO_EX, 29},
                          {AV_UDP_SEND_P2S_AUDIO_FEC_EX, 61},
                          {AV_UDP_ACK, 32},
                          {AV_UDP_SEND_S2P_RELOGIN, 28},
                          {AV_UDP_RESEND, 28},
                          {AV_UDP_VIDEO_OPEN, 29},
                          {AV_UDP_AUDIO_OPEN, 29},
                          {AV_UDP_AV_STATUS_LIST, 32},
                          {AV_UDP_AV_STATUS, 37},
                          {AV_UDP_SEND_S2P_REMOVE_USER, 32},
                          {AV_UDP_SEND_S2P_PEER_SERVER, 56},
                          {AV_UDP_SEND_S2P_USER_RATE, 28},
                          {AV_UDP_SEND_S2P_LOSS_RATE, 20}};
    std::vector<int> expected;
    for (const Case& c : cases) {
        // Every cut of the fixed part from 20 bytes on, then the whole message.
        const size_t firstCut = 20;
        // Counts on from what has already arrived, because cut datagrams reach the hook as well
        // and the wait below must include them.
        size_t sent = socket.received.size();
        for (size_t cut = firstCut; cut < c.full; ++cut, ++sent)
            ASSERT_TRUE(server.sendTo(Datagram(c.command, cut), client));
        ASSERT_TRUE(server.sendTo(Datagram(c.command, c.full), client));
        ++sent;
        expected.push_back(c.command);
        // Drain as we go so the kernel buffer never overflows.
        ASSERT_TRUE(socket.PumpUntil([&] { return socket.received.size() >= sent; })) << c.command;
    }
    std::vector<int> accepted;
    for (const Received& r : socket.received) {
        EXPECT_TRUE(r.fromServer);
        if (r.command != -1) accepted.push_back(r.command);
    }
    // Comparing the whole list catches both faults: an accepted cut adds an entry, and a refused
    // whole message leaves one out.
    EXPECT_EQ(accepted, expected);
}

TEST_F(MediaSocketTest, KeepAliveAfterNineSecondsOfSilence) {
    platform::ScopedManualClock clock;
    socket.KeepAlive();  // never sent anything through the queue: due at once
    auto probe = server.waitDatagram(1);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->bytes, "KeepAlive");
    const uint32_t sentAt = socket.GetLastSendTick();
    EXPECT_EQ(sentAt, AVGetTickCount());

    // The limit is inclusive: 8999 ms of silence sends nothing and 9000 ms sends a probe. The
    // probe itself updates the last send tick, so the wait starts again from there.
    clock->advance(8999ms);
    socket.KeepAlive();
    EXPECT_EQ(socket.GetLastSendTick(), sentAt);
    clock->advance(1ms);
    socket.KeepAlive();
    EXPECT_EQ(socket.GetLastSendTick(), sentAt + 9000);
    ASSERT_TRUE(server.waitDatagram(2));

    socket.Close();
    // Well past the limit, so the closed socket is what holds the probe back.
    clock->advance(20s);
    socket.KeepAlive();  // closed: nothing
    EXPECT_EQ(socket.GetLastSendTick(), sentAt + 9000);
    EXPECT_TRUE(socket.IsClosed());
}

TEST_F(MediaSocketTest, PacketsQueuedFromAnotherThreadAllLeaveInOrder) {
    constexpr int kPackets = 200;
    std::thread producer([&] {
        for (int i = 0; i < kPackets; ++i) socket.AddSendBuffer(Packet("p" + std::to_string(i)));
    });
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    // One more than the packets, for the greeting.
    while (server.count() < kPackets + 1 && std::chrono::steady_clock::now() < giveUp) {
        ASSERT_GE(socket.SendQueue(), 0);
        // Asks for the index just past the newest datagram, so it pauses for up to 10 ms unless
        // another one arrives.
        server.waitDatagram(server.count(), 10ms);  // let the producer get ahead
    }
    producer.join();
    // With the producer finished nothing more can be queued, so this pass empties whatever the
    // loop left behind.
    socket.SendQueue();
    ASSERT_TRUE(server.waitDatagram(kPackets));
    const auto got = server.datagrams();
    for (int i = 0; i < kPackets; ++i) EXPECT_EQ(got[static_cast<size_t>(i) + 1].bytes, "p" + std::to_string(i));
}

TEST(CKKSock, BindRefusesABadAddress) {
    CMultiCommonUDP sock;
    ASSERT_TRUE(sock.Create(AF_INET, SOCK_DGRAM, 0));
    EXPECT_FALSE(sock.Bind(0, "not.an.address"));
    EXPECT_FALSE(sock.Bind(0, "256.1.1.1"));
    // Succeeds on the same socket, so a refused address must leave it open and unbound.
    EXPECT_TRUE(sock.Bind(0, "127.0.0.1"));
    EXPECT_TRUE(sock.SetBlock(false));
    EXPECT_FALSE(sock.IsClosed());
    sock.Close();
    EXPECT_TRUE(sock.IsClosed());
    // Closing a socket that is already closed must be harmless.
    sock.Close();
}

// A flood waiting in the socket is read in bounded batches (the owner gets back to its other
// work between them) and read to the end over several calls; an empty datagram among it
// does not end a batch.
TEST_F(MediaSocketTest, WaitingDatagramsAreReadInBoundedBatchesToTheEnd) {
    peers::UdpPeer stranger;
    constexpr int kFlood = 600;
    // Nothing is read during this loop, so the socket's receive buffer has to hold the whole
    // flood. A datagram dropped by the kernel would leave the total short and the loop below would
    // run into its time limit.
    for (int i = 0; i < kFlood; ++i) {
        ASSERT_TRUE(stranger.sendTo(std::string(24, static_cast<char>(i)), client));
        if (i == 10) {
            ASSERT_TRUE(stranger.sendTo(std::string(), client));
        }
    }
    ASSERT_TRUE(server.sendTo(std::string(20, 't'), client));
    std::atomic<bool> stop{false};
    int total = 0, largest = 0;
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (total < kFlood + 2 && std::chrono::steady_clock::now() < giveUp) {
        pollfd fd{socket.GetHandle(), POLLIN, 0};
        ::poll(&fd, 1, 100);
        // Returns the number of datagrams read, counting the empty one, so 0 means that nothing
        // was waiting.
        const int read = socket.RecvLoop(stop);
        EXPECT_LE(read, CMultiCommonUDP::kRecvBound);
        largest = std::max(largest, read);
        total += read;
    }
    // 600 from the flood, the empty one and the server's last one make 602.
    EXPECT_EQ(total, kFlood + 2);
    // At least one call must have stopped at the bound, or the flood would not have tested it.
    EXPECT_EQ(largest, CMultiCommonUDP::kRecvBound);
    ASSERT_EQ(socket.received.size(), static_cast<size_t>(kFlood + 1));  // the empty one reaches no hook
    // The server's datagram was sent last, so finding it shows that reading got to the end of the
    // flood.
    EXPECT_EQ(
        std::count_if(socket.received.begin(), socket.received.end(), [](const Received& r) { return r.fromServer; }),
        1);
    EXPECT_EQ(socket.RecvLoop(stop), 0);
}
