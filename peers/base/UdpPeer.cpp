/*
 * Receives datagrams on a loopback UDP socket in a thread of its own, stores each with its
 * sender's address and passes it to the handler, if one is set. Sending goes straight to the
 * socket from the calling thread. m_mutex guards the stored datagrams, the handler and the
 * handling flag, and m_cv wakes the waiting calls. Destruction raises an eventfd, which ends the
 * loop.
 */
#include "peers/base/UdpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <stdexcept>

namespace peers {

UdpPeer::UdpPeer() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) throw std::runtime_error("UdpPeer: socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_fd);
        throw std::runtime_error("UdpPeer: cannot bind 127.0.0.1");
    }
    m_port = ntohs(addr.sin_port);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(m_fd);
        throw std::runtime_error("UdpPeer: eventfd failed");
    }
    m_thread = std::thread([this] { run(); });
}

UdpPeer::~UdpPeer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof(one));
    // The thread uses both descriptors until it ends, so they are closed after the join.
    if (m_thread.joinable()) m_thread.join();
    ::close(m_wakeFd);
    ::close(m_fd);
}

void UdpPeer::onDatagram(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

bool UdpPeer::sendTo(std::string_view bytes, const Endpoint& to) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(to.port);
    // inet_pton takes a numeric dotted address only; a host name makes this return false.
    if (::inet_pton(AF_INET, to.host.c_str(), &addr.sin_addr) != 1) return false;
    const ssize_t n = ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    return n == static_cast<ssize_t>(bytes.size());
}

bool UdpPeer::replyToLast(std::string_view bytes) {
    Endpoint to;
    {
        std::lock_guard lock(m_mutex);
        if (m_datagrams.empty()) return false;
        // Called from a handler, this is the sender of the datagram being handled, since run()
        // stores it first and receives no other until the handler returns.
        to = m_datagrams.back().from;
    }
    return sendTo(bytes, to);
}

void UdpPeer::run() {
    // Larger than the biggest UDP payload over IPv4, 65,507 bytes, so a datagram is never cut.
    std::vector<char> buf(65536);
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;  // only the destructor wakes us
        if (!(fds[1].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        const ssize_t n = ::recvfrom(m_fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        // Only errors are skipped; an empty datagram gives 0 and is stored like the others.
        if (n < 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
        Datagram d{Bytes(buf.data(), static_cast<size_t>(n)), Endpoint{text, ntohs(from.sin_port)}};
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_datagrams.push_back(d);
            // With a limit of 100, the 101st datagram causes 50 to be erased and 51 to stay.
            if (m_keepLimit > 0 && m_datagrams.size() > m_keepLimit)
                m_datagrams.erase(m_datagrams.begin(),
                                  m_datagrams.begin() + static_cast<std::ptrdiff_t>(m_datagrams.size() / 2));
            handler = m_handler;
            m_handling = handler != nullptr;
            // With a handler set, the notification waits until it has returned; without one there
            // is nothing to wait for.
            if (!m_handling) m_cv.notify_all();
        }
        if (handler) {
            // Called without the lock, so it may use replyToLast or other methods that take it.
            handler(*this, d);
            std::lock_guard lock(m_mutex);
            m_handling = false;
            m_cv.notify_all();
        }
    }
}

void UdpPeer::setKeepLimit(size_t limit) {
    std::lock_guard lock(m_mutex);
    m_keepLimit = limit;
}

std::vector<Datagram> UdpPeer::datagrams() const {
    std::lock_guard lock(m_mutex);
    return m_datagrams;
}

size_t UdpPeer::count() const {
    std::lock_guard lock(m_mutex);
    return m_datagrams.size();
}

std::optional<Datagram> UdpPeer::waitDatagram(size_t index, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [&] { return handled() > index; })) return std::nullopt;
    return m_datagrams[index];
}

std::optional<Datagram> UdpPeer::waitMatching(const std::function<bool(const Datagram&)>& match, Timeout timeout,
                                              size_t startAt) const {
    // `match` runs while this lock is held, so it must not call methods of this peer that lock
    // m_mutex.
    std::unique_lock lock(m_mutex);
    // Kept across wake-ups, so the search resumes after the datagrams it has already rejected.
    size_t scanned = startAt;
    std::optional<Datagram> found;
    m_cv.wait_for(lock, timeout, [&] {
        for (; scanned < handled(); ++scanned) {
            if (match(m_datagrams[scanned])) {
                found = m_datagrams[scanned];
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace peers
