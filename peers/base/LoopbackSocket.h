#pragma once
// TCP sockets on the loopback address: one bound to a port for a peer, and one connected to a
// peer's port for a client of it (the tests' and the benchmarks' raw clients).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace peers {

// The socket (-1 when it could not be made or bound), and in `bound` its port.
int bindLoopback(uint16_t port, uint16_t& bound);

// A socket connected to 127.0.0.1:`port`, whose sends and receives give up after `boundSeconds`;
// -1 when it could not connect.
int connectLoopback(uint16_t port, int boundSeconds);

// Sends all of `bytes` on `fd`, at most `piece` bytes a call; false once the connection stops
// taking them.
bool sendAll(int fd, std::string_view bytes, size_t piece = size_t{1} << 16);

}  // namespace peers
