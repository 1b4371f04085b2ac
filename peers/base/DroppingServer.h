#pragma once
// A loopback port that takes no connection: a listening socket whose accept queue is full, so
// the kernel drops further connection attempts and a connect to it waits until its time limit,
// or until close() makes the next retry fail.

#include <cstdint>

namespace peers {

class DroppingServer {
public:
    DroppingServer();  // port() is 0 when the socket could not be made
    ~DroppingServer();
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    const char* host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }
    // Refuses from now on: a pending attempt fails at its next retry. The port stays taken.
    void close();

private:
    int m_fd = -1;  // listening, then (once closed) bound and refusing
    int m_filler = -1;
    bool m_refusing = false;
    uint16_t m_port = 0;
};

}  // namespace peers
