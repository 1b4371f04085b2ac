#pragma once
// The checks of which thread a call runs on.
//
// Main thread only: the objects that belong to it (views, controls, view controllers,
// navigation and alerts; the engine's director, scheduler and node tree). On a serial queue's
// worker only: the handlers of the events that queue carries (the room's event road, the
// offline-message manager's events). In debug and sanitizer builds (CORVINA_THREAD_CHECKS, set
// by the build) a call from another thread writes the function's name to standard error and
// aborts; in release builds CORVINA_ASSERT_MAIN_THREAD() and CORVINA_ASSERT_ON_QUEUE() compile
// to nothing.
//
// Never the main thread: a call that waits on the network (a connect, a name look-up, a send
// to a peer) names itself with noteNetworkWait() before it waits. A NetworkWaitWatch collects
// the ones the main thread made while it lives, so that a test tells "off the main thread" by
// the thread that waited, which no load on the machine changes.

#include <string>
#include <vector>

namespace platform {

class OperationQueue;

// Aborts, naming `function`, unless the calling thread is the main thread.
void assertMainThread(const char* function);
// Aborts, naming `function` and the queue, unless the calling thread is `queue`'s
// (OperationQueue::isCurrent).
void assertOnQueue(const OperationQueue& queue, const char* function);

// Called by a call about to wait on the network, on its own thread. Costs one atomic load
// while no watch lives.
void noteNetworkWait(const char* what);

// The network waits the main thread entered while the watch lived (any thread may make and
// read it). Watches nest.
class NetworkWaitWatch {
public:
    NetworkWaitWatch();
    ~NetworkWaitWatch();
    NetworkWaitWatch(const NetworkWaitWatch&) = delete;
    NetworkWaitWatch& operator=(const NetworkWaitWatch&) = delete;

    // What each wait named, in order.
    std::vector<std::string> onMainThread() const;

private:
    friend void noteNetworkWait(const char* what);
    std::vector<std::string> m_seen;  // guarded by the watches' lock
};

}  // namespace platform

#if defined(CORVINA_THREAD_CHECKS) && CORVINA_THREAD_CHECKS
#define CORVINA_ASSERT_MAIN_THREAD() ::platform::assertMainThread(__PRETTY_FUNCTION__)
#define CORVINA_ASSERT_ON_QUEUE(queue) ::platform::assertOnQueue((queue), __PRETTY_FUNCTION__)
#else
#define CORVINA_ASSERT_MAIN_THREAD() static_cast<void>(0)
#define CORVINA_ASSERT_ON_QUEUE(queue) static_cast<void>(0)
#endif
