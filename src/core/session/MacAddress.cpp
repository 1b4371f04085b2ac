/*
 * Answers the interface address either from an override or by walking the system's interface list.
 * The override lives in one process-wide record behind a mutex, which setOverride and reset change
 * and macAddress consults first. Only without an active override does control reach the getifaddrs
 * walk.
 */
#include "core/session/MacAddress.h"

#include "platform/foundation/Log.h"

#include <fmt/format.h>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace {

// active is kept apart from address so that an override of nothing, meaning no interface, differs
// from having no override.
struct Override {
    std::mutex mutex;
    bool active = false;
    std::optional<std::string> address;
};

Override& injected() {
    static Override* o = new Override();  // outlives static destruction
    return *o;
}

// Two padded digits per byte keep the text at 17 characters: a byte of 10 becomes "0a", then "0A".
std::string format(const unsigned char* a) {
    std::string text = fmt::format("{:02x}:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}", a[0], a[1], a[2], a[3], a[4], a[5]);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::optional<std::string> systemAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        platform::log("Error: getifaddrs error");
        return std::nullopt;
    }
    std::optional<std::string> preferred;
    std::optional<std::string> first;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // getifaddrs may list an entry with a null address, so that test must come before the
        // family is read.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET) continue;
        if ((it->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        if (link->sll_halen != 6) continue;
        std::string text = format(link->sll_addr);
        // This copy must precede the move into first below, which may empty text.
        if (it->ifa_name != nullptr && std::strcmp(it->ifa_name, "en0") == 0) preferred = text;
        if (!first) first = std::move(text);
    }
    ::freeifaddrs(list);
    if (preferred) return preferred;
    if (!first) platform::log("Error: if_nametoindex error");
    return first;
}

}  // namespace

std::optional<std::string> MacAddress::macAddress() {
    {
        Override& o = injected();
        std::lock_guard lock(o.mutex);
        if (o.active) return o.address;
    }
    // The lock is already released here, so the system query does not hold up setOverride or
    // reset.
    return systemAddress();
}

void MacAddress::setOverride(std::optional<std::string> address) {
    Override& o = injected();
    std::lock_guard lock(o.mutex);
    o.active = true;
    o.address = std::move(address);
}

void MacAddress::reset() {
    Override& o = injected();
    std::lock_guard lock(o.mutex);
    o.active = false;
    o.address.reset();
}
