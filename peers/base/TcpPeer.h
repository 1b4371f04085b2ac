#pragma once
// A loopback TCP server that speaks the chat servers' framing. It listens on 127.0.0.1 at a
// port the kernel chooses (or at a port asked for, when it is free), accepts any number of clients, cuts what they send
// into frames, keeps every frame, and answers commands as the test scripted. It can also misbehave on purpose: raw
// bytes, one-byte writes, a bad length, an abrupt close, or silence.
//
// One thread serves every connection. Scripted handlers run on that thread; everything
// else may be called from any thread.

#include "peers/base/Frame.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace peers {

using Timeout = std::chrono::milliseconds;
inline constexpr Timeout kDefaultWait = std::chrono::seconds(10);

class TcpPeer {
public:
    using Handler = std::function<void(TcpPeer&, const Frame&)>;
    using ConnectHandler = std::function<void(TcpPeer&, int client)>;

    TcpPeer();  // listening when it returns
    // Listens at `preferredPort` when that port is free, else at one the kernel chooses.
    explicit TcpPeer(uint16_t preferredPort);
    // Listens at the first of `preferredPorts` that is free, else at one the kernel chooses.
    explicit TcpPeer(const std::vector<uint16_t>& preferredPorts);
    ~TcpPeer();  // closes every connection and joins the thread
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    const char* host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }

    // --- Script -------------------------------------------------------------------------
    // Runs `handler` for every frame of `command` (replaces an earlier one).
    void on(uint32_t command, Handler handler);
    // Sends `frames` (whole frames or any bytes), in order, to the sender of each `command`.
    void reply(uint32_t command, std::vector<Bytes> frames);
    // Runs for frames without a handler of their own.
    void onAnyFrame(Handler handler);
    // Runs on each accepted connection (a server that speaks first sends from here).
    void onConnect(ConnectHandler handler);
    // While silent, frames are still captured but no handler runs.
    void setSilent(bool silent);

    // --- Send (client -1 = the most recently accepted connection) ------------------------
    // Writes `bytes`; with `pieceSize` > 0 as separate writes of at most that many bytes
    // (1 = one byte per write). Returns false when the connection is gone or a write failed.
    bool send(std::string_view bytes, int client = -1, size_t pieceSize = 0);
    // Writes `bytes` to every open connection but `except`'s; the number of connections written.
    size_t sendToAll(std::string_view bytes, int except = -1);
    bool sendFrame(uint32_t command, std::string_view payload = {}, int client = -1, uint32_t sequence = 0);
    // A bare header whose length field is `length` (anything, valid or not).
    bool sendBadLength(uint32_t length, int client = -1, uint32_t command = 0);
    // Closes the connection: abrupt = reset (no orderly shutdown), otherwise an orderly close.
    // Returns when it is closed.
    void close(int client = -1, bool abrupt = true);

    // --- Capture ------------------------------------------------------------------------
    // A service that runs for hours keeps only the latest frames: once more than `limit` have
    // arrived, the older half goes (indices then count from the oldest kept; 0: keep all).
    void setKeepLimit(size_t limit);
    std::vector<Frame> frames() const;
    size_t frameCount() const;
    // The frame at `index` (0-based, arrival order over all clients), once it arrived.
    std::optional<Frame> waitFrame(size_t index, Timeout timeout = kDefaultWait) const;
    // The `nth` (0-based) frame carrying `command`.
    std::optional<Frame> waitCommand(uint32_t command, Timeout timeout = kDefaultWait, size_t nth = 0) const;
    size_t commandCount(uint32_t command) const;

    // --- Connections --------------------------------------------------------------------
    size_t clientCount() const;  // accepted so far
    bool waitClients(size_t count, Timeout timeout = kDefaultWait) const;
    bool isOpen(int client = -1) const;
    // Waits until the connection has ended (the client closed it, or we did).
    bool waitClosed(int client = -1, Timeout timeout = kDefaultWait) const;
    // Frames from clients whose length field was out of range (the connection was dropped).
    size_t badLengthCount() const;

private:
    struct Conn;
    struct Command {
        int client;
        bool abrupt;
    };

    void run();
    void acceptOne();
    void readFrom(const std::shared_ptr<Conn>& conn);
    void closeConn(Conn& conn, bool abrupt);
    void deliver(Frame&& frame);
    std::shared_ptr<Conn> connAt(int client) const;
    void wake();
    bool onPeerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    template <typename Pred>
    bool waitFor(std::unique_lock<std::mutex>& lock, Timeout timeout, Pred pred) const;

    int m_listenFd = -1;
    int m_wakeFd = -1;
    uint16_t m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<std::shared_ptr<Conn>> m_conns;  // by client index
    std::vector<Frame> m_frames;
    std::map<uint32_t, Handler> m_handlers;
    Handler m_anyHandler;
    ConnectHandler m_connectHandler;
    bool m_silent = false;
    size_t m_keepLimit = 0;
    size_t m_badLengths = 0;
    std::deque<Command> m_commands;
    uint64_t m_commandsDone = 0;
    uint64_t m_commandsQueued = 0;
    bool m_stop = false;

    std::thread m_thread;
};

}  // namespace peers
