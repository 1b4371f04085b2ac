#include "peers/base/DroppingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

DroppingServer::DroppingServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_fd, 0) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // One connection nobody accepts fills the queue.
    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_filler >= 0) ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
}

DroppingServer::~DroppingServer() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_filler >= 0) ::close(m_filler);
}

void DroppingServer::close() {
    if (m_fd < 0 || m_refusing) return;
    ::close(m_fd);
    // The port stays this server's, refusing: a socket bound to it that never listens. Left free, another program
    // running beside could listen there and answer the next retry.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_refusing = true;
    if (m_fd < 0) return;
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
}

}  // namespace peers
