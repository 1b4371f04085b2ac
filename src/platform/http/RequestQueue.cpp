/*
 * Calls wait in a deque and move to a running list as slots come free. add() and
 * setMaxConcurrent() pump the queue; a launched call reports its end through onEnd, which frees
 * the slot and pumps again. No lock guards this state, so the order of steps within each method
 * matters.
 */
#include "platform/http/RequestQueue.h"

#include "platform/http/CallState.h"

#include <algorithm>
#include <vector>

namespace platform::http {

struct RequestQueue::State : std::enable_shared_from_this<RequestQueue::State> {
    size_t maxConcurrent = 4;
    std::deque<std::shared_ptr<Call::State>> waiting;
    std::vector<std::shared_ptr<Call::State>> running;
    std::function<void()> onEmpty;
    bool cancelling = false;

    void pump() {
        // A limit of 0 counts as 1, otherwise nothing would ever start.
        while (running.size() < std::max<size_t>(1, maxConcurrent) && !waiting.empty()) {
            auto next = std::move(waiting.front());
            waiting.pop_front();
            // A call cancelled while waiting stays in the deque until it reaches the front, and is
            // dropped here without using a slot.
            if (next->cancelled) continue;
            running.push_back(next);
            // The weak pointer lets a late end outlive the queue, and `raw` is only compared,
            // never dereferenced. Capturing `next` itself would make the call own itself.
            std::weak_ptr<State> weak = weak_from_this();
            Call::State* raw = next.get();
            next->onEnd = [weak, raw] {
                if (auto self = weak.lock()) self->ended(raw);
            };
            launch(next);
        }
    }

    void ended(Call::State* call) {
        running.erase(std::remove_if(running.begin(), running.end(), [&](const auto& s) { return s.get() == call; }),
                      running.end());
        // During cancelAll() an ending call only leaves the list: nothing new starts and onEmpty
        // stays silent.
        if (cancelling) return;
        pump();
        if (running.empty() && waiting.empty() && onEmpty) onEmpty();
    }
};

RequestQueue::RequestQueue(size_t maxConcurrent) : m_state(std::make_shared<State>()) {
    m_state->maxConcurrent = maxConcurrent;
}

RequestQueue::~RequestQueue() { cancelAll(); }

void RequestQueue::setMaxConcurrent(size_t maxConcurrent) {
    m_state->maxConcurrent = maxConcurrent;
    m_state->pump();
}

size_t RequestQueue::maxConcurrent() const { return m_state->maxConcurrent; }

CallPtr RequestQueue::add(Request request, Callbacks callbacks, const std::source_location& where) {
    auto call = makeCallState(std::move(request), std::move(callbacks), where);
    m_state->waiting.push_back(call);
    m_state->pump();
    return std::make_shared<Call>(call);
}

void RequestQueue::cancelAll() {
    m_state->cancelling = true;
    auto waiting = std::move(m_state->waiting);
    m_state->waiting.clear();
    for (auto& s : waiting) Call(s).cancel();
    // Iterates over a copy, because ended() erases from the original list.
    auto running = m_state->running;
    for (auto& s : running) Call(s).cancel();
    m_state->running.clear();
    m_state->cancelling = false;
}

size_t RequestQueue::waitingCount() const {
    return std::count_if(m_state->waiting.begin(), m_state->waiting.end(), [](const auto& s) { return !s->cancelled; });
}

size_t RequestQueue::runningCount() const { return m_state->running.size(); }

void RequestQueue::setOnEmpty(std::function<void()> onEmpty) { m_state->onEmpty = std::move(onEmpty); }

}  // namespace platform::http
