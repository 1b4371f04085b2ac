/*
 * Checks a UdpPeer over loopback against a plain datagram socket. The peer captures each datagram
 * with its sender, runs the handler on it and only then hands it to waiting callers; one test
 * stops the handler halfway to prove that order. Replies go to the latest sender and so need one,
 * while direct sends name their endpoint.
 */
#include "peers/base/UdpPeer.h"

#include <gtest/gtest.h>
#include <atomic>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace peers;

namespace {

// A socket bound to loopback with port 0, so the system picks a free one; `port` is read back from
// the socket, letting tests compare it with the sender the peer saw or send to it unasked.
// Receives give up after 10 seconds.
struct UdpClient {
    UdpClient() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~UdpClient() { ::close(fd); }
    void sendTo(uint16_t to, std::string_view bytes) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(to);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    }
    // Empty on a timeout or an error, so a missing answer fails the comparison instead of blocking
    // the test.
    Bytes receive() {
        char buf[2048];
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        return n > 0 ? Bytes(buf, static_cast<size_t>(n)) : Bytes();
    }
    int fd;
    uint16_t port = 0;
};

}  // namespace

TEST(UdpPeer, CapturesDatagramsWithSenderAndAnswersByScript) {
    UdpPeer peer;
    peer.onDatagram([](UdpPeer& p, const Datagram& d) {
        if (d.bytes == "ping") p.replyToLast("pong");
    });
    UdpClient client;
    // The length is given because the zero byte would otherwise end the text after one byte. The
    // handler ignores this datagram, so "pong" can only answer the second.
    client.sendTo(peer.port(), Bytes("\x01\0x", 3));
    client.sendTo(peer.port(), "ping");
    EXPECT_EQ(client.receive(), "pong");

    auto first = peer.waitDatagram(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, Bytes("\x01\0x", 3));
    EXPECT_EQ(first->from, (Endpoint{"127.0.0.1", client.port}));
    auto ping = peer.waitMatching([](const Datagram& d) { return d.bytes == "ping"; });
    ASSERT_TRUE(ping);
    EXPECT_EQ(peer.count(), 2u);
}

// A wait returns a datagram only once its handler has run: a test that waits for a client's
// first datagram may then use what the handler learned of it (the media peer's client, to which
// it sends; before, a send right after the wait could find no client yet and go nowhere).
TEST(UdpPeer, AWaitSeesADatagramOnceItsHandlerHasRun) {
    UdpPeer peer;
    // `entered` tells the test that the handler has begun, and `release` lets it finish. A promise
    // can be set just once, so this handler stands a single datagram.
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    std::atomic<bool> handled{false};
    peer.onDatagram([&](UdpPeer&, const Datagram&) {
        entered.set_value();
        released.wait();
        handled = true;
    });
    UdpClient client;
    client.sendTo(peer.port(), "hello");
    entered.get_future().wait();
    EXPECT_EQ(peer.count(), 1u);  // captured
    // A wait of zero asks for the present state: the datagram is counted already but not yet
    // handed out, by index or by match.
    EXPECT_FALSE(peer.waitDatagram(0, std::chrono::milliseconds(0)));
    EXPECT_FALSE(peer.waitMatching([](const Datagram&) { return true; }, std::chrono::milliseconds(0)));
    release.set_value();
    ASSERT_TRUE(peer.waitDatagram(0));
    EXPECT_TRUE(handled);
}

// A reply has no target until some datagram has come in, and an address that cannot be parsed is
// refused.
TEST(UdpPeer, SendsToAnAddressAndRefusesRepliesBeforeAnySender) {
    UdpPeer peer;
    EXPECT_FALSE(peer.replyToLast("nobody"));
    EXPECT_FALSE(peer.sendTo("x", Endpoint{"not an address", 1}));
    UdpClient client;
    ASSERT_TRUE(peer.sendTo("unsolicited", Endpoint{"127.0.0.1", client.port}));
    EXPECT_EQ(client.receive(), "unsolicited");
    // What the peer itself sends is not captured; its list holds received datagrams.
    EXPECT_FALSE(peer.waitDatagram(0, std::chrono::milliseconds(1)));
}
