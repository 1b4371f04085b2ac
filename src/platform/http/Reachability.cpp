/*
 * The status is worked out afresh from the interface list on each query, unless a fixed one
 * overrides it. The setters and refresh() share update(), which settles the new status under the
 * mutex and posts only when it differs from the last one update() saw. status() leaves that last
 * value alone, so polling never swallows a later notification.
 */
#include "platform/http/Reachability.h"

#include "platform/foundation/NotificationCenter.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <string_view>

namespace platform {

Reachability& Reachability::shared() {
    static Reachability instance;
    return instance;
}

Reachability::Reachability() : m_last(hostStatus()) {}

Reachability::Status Reachability::hostStatus() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return Status::NotReachable;
    Status best = Status::NotReachable;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_name) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const std::string_view name(i->ifa_name);
        if (name.rfind("ww", 0) == 0 || name.rfind("rmnet", 0) == 0) {
            // A mobile link counts only while nothing better was found, so list order does not
            // matter: rmnet0 and wlan0 give Wi-Fi either way round.
            if (best == Status::NotReachable) best = Status::ReachableViaWWAN;
        } else {
            best = Status::ReachableViaWiFi;  // a local network wins over a metered link
        }
    }
    ::freeifaddrs(list);
    return best;
}

Reachability::Status Reachability::status() const {
    {
        std::lock_guard lock(m_mutex);
        if (m_fixed) return *m_fixed;
    }
    return hostStatus();
}

void Reachability::setStatus(Status status) { update(status, false); }
void Reachability::clearStatus() { update(std::nullopt, true); }
void Reachability::refresh() { update(std::nullopt, false); }

void Reachability::update(std::optional<Status> fixed, bool clear) {
    Status now;
    bool changed;
    {
        std::lock_guard lock(m_mutex);
        // refresh() passes neither a status nor clear, so a fixed status survives it.
        if (fixed || clear) m_fixed = fixed;
        now = m_fixed ? *m_fixed : hostStatus();
        changed = now != m_last;
        m_last = now;
    }
    // The lock is released by now, so an observer may call status() without deadlocking.
    if (!changed) return;
    ValueDictionary info;
    info.set("status", Value(static_cast<int64_t>(now)));
    NotificationCenter::defaultCenter().post(kChangedNotification, this, Value(std::move(info)));
}

}  // namespace platform
