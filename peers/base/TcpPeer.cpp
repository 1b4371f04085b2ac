/*
 * Runs a poll loop on one thread that accepts connections, cuts their bytes into frames, stores
 * each frame and then calls the matching handler. Other threads write to connections directly, but
 * hand closing over to the loop through a command queue and an eventfd. m_mutex guards the
 * scripts, captured frames, connection list and queue, and m_cv announces changes to them; each
 * connection has a separate write lock. Handlers are copied under m_mutex and called after it is
 * released, which lets them call back into the peer.
 */
#include "peers/base/TcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace peers {

// An entry stays in m_conns after its connection closes, which keeps client indices stable. `open`
// repeats the state of `fd` under m_mutex, so waiters can test it without the write lock.
struct TcpPeer::Conn {
    int index = 0;
    std::mutex writeMutex;  // held while writing and while closing the descriptor
    int fd = -1;            // -1 once closed; closed only on the peer thread
    bool open = true;       // guarded by TcpPeer::m_mutex
    Bytes in;               // bytes read and not yet framed (peer thread only)
    // Offset in `in` of the first byte not yet delivered as part of a frame.
    size_t inStart = 0;
};

TcpPeer::TcpPeer() : TcpPeer(0) {}

TcpPeer::TcpPeer(uint16_t preferredPort) : TcpPeer(std::vector<uint16_t>{preferredPort}) {}

TcpPeer::TcpPeer(const std::vector<uint16_t>& preferredPorts) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) throw std::runtime_error("TcpPeer: socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    bool bound = false;
    for (const uint16_t preferred : preferredPorts) {
        // A 0 in the list is passed over, because the fallback below already asks the kernel for a
        // port.
        if (preferred == 0) continue;
        // The connections of an earlier run may still linger on the port.
        const int one = 1;
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        addr.sin_port = htons(preferred);
        bound = ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        if (bound) break;
    }
    // Clears the port number left by the last failed attempt; a failed bind leaves the same socket
    // usable for this one.
    if (!bound) addr.sin_port = 0;
    if ((!bound && ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) ||
        ::listen(m_listenFd, 64) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("TcpPeer: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(addr.sin_port);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(m_listenFd);
        throw std::runtime_error("TcpPeer: eventfd failed");
    }
    // Started last, since run() polls both descriptors from its first round.
    m_thread = std::thread([this] { run(); });
}

// m_stop is set before the wake so that the loop finds it when it looks. The descriptors are
// closed after the join because the thread polls them until then.
TcpPeer::~TcpPeer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
    if (m_thread.joinable()) m_thread.join();
    ::close(m_wakeFd);
    ::close(m_listenFd);
}

// An eventfd adds up its writes, so several wakes can be consumed by one read; the loop therefore
// takes the entire command queue each time.
void TcpPeer::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof(one));
}

void TcpPeer::on(uint32_t command, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[command] = std::move(handler);
}

void TcpPeer::reply(uint32_t command, std::vector<Bytes> frames) {
    on(command, [frames = std::move(frames)](TcpPeer& peer, const Frame& frame) {
        // Answers the connection the frame came from, not the newest one, which a default `client`
        // would select.
        for (const Bytes& f : frames) peer.send(f, frame.client);
    });
}

void TcpPeer::onAnyFrame(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_anyHandler = std::move(handler);
}

void TcpPeer::onConnect(ConnectHandler handler) {
    std::lock_guard lock(m_mutex);
    m_connectHandler = std::move(handler);
}

void TcpPeer::setKeepLimit(size_t limit) {
    std::lock_guard lock(m_mutex);
    m_keepLimit = limit;
}

void TcpPeer::setSilent(bool silent) {
    std::lock_guard lock(m_mutex);
    m_silent = silent;
}

// Any negative index selects the newest connection, closed or not, so callers must check its
// state. The shared pointer keeps the entry alive after the lock is released.
std::shared_ptr<TcpPeer::Conn> TcpPeer::connAt(int client) const {
    std::lock_guard lock(m_mutex);
    if (m_conns.empty()) return nullptr;
    if (client < 0) return m_conns.back();
    if (static_cast<size_t>(client) >= m_conns.size()) return nullptr;
    return m_conns[client];
}

bool TcpPeer::send(std::string_view bytes, int client, size_t pieceSize) {
    std::shared_ptr<Conn> conn = connAt(client);
    if (!conn) return false;
    // Held for the whole message, so sends from two threads cannot mix their bytes and the
    // descriptor cannot be closed halfway.
    std::lock_guard lock(conn->writeMutex);
    if (conn->fd < 0) return false;
    if (pieceSize == 0) pieceSize = bytes.size();
    size_t at = 0;
    while (at < bytes.size()) {
        // Ten bytes with a piece size of 4 go out as 4, 4 and 2, provided the kernel takes each
        // piece whole.
        const size_t want = std::min(pieceSize, bytes.size() - at);
        const ssize_t n = ::send(conn->fd, bytes.data() + at, want, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

size_t TcpPeer::sendToAll(std::string_view bytes, int except) {
    // The targets are collected first and written after unlocking: send() takes m_mutex itself
    // through connAt, and the mutex is not recursive.
    std::vector<std::shared_ptr<Conn>> open;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& conn : m_conns)
            if (conn->open && conn->index != except) open.push_back(conn);
    }
    size_t written = 0;
    for (const auto& conn : open) written += send(bytes, conn->index) ? 1 : 0;
    return written;
}

bool TcpPeer::sendFrame(uint32_t command, std::string_view payload, int client, uint32_t sequence) {
    return send(makeFrame(command, payload, sequence), client);
}

bool TcpPeer::sendBadLength(uint32_t length, int client, uint32_t command) {
    // No payload follows, so a length of 100 leaves the client waiting for 84 bytes.
    return send(makeHeader(length, command, 0, 0), client);
}

void TcpPeer::close(int client, bool abrupt) {
    std::shared_ptr<Conn> conn = connAt(client);
    if (!conn) return;
    // A handler closing a connection is already on the peer thread; queueing and waiting here
    // would block the thread that has to do the work.
    if (onPeerThread()) {
        closeConn(*conn, abrupt);
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_stop) return;
    // The resolved index is queued rather than `client`, so a -1 still means the same connection
    // if another is accepted meanwhile.
    m_commands.push_back({conn->index, abrupt});
    // Commands finish in queue order, so a count is enough to wait on: the third command queued is
    // done once m_commandsDone reaches 3.
    const uint64_t ticket = ++m_commandsQueued;
    wake();
    m_cv.wait(lock, [&] { return m_commandsDone >= ticket || m_stop; });
}

// Runs on the peer thread and does nothing on a second call. Taking writeMutex waits for a send in
// progress, so its descriptor number cannot be closed and reused underneath it.
void TcpPeer::closeConn(Conn& conn, bool abrupt) {
    {
        std::lock_guard wlock(conn.writeMutex);
        if (conn.fd < 0) return;
        if (abrupt) {
            linger lg{1, 0};  // close sends a reset instead of an orderly end
            ::setsockopt(conn.fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
        }
        ::close(conn.fd);
        conn.fd = -1;
    }
    conn.in = Bytes();  // a service that runs for hours keeps nothing of its ended connections
    conn.inStart = 0;
    std::lock_guard lock(m_mutex);
    conn.open = false;
    m_cv.notify_all();
}

void TcpPeer::run() {
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Conn>> polled;
    for (;;) {
        fds.clear();
        polled.clear();
        // The first two slots are fixed, which puts polled[i] at fds[i + 2]. The list is rebuilt
        // each round to pick up accepted and closed connections.
        fds.push_back({m_wakeFd, POLLIN, 0});
        fds.push_back({m_listenFd, POLLIN, 0});
        {
            std::lock_guard lock(m_mutex);
            for (auto& c : m_conns)
                if (c->open) polled.push_back(c);
        }
        for (auto& c : polled) fds.push_back({c->fd, POLLIN, 0});

        const int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0 && errno != EINTR) break;

        if (fds[0].revents) {
            uint64_t value;
            [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &value, sizeof(value));
            std::deque<Command> commands;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) break;
                // Swapped out so the closes run without m_mutex, which closeConn locks itself.
                commands.swap(m_commands);
            }
            for (const Command& cmd : commands) {
                if (auto conn = connAt(cmd.client)) closeConn(*conn, cmd.abrupt);
                std::lock_guard lock(m_mutex);
                ++m_commandsDone;
                m_cv.notify_all();
            }
        }
        if (fds[1].revents & POLLIN) acceptOne();
        for (size_t i = 0; i < polled.size(); ++i) {
            // The descriptor is checked again because a command or a handler may have closed this
            // connection since the poll.
            if (fds[i + 2].revents && polled[i]->fd >= 0) readFrom(polled[i]);
        }
    }
    // Shut everything down: wake blocked writers first, then close.
    std::vector<std::shared_ptr<Conn>> all;
    {
        std::lock_guard lock(m_mutex);
        all = m_conns;
    }
    for (auto& c : all)
        if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
    // closeConn needs each write lock, and a blocked sender gives it up once the shutdown has made
    // its send fail.
    for (auto& c : all) closeConn(*c, false);
    std::lock_guard lock(m_mutex);
    // Also covers a loop ended by a poll error, so a thread waiting in close() is released.
    m_stop = true;
    m_cv.notify_all();
}

void TcpPeer::acceptOne() {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    auto conn = std::make_shared<Conn>();
    conn->fd = fd;
    ConnectHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // The size before the push is the position the entry gets, so index and place in m_conns
        // agree.
        conn->index = static_cast<int>(m_conns.size());
        m_conns.push_back(conn);
        if (!m_silent) handler = m_connectHandler;
        m_cv.notify_all();
    }
    if (handler) handler(*this, conn->index);
}

void TcpPeer::readFrom(const std::shared_ptr<Conn>& conn) {
    char buf[65536];
    const ssize_t n = ::recv(conn->fd, buf, sizeof(buf), 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        closeConn(*conn, false);
        return;
    }
    conn->in.append(buf, static_cast<size_t>(n));
    // Takes out each complete frame. If 40 bytes hold lengths 16 and 30, the first is delivered
    // and the 24 left wait for 6 more. The loop also ends when a handler closes this connection.
    while (conn->fd >= 0) {
        std::string_view pending(conn->in);
        pending.remove_prefix(conn->inStart);
        if (pending.size() < kHeaderSize) break;
        const uint32_t length = readU32(pending, 0);
        // With an unusable length there is no way to find where the next frame starts, so the
        // connection is dropped.
        if (length < kHeaderSize || length > kMaxFrameLength) {
            {
                std::lock_guard lock(m_mutex);
                ++m_badLengths;
            }
            closeConn(*conn, false);
            break;
        }
        if (pending.size() < length) break;
        Frame frame;
        parseFrame(pending, frame);
        frame.client = conn->index;
        // Moved on before the handler runs: if that closes the connection, closeConn's reset of
        // the offset to 0 must stand.
        conn->inStart += length;
        deliver(std::move(frame));
    }
    // Consumed bytes are erased only once they fill at least half the buffer, which saves moving
    // the rest after each small frame.
    if (conn->inStart > 0 && conn->inStart * 2 >= conn->in.size()) {
        conn->in.erase(0, conn->inStart);
        conn->inStart = 0;
    }
}

void TcpPeer::deliver(Frame&& frame) {
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        // Stored and announced before the handler runs, so a waiter may see a frame whose reply is
        // not sent yet.
        m_frames.push_back(frame);
        // With a limit of 4, the fifth frame makes the size 5, two are erased and three remain.
        if (m_keepLimit > 0 && m_frames.size() > m_keepLimit)
            m_frames.erase(m_frames.begin(), m_frames.begin() + static_cast<std::ptrdiff_t>(m_frames.size() / 2));
        if (!m_silent) {
            auto it = m_handlers.find(frame.command);
            handler = it != m_handlers.end() ? it->second : m_anyHandler;
        }
        m_cv.notify_all();
    }
    if (handler) handler(*this, frame);
}

template <typename Pred>
bool TcpPeer::waitFor(std::unique_lock<std::mutex>& lock, Timeout timeout, Pred pred) const {
    // The predicate runs with the lock held, and its last result is returned, so a change seen
    // right at the timeout still counts.
    return m_cv.wait_for(lock, timeout, pred);
}

std::vector<Frame> TcpPeer::frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

size_t TcpPeer::frameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frames.size();
}

std::optional<Frame> TcpPeer::waitFrame(size_t index, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    if (!waitFor(lock, timeout, [&] { return m_frames.size() > index; })) return std::nullopt;
    return m_frames[index];
}

std::optional<Frame> TcpPeer::waitCommand(uint32_t command, Timeout timeout, size_t nth) const {
    std::unique_lock lock(m_mutex);
    const Frame* found = nullptr;
    // Both counters outlive a wake-up, so the next pass goes on from where the last one stopped.
    size_t scanned = 0, seen = 0;
    waitFor(lock, timeout, [&] {
        for (; scanned < m_frames.size(); ++scanned) {
            // `seen` rises on each match: for nth 1 the first match compares 0 and the second
            // compares 1 and is taken.
            if (m_frames[scanned].command == command && seen++ == nth) {
                found = &m_frames[scanned];
                return true;
            }
        }
        return false;
    });
    if (!found) return std::nullopt;
    // The pointer is still valid because the lock has been held since the predicate set it.
    return *found;
}

size_t TcpPeer::commandCount(uint32_t command) const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const Frame& f : m_frames) n += f.command == command;
    return n;
}

size_t TcpPeer::clientCount() const {
    std::lock_guard lock(m_mutex);
    return m_conns.size();
}

bool TcpPeer::waitClients(size_t count, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    return waitFor(lock, timeout, [&] { return m_conns.size() >= count; });
}

bool TcpPeer::isOpen(int client) const {
    std::lock_guard lock(m_mutex);
    if (m_conns.empty()) return false;
    const size_t i = client < 0 ? m_conns.size() - 1 : static_cast<size_t>(client);
    return i < m_conns.size() && m_conns[i]->open;
}

bool TcpPeer::waitClosed(int client, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    return waitFor(lock, timeout, [&] {
        if (m_conns.empty()) return false;
        // Worked out again on each wake-up, so a negative index follows the newest connection. An
        // index not accepted yet counts as not closed.
        const size_t i = client < 0 ? m_conns.size() - 1 : static_cast<size_t>(client);
        return i < m_conns.size() && !m_conns[i]->open;
    });
}

size_t TcpPeer::badLengthCount() const {
    std::lock_guard lock(m_mutex);
    return m_badLengths;
}

}  // namespace peers
