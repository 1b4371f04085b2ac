#pragma once
// Whether the network can be reached, and how: not at all, over Wi-Fi (any local network
// interface) or over a mobile data link. By default read from the host's network
// interfaces; tests set the status. A change posts kReachabilityChangedNotification
// (object: the Reachability, user info {"status": 0, 1 or 2}) on the thread that made it.

#include <mutex>
#include <optional>

namespace platform {

class Reachability {
public:
    enum class Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    static constexpr const char* kChangedNotification = "kReachabilityChangedNotification";

    static Reachability& shared();

    Status status() const;
    bool connected() const { return status() != Status::NotReachable; }
    bool isWiFi() const { return status() == Status::ReachableViaWiFi; }

    // Fixes the status (tests); posts the notification when it changes.
    void setStatus(Status status);
    // Back to the host's interfaces; posts when that changes the status.
    void clearStatus();
    // Reads the host's interfaces again; posts when the status changed.
    void refresh();

    // The status the host's interfaces give now: an interface that is up and running, not a
    // loopback, with an IPv4 or IPv6 address; a mobile data link by its name (ww*, rmnet*).
    static Status hostStatus();

private:
    Reachability();
    void update(std::optional<Status> fixed, bool clear);

    mutable std::mutex m_mutex;
    std::optional<Status> m_fixed;
    Status m_last;
};

}  // namespace platform
