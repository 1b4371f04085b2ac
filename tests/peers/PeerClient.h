#pragma once
// A plain blocking TCP client for the peers' tests. Receives give up after a generous bound,
// so a broken peer fails the test instead of hanging it.

#include "peers/base/Frame.h"
#include "peers/base/LoopbackSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peers::testing {

class PeerClient {
public:
    explicit PeerClient(uint16_t port) : m_fd(connectLoopback(port, 10)) { connected = m_fd >= 0; }
    ~PeerClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    PeerClient(const PeerClient&) = delete;
    PeerClient& operator=(const PeerClient&) = delete;

    // Sends `bytes`, in pieces of `piece` bytes when given.
    void send(std::string_view bytes, size_t piece = 0) {
        if (piece == 0) piece = bytes.size();
        for (size_t at = 0; at < bytes.size(); at += piece)
            ASSERT_GT(::send(m_fd, bytes.data() + at, std::min(piece, bytes.size() - at), MSG_NOSIGNAL), 0);
    }
    // Reads exactly n bytes; fewer when the connection ends first.
    Bytes read(size_t n) {
        Bytes out;
        char buf[4096];
        while (out.size() < n) {
            const ssize_t got = ::recv(m_fd, buf, std::min(sizeof(buf), n - out.size()), 0);
            if (got <= 0) {
                lastErrno = got < 0 ? errno : 0;
                break;
            }
            out.append(buf, static_cast<size_t>(got));
        }
        return out;
    }
    // The next whole frame (command 0 when the connection ended first).
    Frame next() {
        Frame frame;
        const Bytes head = read(kHeaderSize);
        if (head.size() < kHeaderSize) return frame;
        frame.length = readU32(head, 0);
        frame.command = readU32(head, 4);
        frame.payload = read(frame.length - kHeaderSize);
        return frame;
    }
    // The result of one receive once the peer is done with us: 0 for an orderly end, -1 with
    // lastErrno for an error.
    ssize_t readEnd() {
        char c;
        const ssize_t got = ::recv(m_fd, &c, 1, 0);
        lastErrno = got < 0 ? errno : 0;
        return got;
    }

    bool connected = false;
    int lastErrno = 0;

private:
    int m_fd = -1;
};

// A request's frame of `length` bytes (header included): integers at offsets of its body, and
// `text` at `textAt`.
inline Bytes request(uint32_t command, size_t length, const std::vector<std::pair<size_t, int32_t>>& values,
                     size_t textAt = 0, const std::string& text = {}) {
    Bytes body(length - kHeaderSize, '\0');
    for (const auto& [offset, value] : values) {
        Bytes v;
        putU32(v, static_cast<uint32_t>(value));
        body.replace(offset, 4, v);
    }
    if (!text.empty()) body.replace(textAt, text.size(), text);
    return makeFrame(command, body);
}

// The next frame of `command` the client gets, the others passed over (command 0 when the
// connection ended first).
inline Frame nextOf(PeerClient& client, uint32_t command) {
    for (Frame frame = client.next();; frame = client.next())
        if (frame.command == command || frame.command == 0) return frame;
}

// The integer at `offset` of a frame's body.
inline int32_t field(const Frame& frame, size_t offset) { return static_cast<int32_t>(readU32(frame.payload, offset)); }

}  // namespace peers::testing
