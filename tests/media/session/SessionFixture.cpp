/*
 * Gives the session tests a sink that records its calls and a socket that the test pumps itself.
 * The sink guards its records with one mutex, so the test can read them while another thread
 * delivers. Replies reach the session socket only while Pump is looping, which is why Login pumps
 * right after sending.
 */
#include "SessionFixture.h"
#include "support/Wait.h"

#include <arpa/inet.h>
#include <poll.h>

using namespace std::chrono_literals;

void RecordingSink::OnAVData(uint32_t user, int command, uint32_t time, const uint8_t* bytes, int length) {
    // Called before the lock is taken, so the callback may use Calls() without deadlocking on the
    // mutex.
    if (onData) onData(user, command);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(
        {user, command, time, std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))});
}

void RecordingSink::OnRelease() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_cv.notify_all();
}

std::vector<SinkCall> RecordingSink::Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

bool RecordingSink::WaitRelease() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return testsupport::waitFor(m_cv, lock, [this] { return m_released; });
}

uint32_t LoopbackAddress() { return ::inet_addr("127.0.0.1"); }

void SessionTest::SetUp() {
    ASSERT_TRUE(socket.Open(0));
    socket.SetServer(LoopbackAddress(), 0, peer.port());
    socket.SetOwnNumbers(kOwnUser, kRoom);
    socket.SetSink(&sink);
}

bool SessionTest::Pump(const std::function<bool()>& done, bool sendQueue) {
    // Real time bounds the wait, because the manual clock stands still unless a test moves it.
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    std::atomic<bool> stop{false};
    for (;;) {
        if (sendQueue) socket.SendQueue();
        socket.RecvLoop(stop);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp || socket.IsClosed()) return done();
        pollfd fd{socket.GetHandle(), POLLIN, 0};
        ::poll(&fd, 1, 50);
    }
}

bool SessionTest::Login(const peers::media::LoginResult& result) {
    peer.setLoginResult(result);
    socket.SendLogin();
    // Any state other than -1 ends the wait, so true says that a result was handled, not which
    // one.
    return Pump([&] { return socket.GetState() != -1; });
}

bool SessionTest::WaitCount(uint16_t command, size_t n, size_t startAt) {
    size_t seen = 0;
    return peer.udp()
        .waitMatching(
            [&](const peers::Datagram& d) { return peers::media::commandOf(d.bytes) == command && ++seen >= n; },
            testsupport::kWaitBound, startAt)
        .has_value();
}
