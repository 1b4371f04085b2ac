#pragma once
// A timer scheduled on a run loop: one-shot or repeating. The loop keeps a valid timer
// alive; invalidate() takes it off the loop (also from inside its own callback).

#include "platform/foundation/Clock.h"

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <source_location>

namespace platform {

class RunLoop;
namespace detail {
struct TimerSchedule;
}

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Schedules on the calling thread's run loop (RunLoop::current()). A repeating
    // interval below 0.1 ms is raised to 0.1 ms.
    static std::shared_ptr<Timer> scheduled(Nanos interval, bool repeats, Callback callback, std::any userInfo = {},
                                            const std::source_location& where = std::source_location::current());

    // Runs the callback now, on the calling thread, without changing the schedule of a
    // repeating timer; a one-shot timer is invalidated afterwards. Does nothing once invalid.
    void fire();
    // Stops the timer for good. Safe from any thread and from within the callback.
    void invalidate();
    bool isValid() const { return m_valid.load(std::memory_order_acquire); }

    Nanos interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // Monotonic time of the next scheduled fire.
    Nanos fireTime() const;
    const std::any& userInfo() const { return m_userInfo; }

    // Use RunLoop::scheduleTimer or Timer::scheduled.
    Timer(Nanos interval, bool repeats, Callback callback, std::any userInfo);

private:
    friend class RunLoop;
    friend struct detail::TimerSchedule;
    void runCallback();

    const Nanos m_interval;
    const bool m_repeats;
    const std::any m_userInfo;
    std::atomic<bool> m_valid{true};
    std::atomic<int64_t> m_fireTime{0};  // nanoseconds
    std::mutex m_mutex;                  // guards the callback
    Callback m_callback;
    std::weak_ptr<void> m_loop;    // the loop's shared state; set once when scheduled
    uint64_t m_key = 0;            // the loop's schedule entry; guarded by the loop
    std::source_location m_where;  // where it was scheduled; set once when scheduled
};

}  // namespace platform
