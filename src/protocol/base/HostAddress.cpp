/*
 * Turns dotted text or a host name into an IPv4 address without blocking the caller longer than it
 * asked. The resolver call runs on a detached thread, which stores its answer in a shared record
 * and then signals an eventfd. The caller polls that descriptor together with the optional cancel
 * descriptor, and whichever side lets go of the record last closes the eventfd.
 */
#include "protocol/base/HostAddress.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// What the look-up thread and the waiting caller share; the thread keeps it alive after a
// caller that stopped waiting. `done` becomes readable when the answer is there.
struct Lookup {
    Lookup() : done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Lookup() {
        if (done >= 0) ::close(done);
    }
    // A copy would close the same descriptor a second time.
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    std::mutex mutex;
    const int done;
    bool finished = false;
    std::optional<in_addr> address;
};

enum class Waited { Done, TimedOut, Cancelled };

// Waits until `done` or `cancel` (when not -1) is readable, `bound` at most.
Waited waitReadable(int done, int cancel, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // The time left is worked out again on each pass, so signals do not stretch the wait: with
        // a bound of 3000 ms, an interruption after 1000 ms leaves 2000. A remainder under one
        // millisecond counts as zero.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Waited::TimedOut;
        pollfd p[2] = {{done, POLLIN, 0}, {cancel, POLLIN, 0}};
        const int ready = ::poll(p, cancel >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Waited::TimedOut;
        // When both descriptors are ready, the answer wins over the cancel.
        return (p[0].revents & POLLIN) != 0 ? Waited::Done : Waited::Cancelled;
    }
}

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
    // Copied out before the list is freed; AF_INET in the hints makes the entry a sockaddr_in.
    const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

}  // namespace

std::optional<in_addr> ResolveIPv4(const std::string& host, std::chrono::milliseconds bound, int cancel) {
    if (host.empty()) return std::nullopt;
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1) return dotted;

    platform::noteNetworkWait("name look-up");
    auto lookup = std::make_shared<Lookup>();
    if (lookup->done < 0) {
        platform::logf("ResolveIPv4: nothing to wait on for {}", host);
        return std::nullopt;
    }
    try {
        // Both captures are copies: getaddrinfo cannot be interrupted, so the thread may outlive
        // the caller and its arguments.
        std::thread([lookup, host] {
            std::optional<in_addr> address = lookUp(host);
            std::lock_guard lock(lookup->mutex);
            lookup->address = address;
            lookup->finished = true;
            const uint64_t one = 1;
            // An eventfd takes an eight-byte number. The write follows the stored answer and also
            // happens after a failed look-up, so the caller does not sit out the bound.
            [[maybe_unused]] const ssize_t n = ::write(lookup->done, &one, sizeof one);
        }).detach();
    } catch (const std::system_error&) {
        platform::logf("ResolveIPv4: no thread to look {} up", host);
        return std::nullopt;
    }
    switch (waitReadable(lookup->done, cancel, bound)) {
        case Waited::Done: break;
        case Waited::TimedOut:
            platform::logf("ResolveIPv4: {} not resolved within {} ms", host, bound.count());
            return std::nullopt;
        case Waited::Cancelled: platform::logf("ResolveIPv4: the look-up of {} abandoned", host); return std::nullopt;
    }
    std::lock_guard lock(lookup->mutex);
    return lookup->address;
}
