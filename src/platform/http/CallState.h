#pragma once
// Inside the HTTP client: the shared state of one call, and the two steps the request
// queue uses to create a call now and start it later.

#include "platform/foundation/RunLoop.h"
#include "platform/http/Http.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform::http {

struct Call::State {
    Request request;
    Callbacks callbacks;
    std::shared_ptr<RunLoop> loop;  // null for a synchronous request
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> ended{false};  // the end bookkeeping ran
    bool counted = false;            // counted as running network activity
    std::function<void()> onEnd;     // runs once when the call ends for any reason
    std::source_location where;      // where the request was started, naming its callbacks

    // Synchronous requests.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Result result;
};

std::shared_ptr<Call::State> makeCallState(Request request, Callbacks callbacks, const std::source_location& where);
void launch(const std::shared_ptr<Call::State>& state);

}  // namespace platform::http
