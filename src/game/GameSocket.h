#pragma once
// The game page's connection to its game server: IPv4 TCP, connected without blocking the
// main thread. One thread per connection connects and then reads, cutting what arrives into
// packets (GamePacketReader); the connect result and every packet go to the main queue, in
// order. Sends run on the connection's writer thread, one write per packet, in the order
// given.
//
// close() shuts the connection down both ways, wakes and joins the thread, and only then
// closes the descriptor; a send still queued afterwards writes nothing. Closing is also
// what the destructor does.

#include "game/GamePacketReader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class GameSocket : public std::enable_shared_from_this<GameSocket> {
public:
    struct Callbacks {
        std::function<void()> onConnected;                                   // main queue
        std::function<void(std::string head, std::string result)> onPacket;  // main queue
    };

    // Starts connecting to `address` (dotted IPv4) at `port`. Null for an address or port
    // that cannot be used (logged); a refused or unreachable server just never connects.
    static std::shared_ptr<GameSocket> connect(const std::string& address, int port, GamePacketReader::RuleSource rule,
                                               Callbacks callbacks);
    GameSocket(GamePacketReader::RuleSource rule, Callbacks callbacks);
    ~GameSocket();
    GameSocket(const GameSocket&) = delete;
    GameSocket& operator=(const GameSocket&) = delete;

    // Queues `packet` for one write on the writer thread.
    void send(std::string packet);
    // Idempotent. Not from the socket's own thread.
    void close();
    bool isConnected() const { return m_connected.load(); }
    bool isClosed() const { return m_closed.load(); }

    // Connection threads alive in the process (tests).
    static int liveThreads();

private:
    bool open(uint32_t address, uint16_t port);
    void run(uint32_t address, uint16_t port);
    void drain();
    void write(const std::string& packet);

    Callbacks m_callbacks;
    GamePacketReader m_reader;
    mutable std::mutex m_fdMutex;  // the descriptor against a write beside close()
    int m_fd = -1;
    int m_wakeFd = -1;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_closed{false};
    std::thread m_thread;
    std::mutex m_sendMutex;
    std::condition_variable m_sendReady;
    std::deque<std::string> m_pending;  // guarded by m_sendMutex
    std::thread m_writer;               // started by the first send
};
