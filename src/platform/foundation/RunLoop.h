#pragma once
// An event loop for one thread: queued calls, delayed calls that can be cancelled by tag,
// and timers, all timed by the installed Clock.
//
// The main loop belongs to the process's main thread (tests act as the main thread and
// drive it with runUntil / runFor / advance). Any other thread gets its own loop from
// RunLoop::current(); it only does work while that thread runs it.
//
// A loop wakes for queued calls, due timers, stop(), wakeUp() and every move of a manual
// clock; between those it sleeps. A runUntil() predicate is checked after each wake, so
// state changed by another thread should reach the loop through perform() (or wakeUp()).
//
// Manual clock: advance(d) moves the installed ManualClock forward by d on the loop's
// thread, stopping at each due timer or delayed call in time order, so each callback sees
// Clock::now() equal to its own fire time. runUntil / runFor only wait for the clock to be
// moved (by another thread) and never spin.
//
// To post back to a loop that may end (a worker thread's loop), keep
// RunLoop::current().shared_from_this() rather than a reference.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <any>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    using Task = std::function<void()>;

    // Identifies delayed calls for cancelPerforms: the object that asked (its address) and/or
    // a name for the call. An empty tag (no owner, no name) is never cancelled by tag.
    struct Tag {
        const void* owner = nullptr;
        std::string name;
    };

    static RunLoop& main();
    static RunLoop& current();  // the main loop on the main thread
    static bool isMainThread();
    bool isCurrent() const;  // is the calling thread this loop's thread?

    // Where a call was handed to the loop: the main loop's turn watch names the call after it.
    using Where = std::source_location;

    // Queues `task` to run on the loop's next turn, in the order queued. Any thread. `kind` names
    // what the call is for the turn watch (a static text).
    void perform(Task task, const Where& where = Where::current(), const char* kind = "task");
    // Runs `task` once `delay` has passed. Any thread.
    void performAfter(Nanos delay, Task task, const Where& where = Where::current()) {
        performAfter(delay, std::move(task), Tag(), where);
    }
    void performAfter(Nanos delay, Task task, Tag tag, const Where& where = Where::current());
    void performAfter(Nanos delay, Task task, const void* owner, std::string name = {},
                      const Where& where = Where::current()) {
        performAfter(delay, std::move(task), Tag{owner, std::move(name)}, where);
    }
    // Cancels delayed calls not yet run: all of `owner`'s when `name` is empty; with a name,
    // those matching both (a null owner then matches any owner). Any thread.
    void cancelPerforms(const void* owner, std::string_view name = {});

    // Schedules a timer first due after `interval`. Any thread; fires on this loop.
    std::shared_ptr<Timer> scheduleTimer(Nanos interval, bool repeats, Timer::Callback callback, std::any userInfo = {},
                                         const Where& where = Where::current());

    // The run calls below belong on the loop's own thread; elsewhere they log and return.
    //
    // On the system clock, runUntil and runFor start no more ready work in a turn of the main thread that has
    // been busy this long since its last wait (TurnWatch::turnElapsed): the loop waits first, without sleeping if
    // work is ready, so that a window's input and frames are served between, and runs the rest in the next turn, in
    // the same order. A turn that left all its work runs at least one piece in the next.
    static constexpr Nanos kYieldAfter = std::chrono::milliseconds(4);

    // Runs the loop until `predicate` holds (true), `timeout` passes or stop() (false).
    bool runUntil(const std::function<bool()>& predicate, Nanos timeout);
    // Runs the loop for `duration` (or until stop()).
    void runFor(Nanos duration);
    // Runs what is ready now (queued calls, due timers and delayed calls) without waiting.
    // Returns whether anything ran.
    bool runOnce();
    // Makes the innermost running runUntil / runFor of this loop return. Any thread.
    void stop();
    // Wakes the loop so that a runUntil predicate is checked again. Any thread.
    void wakeUp();

    // With a ManualClock installed: moves it forward by `by`, firing every due timer and
    // delayed call in time order, each at its own time, and running queued calls between
    // them. Without one, same as runFor(by).
    void advance(Nanos by);

    // Number of delayed calls and valid timers waiting (for tests and diagnostics).
    size_t scheduledCount() const;

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    struct State;

private:
    friend class Timer;
    RunLoop();
    // runOnce's work; `yielding`: leaving what is left once the turn is kYieldAfter old.
    bool runReady(bool yielding);
    std::shared_ptr<State> m_state;
};

}  // namespace platform
