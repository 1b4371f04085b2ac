#pragma once
// A loopback game server (raw TCP on 127.0.0.1, port chosen by the kernel). It keeps every
// byte its clients send and cuts them into packets by their leading 32-bit little-endian
// length; it sends whatever bytes a test gives, in chosen write splits, lying lengths
// included, and closes connections on request. Given an answer, it also answers each packet a
// connection sends, on that connection, as a game server does.
//
// One thread serves every connection; everything may be called from any thread.

#include "peers/base/TcpPeer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace peers {

class GamePeer {
public:
    GamePeer();   // listening when it returns
    ~GamePeer();  // closes every connection and joins the thread
    GamePeer(const GamePeer&) = delete;
    GamePeer& operator=(const GamePeer&) = delete;

    const char* host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }

    // A packet as the game's server sends it: a length field (by default 4 + 4 × fields +
    // body), the head fields, the body.
    static std::string packet(const std::vector<int32_t>& fields, std::string_view body);
    static std::string packet(int32_t length, const std::vector<int32_t>& fields, std::string_view body);

    // Writes `bytes` to the latest connection; with `pieceSize` > 0 as separate writes of at
    // most that many bytes. False when there is no open connection or a write failed.
    bool send(std::string_view bytes, size_t pieceSize = 0);
    // Closes the latest connection (orderly) and returns when it is closed.
    void close();

    // What the server writes back for a packet a client sent (its length field included):
    // bytes to send on that connection, or nothing. Called on the peer's thread.
    using Answer = std::function<std::optional<std::string>(std::string_view packet)>;
    // From now on every packet a connection completes is answered so. A connection whose
    // stream cannot be cut into packets (a length under 4, or over kMaxAnswered) is no longer
    // answered.
    void answerWith(Answer answer);
    static constexpr size_t kMaxAnswered = 64 * 1024;

    // What the clients sent, all connections in arrival order.
    std::string received() const;
    // The packets cut from it by their leading length (a length under 4 or one that would
    // never end is kept as the rest of the stream, unsplit).
    std::vector<std::string> packets() const;
    // Waits until `count` packets (or `bytes` bytes) arrived.
    bool waitPackets(size_t count, Timeout timeout = kDefaultWait) const;
    bool waitBytes(size_t bytes, Timeout timeout = kDefaultWait) const;
    size_t clientCount() const;
    bool waitClients(size_t count, Timeout timeout = kDefaultWait) const;
    // Waits until every accepted connection has been closed by its client.
    bool waitAllClosed(Timeout timeout = kDefaultWait) const;

private:
    struct Conn {
        int fd = -1;
        bool open = true;
        std::string unanswered;  // what it sent since its last complete packet
        bool answerable = true;
    };
    void run();
    // Takes the complete packets from the start of `conn`'s unanswered bytes.
    static std::vector<std::string> takePackets(Conn& conn);
    static bool sendAll(int fd, std::string_view bytes);
    void wake();
    static std::vector<std::string> cut(const std::string& stream);

    int m_listenFd = -1;
    int m_wakeFd = -1;
    uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Conn> m_conns;
    std::string m_received;
    Answer m_answer;
    bool m_stop = false;
    bool m_closeRequested = false;
    std::thread m_thread;
};

}  // namespace peers
