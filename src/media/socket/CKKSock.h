#pragma once
// One BSD datagram socket. Addresses are IPv4 in network byte order, ports in host order.

#include <sys/socket.h>

#include <atomic>
#include <cstdint>

class CKKSock {
public:
    CKKSock() = default;
    virtual ~CKKSock();
    CKKSock(const CKKSock&) = delete;
    CKKSock& operator=(const CKKSock&) = delete;

    bool Create(int family, int type, int protocol);
    // Binds to `port` and to the dotted address, or to any address when none is given.
    bool Bind(uint32_t port, const char* address = nullptr);
    int SendTo(const void* bytes, int length, uint32_t address, uint32_t port, int flags);
    // On success stores the sender's address and port. Returns the byte count, 0 or -1.
    int RecvFrom(void* buffer, int size, uint32_t& address, uint32_t& port, int flags);
    void Close();
    bool IsClosed() const { return m_hSocket.load() == -1; }
    // false: non-blocking.
    bool SetBlock(bool blocking);
    int SetSockOpt(int option, const void* value, socklen_t length, int level = SOL_SOCKET);

    // The descriptor (-1 when closed), for waiting on readiness.
    int GetHandle() const { return m_hSocket.load(); }

protected:
    std::atomic<int> m_hSocket{-1};
    bool m_bOwns = true;
};
