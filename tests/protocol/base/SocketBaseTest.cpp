// The chat socket base against the loopback framing peer: framing, 1133 reports, close and
// delete, numbered sends from two threads, time-outs.
#include "peers/base/RefusingPort.h"
#include "peers/base/TcpPeer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "protocol/base/CChatSocketBase.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the receive thread saw; shared with the plain-function callback.
struct Seen {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> messages;  // whole messages as handed to SocketWork
    int lost = 0;                       // 1133 reports
    int otherReports = 0;
    bool badBuffer = false;  // a buffer without the right range or spare NUL

    // The predicate runs with the mutex held, so it reads the fields directly and must not lock
    // again.
    template <typename Pred>
    bool waitFor(Pred pred) {
        std::unique_lock lock(mutex);
        return testsupport::waitFor(cv, lock, std::move(pred));
    }
};

// The callback is a plain function without a context argument, so it finds the running test's
// record here. The pointer must be set whenever a client can report.
Seen* g_seen = nullptr;

void onMessage(int nMessage, int nArg0, int nArg1, void* pObject) {
    std::lock_guard lock(g_seen->mutex);
    // Only a report with zero arguments and no object counts as a loss. Anything else lands in
    // otherReports, so a malformed report cannot pass for a proper one.
    if (nMessage == WM_CONNECTION_LOST && nArg0 == 0 && nArg1 == 0 && pObject == nullptr)
        ++g_seen->lost;
    else
        ++g_seen->otherReports;
    g_seen->cv.notify_all();
}

class TestClient : public CChatSocketBase {
public:
    explicit TestClient(Seen& seen, int timeoutSeconds = kSocketTimeoutSeconds) : m_seen(seen) {
        // Set before ConnectServer is called, so that a test can shorten the time-outs of its
        // connection.
        m_nTimeoutSeconds = timeoutSeconds;
        SetCallback(onMessage);
    }
    ~TestClient() override {
        // The callback goes first, so closing from here reports nothing. CloseAll must run in this
        // destructor, not be left to the base: after it, a message would no longer reach this
        // class's SocketWork.
        SetCallback(nullptr);
        CloseAll();
    }
    int SocketWork(CBuffer* pBuffer) override {
        const uint32_t length = pBuffer->GetBufferLen();
        std::lock_guard lock(m_seen.mutex);
        // A message handed over starts at offset 0, ends at its length, has a zero byte behind it,
        // and carries the same length in its first four bytes, little-endian.
        if (pBuffer->GetOffset() != 0 || pBuffer->GetDataEnd() != length || pBuffer->GetBuffer()[length] != 0 ||
            ReadUInt32LE(pBuffer->GetBuffer()) != length)
            m_seen.badBuffer = true;
        // Copies by length, not up to a NUL, because header and payload may contain zero bytes.
        m_seen.messages.emplace_back(reinterpret_cast<const char*>(pBuffer->GetBuffer()), length);
        m_seen.cv.notify_all();
        return 0;
    }
    // Sends a numbered request of `payload`.
    void sendRequest(uint32_t command, const std::string& payload) {
        // 16 bytes for the head, then the payload: 3000 payload bytes make a buffer of 3016.
        CBuffer buffer(static_cast<uint32_t>(16 + payload.size()));
        WriteRequestHead(&buffer, command);
        std::copy(payload.begin(), payload.end(), buffer.GetBuffer() + 16);
        // The range has to cover head and payload before the buffer is handed over to be sent.
        buffer.SetRange(0, buffer.GetBufferLen());
        AddWriteBuffer(&buffer, true);
    }
    int descriptor() const { return m_nSocket.load(); }

private:
    Seen& m_seen;
};

class SocketBaseTest : public ::testing::Test {
protected:
    void SetUp() override { g_seen = &seen; }
    // Clients are locals of the test bodies, so they are destroyed before this runs; one that
    // outlived it would report through a null pointer.
    void TearDown() override { g_seen = nullptr; }

    // Returns once the peer has the connection too, so a test can send from the peer at once. It
    // waits for the first client only; a test with more connections has to count them itself. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TestClient> connect(int timeoutSeconds = CChatSocketBase::kSocketTimeoutSeconds) {
        auto client = std::make_unique<TestClient>(seen, timeoutSeconds);
        EXPECT_TRUE(client->ConnectServer(peer.host(), peer.port()));
        EXPECT_TRUE(peer.waitClients(1));
        return client;
    }

    Seen seen;
    peers::TcpPeer peer;
};

TEST_F(SocketBaseTest, MessagesWrittenByteByByteAndHeaderOnlyArriveWholeAndInOrder) {
    auto client = connect();
    std::string body(100, '\0');
    // A repeating alphabet instead of one letter, so that a lost or swapped byte shows in the
    // comparison.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    const std::string first = peers::makeFrame(0x235, body, 7);
    const std::string second = peers::makeFrame(0x80000001);  // header only
    const std::string third = peers::makeFrame(9, "tail");
    ASSERT_TRUE(peer.send(first, -1, 1));
    ASSERT_TRUE(peer.send(second, -1, 1));
    ASSERT_TRUE(peer.send(third));
    ASSERT_TRUE(seen.waitFor([&] { return seen.messages.size() >= 3; }));
    // The receive thread is still running, so the record is read under its lock.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.messages, (std::vector<std::string>{first, second, third}));
    EXPECT_FALSE(seen.badBuffer);
    EXPECT_EQ(seen.lost, 0);
}

TEST_F(SocketBaseTest, LargestLengthIsAccepted) {
    auto client = connect();
    // The length counts the header, so the payload is 16 bytes short of the limit of 10485760.
    const std::string frame = peers::makeFrame(3, std::string(0xA00000 - 16, 'x'));
    ASSERT_TRUE(peer.send(frame));
    ASSERT_TRUE(seen.waitFor([&] { return !seen.messages.empty(); }));
    std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.messages[0].size(), 0xA00000u);
    // Not EXPECT_EQ, which would print both 10 MB strings on a failure.
    EXPECT_TRUE(seen.messages[0] == frame);
    EXPECT_FALSE(seen.badBuffer);
    EXPECT_EQ(seen.lost, 0);
}

class BadLengthTest : public SocketBaseTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BadLengthTest, DropsTheConnectionWithExactlyOneReport) {
    auto client = connect();
    ASSERT_TRUE(peer.sendBadLength(GetParam()));
    // Waits for at least one report only; whether there was exactly one can be told after the
    // receive thread has ended.
    ASSERT_TRUE(seen.waitFor([&] { return seen.lost >= 1; }));
    EXPECT_TRUE(peer.waitClosed());
    EXPECT_FALSE(client->IsConnected());
    client.reset();  // joins the receive thread
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.lost, 1);
    EXPECT_TRUE(seen.messages.empty());
}

// The values just outside the valid range, and zero. The tests are named by decimal value, so
// 0xA00001 becomes Length10485761.
INSTANTIATE_TEST_SUITE_P(Lengths, BadLengthTest, ::testing::Values(0u, 15u, 0xA00001u),
                         [](const auto& info) { return "Length" + std::to_string(info.param); });

TEST_F(SocketBaseTest, PeerCloseGivesOneReport) {
    for (bool abrupt : {true, false}) {
        SCOPED_TRACE(abrupt);
        {
            std::lock_guard lock(seen.mutex);
            // The record is shared by both rounds, so the count starts again; otherwise the first
            // round's loss would satisfy the second round's wait.
            seen.lost = 0;
        }
        // The count before connecting is the index of the connection about to be made, so the
        // close below hits this round's client.
        const size_t clientIndex = peer.clientCount();
        auto client = std::make_unique<TestClient>(seen);
        ASSERT_TRUE(client->ConnectServer(peer.host(), peer.port()));
        ASSERT_TRUE(peer.waitClients(clientIndex + 1));
        peer.close(static_cast<int>(clientIndex), abrupt);
        ASSERT_TRUE(seen.waitFor([&] { return seen.lost >= 1; }));
        // Ends the client before counting, so a second report can no longer arrive after the
        // check.
        client.reset();
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.lost, 1);
    }
}

TEST_F(SocketBaseTest, DeletingAClientBlockedInReceiveReportsNothing) {
    auto client = connect();
    // A message first, so the receive thread is known to be back in its receive.
    ASSERT_TRUE(peer.sendFrame(1));
    ASSERT_TRUE(seen.waitFor([&] { return seen.messages.size() == 1; }));
    client.reset();
    EXPECT_TRUE(peer.waitClosed());
    std::lock_guard lock(seen.mutex);
    // A close from the client's own side is not a lost connection.
    EXPECT_EQ(seen.lost, 0);
    EXPECT_EQ(seen.otherReports, 0);
}

TEST_F(SocketBaseTest, CloseAllTwiceOnlyLogsTheSecondTime) {
    auto client = connect();
    platform::LogCapture capture;
    client->CloseAll();
    EXPECT_EQ(client->descriptor(), -1);
    client->CloseAll();
    EXPECT_EQ(capture.count("CloseAll "), 2u);
    // Both calls log their entry, but only the first has a receive thread to end.
    EXPECT_EQ(capture.count("pthread_canceled"), 1u);
    EXPECT_TRUE(peer.waitClosed());
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.lost, 0);
}

TEST_F(SocketBaseTest, NumberedSendsFromTwoThreadsGoOutWholeAndInNumberOrder) {
    auto client = connect();
    constexpr int kPerThread = 200;
    auto writer = [&](char fill) {
        // Payloads run from 3000 to 3199 bytes, each of one letter per thread, so bytes of two
        // requests mixed in one frame are visible.
        for (int i = 0; i < kPerThread; ++i) client->sendRequest(0x805, std::string(3000 + i, fill));
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    // Frames are indexed from 0: with 2 * 200 requests the last one is 399.
    ASSERT_TRUE(peer.waitFrame(2 * kPerThread - 1).has_value());
    const auto frames = peer.frames();
    ASSERT_EQ(frames.size(), size_t{2 * kPerThread});
    EXPECT_EQ(peer.badLengthCount(), 0u);
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        // Arrival order must equal number order. That holds only if taking a number and taking a
        // place in the queue are one step; otherwise a thread could number its request first and
        // queue it second.
        EXPECT_EQ(f.sequence, i + 1);
        EXPECT_EQ(f.command, 0x805u);
        ASSERT_FALSE(f.payload.empty());
        EXPECT_EQ(f.payload, std::string(f.payload.size(), f.payload[0])) << "frame " << i << " mixed";
    }
}

// A server that accepts and then reads nothing: the kernel's buffers fill, and a send that
// waited for them would hold its caller for the whole send time-out. Sends from a timer of
// the main loop only queue (the main thread never enters a send), and the growing backlog
// ends as a loss.
TEST_F(SocketBaseTest, PeerThatStopsReadingNeverHoldsTheMainLoopAndEndsAsALoss) {
    // A bare listening socket instead of the fixture's peer, because nothing may read from this
    // connection.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one; getsockname below reads it back for
    // the client.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    platform::LogCapture capture;
    auto client = std::make_unique<TestClient>(seen);
    ASSERT_TRUE(client->ConnectServer("127.0.0.1", ntohs(address.sin_port)));
    // The system completes the connection from the listen queue, so accepting after ConnectServer
    // on the same thread does not block.
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);

    const std::string payload(64 * 1024, 'x');
    // Notes network waits by thread, so the check below can demand that the main thread had none.
    platform::NetworkWaitWatch waits;
    size_t sends = 0;
    // The callback runs on the main loop, the same thread as the test body, so the counter needs
    // no lock.
    auto timer = platform::RunLoop::main().scheduleTimer(1ms, true, [&](platform::Timer&) {
        client->sendRequest(0x805, payload);
        ++sends;
    });
    const bool lost = testsupport::runUntil([&] {
        // Unlike Seen::waitFor, this wait does not hold the record's mutex, so the predicate takes
        // it.
        std::lock_guard lock(seen.mutex);
        return seen.lost >= 1;
    });
    // The timer's callback uses the client, so it must be stopped before the client is reset.
    timer->invalidate();
    EXPECT_EQ(waits.onMainThread(), std::vector<std::string>{});
    ASSERT_TRUE(lost);
    std::printf("%zu sends until the loss\n", sends);
    // Enough sends to fill the kernel's buffers and the backlog behind them.
    EXPECT_GT(sends * payload.size(), CChatSocketBase::kMaxSendBacklogBytes);
    EXPECT_TRUE(capture.contains("not sent: connection lost"));
    EXPECT_FALSE(client->IsConnected());
    client.reset();  // returns without waiting for the peer
    ::close(accepted);
    ::close(listener);
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.lost, 1);
}

// Requests queued just before the close still reach a server that reads.
TEST_F(SocketBaseTest, RequestsQueuedBeforeTheCloseAreSent) {
    auto client = connect();
    for (int i = 0; i < 50; ++i) client->sendRequest(0x806, std::string(1000, 'q'));
    // Destroying the client right after queueing must let the queue drain before the socket
    // closes.
    client.reset();
    // Index 49 is the fiftieth and last request; its number must be 50, as numbers start at 1.
    ASSERT_TRUE(peer.waitFrame(49).has_value());
    EXPECT_EQ(peer.commandCount(0x806), 50u);
    EXPECT_EQ(peer.frames().back().sequence, 50u);
}

TEST_F(SocketBaseTest, SendWithoutSocketSendsNothing) {
    TestClient client(seen);
    CBuffer buffer(16);
    buffer.SetRange(0, 16);
    client.AddWriteBuffer(&buffer, true);
    // The buffer's range is untouched: all 16 bytes still remain to be written.
    EXPECT_EQ(buffer.GetRemainLen(), 16u);
    EXPECT_EQ(peer.clientCount(), 0u);
}

TEST_F(SocketBaseTest, ConnectionHasTheSendAndReceiveTimeouts) {
    auto client = connect();
    for (int option : {SO_SNDTIMEO, SO_RCVTIMEO}) {
        timeval tv{};
        socklen_t length = sizeof(tv);
        ASSERT_EQ(::getsockopt(client->descriptor(), SOL_SOCKET, option, &tv, &length), 0);
        // Written as a number, not as the constant, so a change of the default shows up here.
        EXPECT_EQ(tv.tv_sec, 150);
        EXPECT_EQ(tv.tv_usec, 0);
    }
}

TEST_F(SocketBaseTest, SilentServerCountsAsALostConnection) {
    auto client = connect(1);  // a short receive time-out stands for the 150 s one
    // The peer stays connected but sends nothing, so only the expired receive can cause this
    // report.
    ASSERT_TRUE(seen.waitFor([&] { return seen.lost >= 1; }));
    client.reset();
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.lost, 1);
}

TEST_F(SocketBaseTest, FailedConnectsReturnFalseAndReportNothing) {
    const peers::RefusingPort nothing;
    ASSERT_NE(nothing.port(), 0);
    const int closedPort = nothing.port();

    TestClient client(seen);
    platform::LogCapture capture;
    EXPECT_FALSE(client.ConnectServer("127.0.0.1", closedPort));
    EXPECT_FALSE(client.ConnectServer("not an address", peer.port()));
    EXPECT_FALSE(client.ConnectServer(nullptr, peer.port()));
    // Beyond the 16-bit port range. Cut to 16 bits it would become 70000 - 65536 = 4464, so it has
    // to be refused, not converted.
    EXPECT_FALSE(client.ConnectServer("127.0.0.1", 70000));
    // Each of the four failures above logs one line.
    EXPECT_EQ(capture.count("CChatSocketBase::ConnectServer fail! "), 4u);
    EXPECT_FALSE(client.IsConnected());
    // A later connect on the same object still works.
    EXPECT_TRUE(client.ConnectServer(peer.host(), peer.port()));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.lost, 0);
}

// The connection goes to the address the host text names, given as dotted text or looked up
// as a name: a server that listens on 127.0.0.2 only is reached, where the wildcard address
// (which Linux takes as 127.0.0.1) would not reach it.
TEST_F(SocketBaseTest, ConnectsToTheAddressTheHostNames) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ASSERT_EQ(::inet_pton(AF_INET, "127.0.0.2", &address.sin_addr), 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 2), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // "127.2" is no dotted quad: the name look-up makes 127.0.0.2 of it.
    for (const char* host : {"127.0.0.2", "127.2"}) {
        SCOPED_TRACE(host);
        // A fresh client for each spelling, so the second connect does not build on the first.
        TestClient client(seen);
        ASSERT_TRUE(client.ConnectServer(host, ntohs(address.sin_port)));
        sockaddr_in reached{};
        socklen_t reachedLength = sizeof(reached);
        // This fills in the client's address; getsockname below overwrites it with the server
        // side's own address, which is the one the client dialled.
        const int accepted = ::accept(listener, reinterpret_cast<sockaddr*>(&reached), &reachedLength);
        ASSERT_GE(accepted, 0);
        ::getsockname(accepted, reinterpret_cast<sockaddr*>(&reached), &reachedLength);
        EXPECT_EQ(ntohl(reached.sin_addr.s_addr), 0x7f000002u);
        client.CloseAll();
        ::close(accepted);
    }
    ::close(listener);
}

TEST_F(SocketBaseTest, BaseHandlerLogsAndReturnsZero) {
    CChatSocketBase base;
    CBuffer buffer(16);
    platform::LogCapture capture;
    // Called directly on an unconnected base object: the default handler needs no socket, and its
    // zero is the same answer the test client gives.
    EXPECT_EQ(base.SocketWork(&buffer), 0);
    EXPECT_TRUE(capture.contains("CChatSocketBase::SocketWork(CBuffer *pBuffer) "));
}

}  // namespace
