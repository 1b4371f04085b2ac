/*
 * Holds the descriptor from bindLoopback until destruction; port 0 lets the kernel choose.
 */
#include "peers/base/RefusingPort.h"

#include "peers/base/LoopbackSocket.h"

#include <unistd.h>

namespace peers {

RefusingPort::RefusingPort() { m_fd = bindLoopback(0, m_port); }

RefusingPort::~RefusingPort() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace peers
