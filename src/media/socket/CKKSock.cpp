/*
 * Wraps the IPv4 datagram calls of the BSD socket API around one atomic descriptor. Create stores
 * the descriptor, the other calls use it, and Close swaps it for -1 so that it is closed once.
 */
#include "media/socket/CKKSock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

CKKSock::~CKKSock() {
    if (m_bOwns) Close();
}

// The descriptor held before is overwritten, not closed, so Close comes first, as in
// CMultiCommonUDP::Open. On failure the member keeps its value.
bool CKKSock::Create(int family, int type, int protocol) {
    const int fd = ::socket(family, type, protocol);
    if (fd < 0) return false;
    m_hSocket = fd;
    return true;
}

bool CKKSock::Bind(uint32_t port, const char* address) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (address == nullptr) {
        local.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (::inet_pton(AF_INET, address, &local.sin_addr) != 1) {
        return false;
    }
    return ::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

int CKKSock::SendTo(const void* bytes, int length, uint32_t address, uint32_t port, int flags) {
    if (length < 0) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The port needs swapping to network order, while the address already has it and is copied
    // unchanged.
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = address;
    const ssize_t sent = ::sendto(m_hSocket, bytes, static_cast<size_t>(length), flags | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int CKKSock::RecvFrom(void* buffer, int size, uint32_t& address, uint32_t& port, int flags) {
    if (size < 0) return -1;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = ::recvfrom(m_hSocket, buffer, static_cast<size_t>(size), flags,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    // On an error the caller's address and port keep their old values.
    if (got < 0) return -1;
    address = from.sin_addr.s_addr;
    port = ntohs(from.sin_port);
    return static_cast<int>(got);
}

void CKKSock::Close() {
    // The exchange lets just one of several concurrent callers see the descriptor; the others get
    // -1 and skip the close.
    const int fd = m_hSocket.exchange(-1);
    if (fd != -1) ::close(fd);
}

bool CKKSock::SetBlock(bool blocking) {
    // FIONBIO switches non-blocking mode on, hence the inverted flag.
    int nonBlocking = blocking ? 0 : 1;
    return ::ioctl(m_hSocket, FIONBIO, &nonBlocking) == 0;
}

int CKKSock::SetSockOpt(int option, const void* value, socklen_t length, int level) {
    return ::setsockopt(m_hSocket, level, option, value, length);
}
