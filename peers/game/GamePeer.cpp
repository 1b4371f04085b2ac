/*
 * A loopback TCP server whose single thread polls a wake descriptor, the listening socket and the
 * open connections. What arrives is appended to one shared record, which the wait functions watch
 * through m_cv, and, once an answer function is set, also to its connection's own buffer, from
 * which whole packets are cut and answered. Other threads send directly on a connection, but ask
 * the loop to close one by setting a flag and waking it. A packet starts with its total length, a
 * little-endian 32-bit number that counts its own four bytes.
 */
#include "peers/game/GamePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace peers {

namespace {

// Lowest byte first, whatever the machine's own order: 258 goes out as 02 01 00 00.
void putInt32(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The caller makes sure that four bytes are there from `at` on. Read as unsigned, so a negative
// length turns into a huge one and fails the callers' upper bounds.
uint32_t int32At(const std::string& s, size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data() + at);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

GamePeer::GamePeer() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) throw std::runtime_error("GamePeer: socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in `addr` is still 0 here, so the system picks a free one; getsockname then tells
    // which.
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 16) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("GamePeer: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(addr.sin_port);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(m_listenFd);
        throw std::runtime_error("GamePeer: eventfd failed");
    }
    // Started last, when both descriptors the loop polls exist.
    m_thread = std::thread([this] { run(); });
}

GamePeer::~GamePeer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The flag is set before the wake, so the loop, which polls without a timeout, finds it on its
    // next round. The descriptors are closed only after the join, when the loop no longer uses
    // them.
    wake();
    if (m_thread.joinable()) m_thread.join();
    for (auto& conn : m_conns) {
        if (conn.fd >= 0) ::close(conn.fd);
    }
    ::close(m_wakeFd);
    ::close(m_listenFd);
}

void GamePeer::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

// The length covers itself, the fields and the body: two fields and a 3-byte body give 4 + 8 + 3 =
// 15.
std::string GamePeer::packet(const std::vector<int32_t>& fields, std::string_view body) {
    return packet(static_cast<int32_t>(4 + 4 * fields.size() + body.size()), fields, body);
}

// Writes `length` as given, so a caller can state one that doesn't match the content.
std::string GamePeer::packet(int32_t length, const std::vector<int32_t>& fields, std::string_view body) {
    std::string out;
    putInt32(out, length);
    for (int32_t field : fields) putInt32(out, field);
    out.append(body);
    return out;
}

void GamePeer::run() {
    std::vector<pollfd> fds;
    // Needed because closed connections are left out of the poll: with connections 0 and 2 open,
    // fds[3] belongs to m_conns[2].
    std::vector<size_t> owners;  // m_conns index of fds[i + 2]
    char buffer[4096];
    for (;;) {
        fds.assign({{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}});
        owners.clear();
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            if (m_closeRequested) {
                // From the newest back, the first one still open. Only shut down here: the
                // descriptor stays allocated until the destructor.
                for (size_t i = m_conns.size(); i-- > 0;) {
                    if (m_conns[i].open) {
                        ::shutdown(m_conns[i].fd, SHUT_RDWR);
                        m_conns[i].open = false;
                        break;
                    }
                }
                // Cleared even when no connection was open, so that close() doesn't wait for
                // nothing.
                m_closeRequested = false;
                m_cv.notify_all();
            }
            for (size_t i = 0; i < m_conns.size(); ++i) {
                if (!m_conns[i].open) continue;
                fds.push_back({m_conns[i].fd, POLLIN, 0});
                owners.push_back(i);
            }
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) {
            // Reading resets the eventfd's counter; otherwise poll would return at once on each
            // round.
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &value, sizeof value);
        }
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard lock(m_mutex);
                m_conns.emplace_back().fd = fd;
                m_cv.notify_all();
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            const ssize_t got = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            std::vector<std::string> complete;
            // The function and the packets are taken out under the lock and used after it, so that
            // answering and sending don't hold up the threads that wait on the record.
            Answer answer;
            {
                std::lock_guard lock(m_mutex);
                Conn& conn = m_conns[owners[i - 2]];
                if (got > 0) {
                    m_received.append(buffer, static_cast<size_t>(got));
                    // Bytes that came before an answer function was set go into the record only
                    // and are never answered.
                    if (m_answer && conn.answerable) {
                        conn.unanswered.append(buffer, static_cast<size_t>(got));
                        complete = takePackets(conn);
                        answer = m_answer;
                    }
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    // Zero bytes mean the other side has finished sending. An interrupted or not
                    // yet ready read leaves the connection open for the next round.
                    conn.open = false;
                }
                m_cv.notify_all();
            }
            // The connection's descriptor stays open until the destructor, after this thread.
            for (const auto& packet : complete)
                if (auto reply = answer(packet)) sendAll(fds[i].fd, *reply);
        }
    }
}

// Takes the whole packets off the front of the connection's buffer and leaves an unfinished one
// for the next read. With 18 bytes that hold an 8-byte packet and 10 bytes of a 12-byte one, it
// returns the first and keeps the 10. Called with m_mutex held.
std::vector<std::string> GamePeer::takePackets(Conn& conn) {
    std::vector<std::string> out;
    std::string& bytes = conn.unanswered;
    size_t at = 0;
    while (bytes.size() - at >= 4) {
        const uint32_t length = int32At(bytes, at);
        // After an impossible length there is no telling where the next packet starts, so this
        // connection gets no more answers; the packets cut before it are still returned.
        if (length < 4 || length > kMaxAnswered) {
            conn.answerable = false;
            bytes.clear();
            return out;
        }
        if (length > bytes.size() - at) break;
        out.push_back(bytes.substr(at, length));
        at += length;
    }
    bytes.erase(0, at);
    return out;
}

bool GamePeer::sendAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void GamePeer::answerWith(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

// Writes to the newest connection only; false if that one has closed, even when an older one is
// open.
bool GamePeer::send(std::string_view bytes, size_t pieceSize) {
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        if (m_conns.empty() || !m_conns.back().open) return false;
        fd = m_conns.back().fd;  // closed only by the destructor
    }
    // A piece size of 0 means all at once; 10 bytes in pieces of 4 go as 4, 4 and 2. Empty input
    // skips the loop, so a step of 0 does no harm.
    const size_t step = pieceSize == 0 ? bytes.size() : pieceSize;
    for (size_t at = 0; at < bytes.size(); at += step)
        if (!sendAll(fd, bytes.substr(at, std::min(step, bytes.size() - at)))) return false;
    return true;
}

void GamePeer::close() {
    std::unique_lock lock(m_mutex);
    m_closeRequested = true;
    wake();
    // Waiting releases the mutex, which the loop needs to carry out the request. Gives up after
    // kDefaultWait.
    m_cv.wait_for(lock, kDefaultWait, [&] { return !m_closeRequested; });
}

std::string GamePeer::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> GamePeer::packets() const {
    std::lock_guard lock(m_mutex);
    return cut(m_received);
}

// Cuts from the start each time and stops at the first unfinished or impossible length, so nothing
// behind that point is counted. Unlike takePackets(), it changes nothing and has no kMaxAnswered
// bound.
std::vector<std::string> GamePeer::cut(const std::string& all) {
    std::vector<std::string> out;
    size_t at = 0;
    while (all.size() - at >= 4) {
        const uint32_t length = int32At(all, at);
        if (length < 4 || length > all.size() - at) break;
        out.push_back(all.substr(at, length));
        at += length;
    }
    return out;
}

bool GamePeer::waitPackets(size_t count, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] { return cut(m_received).size() >= count; });
}

bool GamePeer::waitBytes(size_t bytes, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] { return m_received.size() >= bytes; });
}

size_t GamePeer::clientCount() const {
    std::lock_guard lock(m_mutex);
    // Closed connections count too, as entries are never removed.
    return m_conns.size();
}

bool GamePeer::waitClients(size_t count, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] { return m_conns.size() >= count; });
}

// Also true at once when nobody has connected yet; call waitClients() first to wait for a visit to
// end.
bool GamePeer::waitAllClosed(Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] {
        for (const auto& conn : m_conns) {
            if (conn.open) return false;
        }
        return true;
    });
}

}  // namespace peers
