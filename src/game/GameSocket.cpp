/*
 * Runs one TCP connection on background threads: one connects and reads, and a second, started by
 * the first send, writes the queued packets. Both work on a shared link instead of the socket
 * object, so they may outlive it, and callbacks are posted to the main queue. Shutting down sets a
 * flag that both threads test and wakes whatever wait they are in. After that, closing lets the
 * threads finish by themselves, while ending joins them.
 */
#include "game/GameSocket.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Raised before a thread is created and lowered before the main loop is woken, so a loop that
// checks the count on waking sees the new value.
std::atomic<int> g_liveThreads{0};
constexpr size_t kReadSize = 2048;

}  // namespace

int GameSocket::liveThreads() { return g_liveThreads.load(); }

struct GameSocket::Link {
    Link(GamePacketReader::RuleSource rule, Callbacks c) : callbacks(std::move(c)), reader(std::move(rule)) {}
    // The last of the socket and its threads closes the descriptors.
    ~Link() {
        // Closing waits for the last owner, so no thread can use a descriptor number that the
        // system has already given to something else.
        if (fd >= 0) ::close(fd);
        if (wakeFd >= 0) ::close(wakeFd);
    }
    void write(const std::string& packet);

    Callbacks callbacks;
    GamePacketReader reader;  // the reading thread's
    int fd = -1;
    int wakeFd = -1;
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};
    std::mutex sendMutex;
    std::condition_variable sendReady;
    std::deque<std::string> pending;  // guarded by sendMutex
};

GameSocket::GameSocket(GamePacketReader::RuleSource rule, Callbacks callbacks)
    : m_link(std::make_shared<Link>(std::move(rule), std::move(callbacks))) {}

GameSocket::~GameSocket() { close(); }

bool GameSocket::isConnected() const { return m_link->connected.load(); }

bool GameSocket::isClosed() const { return m_link->closed.load(); }

std::shared_ptr<GameSocket> GameSocket::connect(const std::string& address, int port, GamePacketReader::RuleSource rule,
                                                Callbacks callbacks) {
    in_addr parsed{};
    // Only a numeric IPv4 address passes; host names are not looked up. The port is checked before
    // it is narrowed to 16 bits, where 65616 would turn into 80.
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || port <= 0 || port > 65535) {
        platform::logf("game: cannot connect to {}:{}", address, port);
        return nullptr;
    }
    auto socket = std::make_shared<GameSocket>(std::move(rule), std::move(callbacks));
    if (!socket->open(parsed.s_addr, static_cast<uint16_t>(port))) return nullptr;
    return socket;
}

bool GameSocket::open(uint32_t address, uint16_t port) {
    m_link->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_link->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_link->fd < 0 || m_link->wakeFd < 0) {
        platform::logf("game: no socket: {}", std::strerror(errno));
        close();
        return false;
    }
    g_liveThreads.fetch_add(1);
    // The thread captures the link, not the socket object, which may be destroyed while the thread
    // still runs.
    m_thread = std::thread([link = m_link, address, port] {
        run(link, address, port);
        g_liveThreads.fetch_sub(1);
        platform::RunLoop::main().wakeUp();
    });
    return true;
}

void GameSocket::run(const std::shared_ptr<Link>& link, uint32_t address, uint16_t port) {
    const int fd = link->fd;
    // Connect without blocking, so that close() can wake the wait.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {link->wakeFd, POLLIN, 0}};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) return;
        while (::poll(fds, 2, -1) < 0) {
            if (errno != EINTR) return;
        }
        if (fds[1].revents != 0 || link->closed.load()) return;
        // Becoming writable only says that the attempt is over; the pending socket error tells
        // whether it succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return;
    }
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    link->connected.store(true);
    if (link->callbacks.onConnected)
        platform::dispatch::async(platform::dispatch::mainQueue(), link->callbacks.onConnected);

    const auto onPacket = link->callbacks.onPacket;
    // Each posted task carries its own copy of the callback, so it can still run after this thread
    // and the link are gone.
    const GamePacketReader::Sink sink = [&onPacket](std::string head, std::string result) {
        if (!onPacket) return;
        platform::dispatch::async(platform::dispatch::mainQueue(),
                                  [onPacket, head = std::move(head), result = std::move(result)]() mutable {
                                      onPacket(std::move(head), std::move(result));
                                  });
    };
    char buffer[kReadSize];
    // From here on the wait is for input; a socket with room to send would end the poll at once.
    fds[0] = {fd, POLLIN, 0};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake-up is tested before the data, so bytes that arrive together with a close are
        // not read.
        if (fds[1].revents != 0) return;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;  // the server closed, or the connection broke: silently
        if (!link->reader.feed(std::string_view(buffer, static_cast<size_t>(got)), sink)) return;
    }
}

void GameSocket::send(std::string packet) {
    {
        std::lock_guard lock(m_link->sendMutex);
        // Tested under the mutex that shutting down holds to set the flag: a packet is either
        // queued before the queue is cleared or refused here.
        if (m_link->closed.load()) return;
        m_link->pending.push_back(std::move(packet));
        // The connection's own writer writes the packets one by one, in the order given.
        if (!m_writer.joinable()) {
            g_liveThreads.fetch_add(1);
            m_writer = std::thread([link = m_link] {
                drain(link);
                g_liveThreads.fetch_sub(1);
                platform::RunLoop::main().wakeUp();
            });
        }
    }
    m_link->sendReady.notify_one();
}

void GameSocket::drain(const std::shared_ptr<Link>& link) {
    std::unique_lock lock(link->sendMutex);
    for (;;) {
        // The condition is tested before sleeping, so a notification sent before the writer got
        // here is not lost.
        link->sendReady.wait(lock, [&] { return !link->pending.empty() || link->closed.load(); });
        if (link->closed.load()) return;
        std::string packet = std::move(link->pending.front());
        link->pending.pop_front();
        // Writing without the mutex keeps a slow server from holding up senders or a close. With a
        // single writer, the order still holds.
        lock.unlock();
        link->write(packet);
        lock.lock();
    }
}

void GameSocket::Link::write(const std::string& packet) {
    // A packet whose turn comes before the connection stands is dropped, not kept for later.
    if (closed.load() || fd < 0 || !connected.load()) return;
    size_t sent = 0;
    while (sent < packet.size()) {
        // The system may take only a part: if 1000 of 3000 bytes go out, the next round starts at
        // offset 1000. The flag turns a broken connection into an error return instead of a signal
        // that would end the process.
        const ssize_t n = ::send(fd, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            platform::logf("game: send failed: {}", std::strerror(errno));
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

bool GameSocket::shut() {
    {
        std::lock_guard lock(m_link->sendMutex);
        // The exchange lets exactly one caller do the shutdown; later calls get false and change
        // nothing.
        if (m_link->closed.exchange(true)) return false;
        m_link->pending.clear();
    }
    m_link->sendReady.notify_all();
    // Not waiting for a write under way: the shutdown ends one that the server does not take.
    m_link->connected.store(false);
    if (m_link->fd >= 0) ::shutdown(m_link->fd, SHUT_RDWR);
    if (m_link->wakeFd >= 0) {
        const uint64_t one = 1;
        // Nobody reads this counter, so it stays readable and also ends a poll that starts later.
        [[maybe_unused]] const ssize_t n = ::write(m_link->wakeFd, &one, sizeof one);
    }
    return true;
}

void GameSocket::close() {
    if (!shut()) return;
    // Destroying a thread object that is still joinable would terminate the process.
    if (m_thread.joinable()) m_thread.detach();
    std::lock_guard lock(m_link->sendMutex);
    if (m_writer.joinable()) m_writer.detach();
}

void GameSocket::end() {
    shut();
    // Once closed, no send starts a writer: the one there is the last.
    std::thread writer;
    {
        std::lock_guard lock(m_link->sendMutex);
        // The writer is taken out under the mutex but joined without it, because it needs that
        // mutex to wake from its wait and return. After an earlier close both threads are
        // detached, and there is nothing to join.
        writer = std::move(m_writer);
    }
    if (m_thread.joinable()) m_thread.join();
    if (writer.joinable()) writer.join();
}
