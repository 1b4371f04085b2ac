#pragma once
// A TCP socket bound to a loopback port: `port`, or one the kernel chooses when it is 0.

#include <cstdint>

namespace peers {

// The socket (-1 when it could not be made or bound), and in `bound` its port.
int bindLoopback(uint16_t port, uint16_t& bound);

}  // namespace peers
