#pragma once
// A loopback UDP endpoint for the media tests: bound to 127.0.0.1 at a port the kernel
// chooses, it keeps every datagram with its sender, answers as the test scripted, and sends
// datagrams of its own to any address. One thread receives; the rest may be called from
// any thread.

#include "peers/base/Frame.h"
#include "peers/base/TcpPeer.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace peers {

struct Endpoint {
    std::string host;  // dotted IPv4
    uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

struct Datagram {
    Bytes bytes;
    Endpoint from;
};

class UdpPeer {
public:
    using Handler = std::function<void(UdpPeer&, const Datagram&)>;

    UdpPeer();
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    const char* host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }
    Endpoint endpoint() const { return {host(), m_port}; }

    // Runs on the receive thread for every datagram (after it is captured). The waits below see
    // a datagram once its handler has run, so what the handler records (the client to answer,
    // an answer sent) holds when a wait returns it.
    void onDatagram(Handler handler);

    bool sendTo(std::string_view bytes, const Endpoint& to);
    // Sends to the sender of the most recent datagram; false when none arrived yet.
    bool replyToLast(std::string_view bytes);

    // A service that runs for hours keeps only the latest datagrams: once more than `limit` have
    // arrived, the older half goes (indices then count from the oldest kept; 0: keep all).
    void setKeepLimit(size_t limit);

    std::vector<Datagram> datagrams() const;
    size_t count() const;
    std::optional<Datagram> waitDatagram(size_t index, Timeout timeout = kDefaultWait) const;
    // The first datagram (from `startAt` on) for which `match` holds.
    std::optional<Datagram> waitMatching(const std::function<bool(const Datagram&)>& match,
                                         Timeout timeout = kDefaultWait, size_t startAt = 0) const;

private:
    void run();
    // How many of the kept datagrams the waits see (under m_mutex).
    size_t handled() const { return m_datagrams.size() - (m_handling ? 1 : 0); }

    int m_fd = -1;
    int m_wakeFd = -1;
    uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Datagram> m_datagrams;
    bool m_handling = false;  // the last datagram's handler is still running
    Handler m_handler;
    size_t m_keepLimit = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace peers
