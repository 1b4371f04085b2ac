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
#include <cerrno>
#include <cstring>

namespace {

std::atomic<int> g_liveThreads{0};
constexpr size_t kReadSize = 2048;

}  // namespace

int GameSocket::liveThreads() { return g_liveThreads.load(); }

GameSocket::GameSocket(GamePacketReader::RuleSource rule, Callbacks callbacks)
    : m_callbacks(std::move(callbacks)), m_reader(std::move(rule)) {}

GameSocket::~GameSocket() { close(); }

std::shared_ptr<GameSocket> GameSocket::connect(const std::string& address, int port, GamePacketReader::RuleSource rule,
                                                Callbacks callbacks) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || port <= 0 || port > 65535) {
        platform::logf("game: cannot connect to {}:{}", address, port);
        return nullptr;
    }
    auto socket = std::make_shared<GameSocket>(std::move(rule), std::move(callbacks));
    if (!socket->open(parsed.s_addr, static_cast<uint16_t>(port))) return nullptr;
    return socket;
}

bool GameSocket::open(uint32_t address, uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0 || m_wakeFd < 0) {
        platform::logf("game: no socket: {}", std::strerror(errno));
        close();
        return false;
    }
    g_liveThreads.fetch_add(1);
    m_thread = std::thread([this, address, port] {
        run(address, port);
        g_liveThreads.fetch_sub(1);
        platform::RunLoop::main().wakeUp();
    });
    return true;
}

void GameSocket::run(uint32_t address, uint16_t port) {
    // Connect without blocking, so that close() can wake the wait.
    const int flags = ::fcntl(m_fd, F_GETFL);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) return;
        while (::poll(fds, 2, -1) < 0) {
            if (errno != EINTR) return;
        }
        if (fds[1].revents != 0 || m_closed.load()) return;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return;
    }
    ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    m_connected.store(true);
    if (m_callbacks.onConnected) platform::dispatch::async(platform::dispatch::mainQueue(), m_callbacks.onConnected);

    const auto onPacket = m_callbacks.onPacket;
    const GamePacketReader::Sink sink = [&onPacket](std::string head, std::string result) {
        if (!onPacket) return;
        platform::dispatch::async(platform::dispatch::mainQueue(),
                                  [onPacket, head = std::move(head), result = std::move(result)]() mutable {
                                      onPacket(std::move(head), std::move(result));
                                  });
    };
    char buffer[kReadSize];
    fds[0] = {m_fd, POLLIN, 0};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;  // the server closed, or the connection broke: silently
        if (!m_reader.feed(std::string_view(buffer, static_cast<size_t>(got)), sink)) return;
    }
}

void GameSocket::send(std::string packet) {
    {
        std::lock_guard lock(m_sendMutex);
        if (m_closed.load()) return;
        m_pending.push_back(std::move(packet));
        // The connection's own writer writes the packets one by one, in the order given.
        if (!m_writer.joinable()) m_writer = std::thread([this] { drain(); });
    }
    m_sendReady.notify_one();
}

void GameSocket::drain() {
    std::unique_lock lock(m_sendMutex);
    for (;;) {
        m_sendReady.wait(lock, [&] { return !m_pending.empty() || m_closed.load(); });
        if (m_closed.load()) return;
        std::string packet = std::move(m_pending.front());
        m_pending.pop_front();
        lock.unlock();
        write(packet);
        lock.lock();
    }
}

void GameSocket::write(const std::string& packet) {
    std::lock_guard lock(m_fdMutex);
    if (m_closed.load() || m_fd < 0 || !m_connected.load()) return;
    size_t sent = 0;
    while (sent < packet.size()) {
        const ssize_t n = ::send(m_fd, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            platform::logf("game: send failed: {}", std::strerror(errno));
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void GameSocket::close() {
    {
        std::lock_guard lock(m_sendMutex);
        if (m_closed.exchange(true)) return;
        m_pending.clear();
    }
    m_sendReady.notify_all();
    // The descriptor stays valid until the thread is gone and no write holds it.
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
    if (m_thread.joinable()) m_thread.join();
    if (m_writer.joinable()) m_writer.join();
    std::lock_guard lock(m_fdMutex);
    if (m_fd >= 0) ::close(m_fd);
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    m_fd = -1;
    m_wakeFd = -1;
    m_connected.store(false);
}
