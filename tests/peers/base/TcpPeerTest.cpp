/*
 * Checks the frame format on its own, then drives a TcpPeer over real loopback connections with
 * the blocking PeerClient. The client writes raw bytes; the peer cuts them into frames, records
 * them, and answers by script, by handler or by a direct send. Tests that send or close from the
 * peer's side first wait until it has counted the client, because a finished connect on the
 * client's side does not mean the peer has accepted it yet. Each test has its own peer, so frame
 * indexes and counters start at zero.
 */
#include "peers/base/TcpPeer.h"

#include "tests/peers/PeerClient.h"

#include <gtest/gtest.h>

using namespace peers;
using namespace std::chrono_literals;

namespace {

using Client = peers::testing::PeerClient;

}  // namespace

// The header is four little-endian 32-bit values: length, command, time and sequence. The length
// includes the header, so three bytes of payload give 16 + 3 = 19, or 0x13. makeFrame() takes the
// sequence before the time, while on the wire the time comes first.
TEST(Frame, BuildsLittleEndianHeaderAndParsesItBack) {
    const Bytes f = makeFrame(0x80000001, "abc", 7, 0x01020304);
    ASSERT_EQ(f.size(), 19u);
    EXPECT_EQ(f.substr(0, 16), Bytes("\x13\0\0\0\x01\0\0\x80\x04\x03\x02\x01\x07\0\0\0", 16));
    Frame parsed;
    ASSERT_TRUE(parseFrame(f, parsed));
    EXPECT_EQ(parsed.length, 19u);
    EXPECT_EQ(parsed.command, 0x80000001u);
    EXPECT_EQ(parsed.time, 0x01020304u);
    EXPECT_EQ(parsed.sequence, 7u);
    EXPECT_EQ(parsed.payload, "abc");
    EXPECT_EQ(parsed.bytes(), f);
    // Two refusals: a buffer one byte shorter than its length field says, and a length of 15,
    // which is less than the header itself.
    EXPECT_FALSE(parseFrame(f.substr(0, 18), parsed));
    EXPECT_FALSE(parseFrame(makeHeader(15, 1, 0, 0), parsed));
}

// The fields take 4 + 5 + 4 + 2 = 15 bytes. "hello world" is cut to its 5, "ab" is filled up to 4,
// and reading it back drops the filling.
TEST(Frame, PayloadWriterPadsTextsAndReadsBack) {
    PayloadWriter w;
    w.u32(5).text("hello world", 5).text("ab", 4).u16(0x1234);
    const Bytes& p = w.payload();
    ASSERT_EQ(p.size(), 15u);
    EXPECT_EQ(readU32(p, 0), 5u);
    EXPECT_EQ(readText(p, 4, 5), "hello");
    EXPECT_EQ(readText(p, 9, 4), "ab");
    EXPECT_EQ(readU16(p, 13), 0x1234);
    // Four bytes from offset 13 would end at 17, past the 15 there are.
    EXPECT_EQ(readU32(p, 13), 0u);  // out of range reads 0
    EXPECT_EQ(readText(p, 100, 4), "");
}

TEST(TcpPeer, OneByteWritesInBothDirectionsKeepFramesWhole) {
    TcpPeer peer;
    Client client(peer.port());
    ASSERT_TRUE(client.connected);
    ASSERT_TRUE(peer.waitClients(1));

    // The zero byte inside the payload shows that frames are cut by their length, not at a
    // terminator.
    const Bytes up = makeFrame(0x235, Bytes("x\0y", 3), 1);
    client.send(up + makeFrame(0x236), 1);
    auto first = peer.waitFrame(0);
    auto second = peer.waitFrame(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bytes(), up);
    EXPECT_EQ(first->client, 0);
    EXPECT_EQ(second->command, 0x236u);
    EXPECT_TRUE(second->payload.empty());

    const Bytes down = makeFrame(0x1001, Bytes(300, 'z'));
    ASSERT_TRUE(peer.send(down, -1, 1));
    EXPECT_EQ(client.read(down.size()), down);
}

TEST(TcpPeer, LargestFrameIsAcceptedAndScriptedRepliesFollowInOrder) {
    const Bytes a = makeFrame(0x10, "first"), b = makeFrame(0x11, "second");
    TcpPeer peer;
    peer.reply(0x2401, {a, b});
    Client client(peer.port());
    // The payload is chosen so that header and payload together make exactly kMaxFrameLength, the
    // largest length still accepted.
    client.send(makeFrame(0x2401, Bytes(kMaxFrameLength - kHeaderSize, 'q')));
    EXPECT_EQ(client.read(a.size() + b.size()), a + b);
    auto f = peer.waitCommand(0x2401);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->length, kMaxFrameLength);
    EXPECT_EQ(peer.badLengthCount(), 0u);
}

// Tries no length at all, one less than the 16-byte header and one more than the maximum. Just a
// header is sent, so the peer must decide from the length field without waiting for a payload.
TEST(TcpPeer, BadLengthFromClientDropsTheConnection) {
    for (uint32_t length : {0u, 15u, kMaxFrameLength + 1}) {
        SCOPED_TRACE(length);
        TcpPeer peer;
        Client client(peer.port());
        client.send(makeHeader(length, 1, 0, 0));
        EXPECT_TRUE(peer.waitClosed());
        EXPECT_EQ(client.readEnd(), 0);
        EXPECT_EQ(peer.badLengthCount(), 1u);
        EXPECT_EQ(peer.frameCount(), 0u);
    }
}

TEST(TcpPeer, SendsABadLengthOnRequest) {
    TcpPeer peer;
    Client client(peer.port());
    ASSERT_TRUE(peer.waitClients(1));
    ASSERT_TRUE(peer.sendBadLength(15));
    // Read as raw bytes, because next() would subtract the header size from this length and 15 is
    // too small for that.
    const Bytes got = client.read(16);
    EXPECT_EQ(readU32(got, 0), 15u);
}

// An abrupt close reaches the client as ECONNRESET, an orderly one as a receive of 0. Either way
// the peer is no longer open and refuses a later send.
TEST(TcpPeer, AbruptCloseResetsAndOrderlyCloseEnds) {
    struct Case {
        bool abrupt;
        ssize_t result;
        int err;
    };
    for (const Case c : {Case{true, -1, ECONNRESET}, Case{false, 0, 0}}) {
        SCOPED_TRACE(c.abrupt);
        TcpPeer peer;
        Client client(peer.port());
        ASSERT_TRUE(peer.waitClients(1));
        peer.close(-1, c.abrupt);
        EXPECT_FALSE(peer.isOpen());
        EXPECT_EQ(client.readEnd(), c.result);
        EXPECT_EQ(client.lastErrno, c.err);
        EXPECT_FALSE(peer.send("late"));
    }
}

TEST(TcpPeer, GreetsOnConnectStaysSilentOnRequestAndSeesClientsLeave) {
    const Bytes hello = makeFrame(0x99, "key");  // outlives the peer's thread
    TcpPeer peer;
    peer.onConnect([&](TcpPeer& p, int client) { p.send(hello, client); });
    peer.on(0x5, [](TcpPeer& p, const Frame& f) { p.sendFrame(0x8005, f.payload, f.client); });
    Client client(peer.port());
    EXPECT_EQ(client.read(hello.size()), hello);

    peer.setSilent(true);
    client.send(makeFrame(0x5, "one"));
    // The request must have been recorded before silence is lifted, or it might still be answered.
    ASSERT_TRUE(peer.waitFrame(0));
    peer.setSilent(false);
    client.send(makeFrame(0x5, "two"));
    const Bytes answer = client.read(16 + 3);
    EXPECT_EQ(readU32(answer, 4), 0x8005u);
    EXPECT_EQ(answer.substr(16), "two");  // the silent request got no answer
    // Index 1 because a request that went unanswered is still recorded and holds index 0.
    auto second = peer.waitCommand(0x5, kDefaultWait, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->payload, "two");
    EXPECT_EQ(peer.commandCount(0x5), 2u);

    Client other(peer.port());
    ASSERT_TRUE(peer.waitClients(2));
    EXPECT_EQ(other.read(hello.size()), hello);
}

TEST(TcpPeer, NoticesTheClientClosing) {
    TcpPeer peer;
    {
        Client client(peer.port());
        ASSERT_TRUE(peer.waitClients(1));
    }
    EXPECT_TRUE(peer.waitClosed(0));
    // The client left without sending, so its closing must not appear as a frame.
    EXPECT_FALSE(peer.waitFrame(0, 1ms));
}
