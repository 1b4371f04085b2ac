#pragma once
// A loopback port where nothing listens: a socket bound to it that never listens, so every
// connection to it is refused at once. Kept for the object's life, the port cannot be taken by
// another program meanwhile (a port merely left free can be, by a test program running beside).

#include <cstdint>

namespace peers {

class RefusingPort {
public:
    RefusingPort();  // port() is 0 when the socket could not be made
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    const char* host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

}  // namespace peers
