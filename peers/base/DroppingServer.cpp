#include "peers/base/DroppingServer.h"

#include "peers/base/LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

DroppingServer::DroppingServer() {
    uint16_t port = 0;
    m_fd = bindLoopback(0, port);
    if (m_fd < 0 || ::listen(m_fd, 0) != 0) return;
    m_port = port;
    // One connection nobody accepts fills the queue.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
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
    uint16_t port = 0;
    m_fd = bindLoopback(m_port, port);
    m_refusing = true;
}

}  // namespace peers
