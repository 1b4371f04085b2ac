#pragma once
// "Off the main loop", shown by what a loaded machine cannot change: the main thread's own
// CPU time. A machine that takes the processor away from the main thread stretches a turn's
// wall time, never its CPU time; work done on the main thread shows in it however fast or
// slow the machine is.

#include "platform/foundation/RunLoop.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace testsupport {

// The calling thread's CPU time.
inline std::chrono::nanoseconds threadCpuTime() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The CPU time of the whole process, every thread's: a busy machine does not stretch it either.
inline std::chrono::nanoseconds processCpuTime() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The CPU time `work` takes on the calling thread.
inline std::chrono::nanoseconds cpuTimeOf(const std::function<void()>& work) {
    const auto start = threadCpuTime();
    work();
    return threadCpuTime() - start;
}

// Runs the main loop until `until` holds and returns the main thread's CPU time in its longest
// turn (a perform queued again on every turn marks each), and how many turns it counted.
struct Turns {
    std::chrono::nanoseconds longest{0};
    size_t count = 0;
};
inline Turns longestMainTurn(const std::function<bool()>& until) {
    Turns turns;
    std::chrono::nanoseconds last = threadCpuTime();
    bool done = false;
    std::function<void()> tick = [&] {
        const auto now = threadCpuTime();
        turns.longest = std::max(turns.longest, now - last);
        last = now;
        ++turns.count;
        if (!done) platform::RunLoop::main().perform(tick);  // again on the next turn
    };
    tick();
    EXPECT_TRUE(runUntil(until));
    done = true;
    // The last tick queued runs here, so that nothing of this frame is left for later.
    while (platform::RunLoop::main().runOnce()) {
    }
    turns.longest = std::max(turns.longest, threadCpuTime() - last);
    return turns;
}

}  // namespace testsupport
