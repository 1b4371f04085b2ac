#pragma once
// Runs requests with at most N at a time, in the order added (N = 1 runs them one after
// the other). A failed request does not stop the others. Callbacks arrive on the run loop
// of the thread that added the request; the queue itself is used from that thread.

#include "platform/http/Http.h"

#include <deque>
#include <functional>
#include <memory>
#include <source_location>

namespace platform::http {

class RequestQueue {
public:
    explicit RequestQueue(size_t maxConcurrent = 4);
    ~RequestQueue();  // cancels what is queued or running
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    void setMaxConcurrent(size_t maxConcurrent);
    size_t maxConcurrent() const;

    // Queues `request`; the returned call can be cancelled while it waits or runs.
    CallPtr add(Request request, Callbacks callbacks,
                const std::source_location& where = std::source_location::current());
    // Cancels every queued and running request; none of their callbacks runs afterwards.
    void cancelAll();

    size_t waitingCount() const;
    size_t runningCount() const;
    // Called each time the last request ends and nothing waits (not after cancelAll).
    void setOnEmpty(std::function<void()> onEmpty);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace platform::http
