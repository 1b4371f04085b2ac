#include "protocol/base/HostAddress.h"

#include "platform/foundation/Log.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// What the look-up thread and the waiting caller share; the thread keeps it alive after a
// caller that stopped waiting.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<in_addr> address;
};

std::optional<in_addr> lookUp(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
        platform::logf("ResolveIPv4: {} not resolved ({})", host, ::gai_strerror(result));
        return std::nullopt;
    }
    const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

}  // namespace

std::optional<in_addr> ResolveIPv4(const std::string& host, std::chrono::milliseconds bound) {
    if (host.empty()) return std::nullopt;
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1) return dotted;

    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host] {
            std::optional<in_addr> address = lookUp(host);
            std::lock_guard lock(lookup->mutex);
            lookup->address = address;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        platform::logf("ResolveIPv4: no thread to look {} up", host);
        return std::nullopt;
    }
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, bound, [&] { return lookup->finished; })) {
        platform::logf("ResolveIPv4: {} not resolved within {} ms", host, bound.count());
        return std::nullopt;
    }
    return lookup->address;
}
