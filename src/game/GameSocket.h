#pragma once
// The game page's connection to its game server: IPv4 TCP, connected without blocking the
// main thread. One thread per connection connects and then reads, cutting what arrives into
// packets (GamePacketReader); the connect result and every packet go to the main queue, in
// order. Sends run on the connection's writer thread, one write per packet, in the order
// given.
//
// close() shuts the connection down both ways and wakes both threads without waiting for
// them (it is called on the main thread): they hold what they use and end by themselves, and
// the last holder closes the descriptor. A send still queued afterwards writes nothing.
// Closing is also what the destructor does. end() closes as close() does and joins both threads
// (the program's end, which leaves no thread running: woken, they end at once).

#include "game/GamePacketReader.h"

#include <cstdint>
#include <functional>
#include <memory>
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
    // Closes and waits for the connection's threads (any not already let go by close()). Not from
    // the socket's own threads.
    void end();
    bool isConnected() const;
    bool isClosed() const;

    // Connection threads alive in the process, readers and writers (tests).
    static int liveThreads();

private:
    // What the connection's threads share with the socket; it outlives the socket while they run.
    struct Link;

    bool open(uint32_t address, uint16_t port);
    // Shuts the connection down and wakes its threads; false when it was closed already.
    bool shut();
    static void run(const std::shared_ptr<Link>& link, uint32_t address, uint16_t port);
    static void drain(const std::shared_ptr<Link>& link);

    std::shared_ptr<Link> m_link;
    std::thread m_thread;
    std::thread m_writer;  // started by the first send (under the link's send mutex)
};
