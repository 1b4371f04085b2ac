#pragma once
// Another source of events served while the main run loop waits (a window system's). With a
// hook installed and the system clock running, the main loop calls wait() on the main thread
// in place of its own sleep, and also with a zero timeout between busy turns, so the source is
// never starved; every nested runUntil does the same. wait() serves the source's events and
// returns when woken by wake(), when `timeout` has passed, or after serving something;
// `loopRanWork` says whether the loop ran queued calls, timers or delayed calls since the last
// wait. The loop calls wake() from any thread wherever it would wake its own sleep.

#include "platform/foundation/Clock.h"

#include <memory>

namespace platform {

class RunLoopWaitHook {
public:
    virtual ~RunLoopWaitHook() = default;
    virtual void wait(Nanos timeout, bool loopRanWork) = 0;
    virtual void wake() = 0;

    // Installs `hook` on the main run loop (null removes it). Any thread.
    static void install(std::shared_ptr<RunLoopWaitHook> hook);
    static std::shared_ptr<RunLoopWaitHook> installed();
};

}  // namespace platform
