/*
 * Stops the process when a call runs on the wrong thread, and records network waits made on the
 * main thread. Each NetworkWaitWatch registers itself in one shared list while it lives, and
 * noteNetworkWait() appends to every watch in that list. A single mutex guards the list and the
 * names collected in the watches.
 */
#include "platform/foundation/ThreadCheck.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

void assertMainThread(const char* function) {
    if (RunLoop::isMainThread()) return;
    // Straight to standard error: the process stops here, whatever the log is doing.
    std::fprintf(stderr, "%s called off the main thread\n", function);
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

namespace {

struct Watches {
    std::mutex mutex;
    std::vector<NetworkWaitWatch*> live;
    // Follows the size of `live`, so that noteNetworkWait() can leave without locking while it is
    // zero.
    std::atomic<int> count{0};
};

Watches& watches() {
    static auto* w = new Watches;  // noted from threads that may outlive the statics
    return *w;
}

}  // namespace

void noteNetworkWait(const char* what) {
    Watches& w = watches();
    if (w.count.load(std::memory_order_acquire) == 0 || !RunLoop::isMainThread()) return;
    std::lock_guard lock(w.mutex);
    // Nested watches each get the name, so an inner one hides nothing from the outer.
    for (NetworkWaitWatch* watch : w.live) watch->m_seen.emplace_back(what);
}

NetworkWaitWatch::NetworkWaitWatch() {
    Watches& w = watches();
    std::lock_guard lock(w.mutex);
    w.live.push_back(this);
    w.count.fetch_add(1, std::memory_order_release);
}

NetworkWaitWatch::~NetworkWaitWatch() {
    Watches& w = watches();
    std::lock_guard lock(w.mutex);
    w.live.erase(std::remove(w.live.begin(), w.live.end(), this), w.live.end());
    w.count.fetch_sub(1, std::memory_order_release);
}

std::vector<std::string> NetworkWaitWatch::onMainThread() const {
    std::lock_guard lock(watches().mutex);
    return m_seen;
}

void assertOnQueue(const OperationQueue& queue, const char* function) {
    if (queue.isCurrent()) return;
    std::fprintf(stderr, "%s called off its queue '%s'\n", function, queue.name().c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
