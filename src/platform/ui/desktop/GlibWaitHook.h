#pragma once
// Serves GLib's default main context (GTK's events, its frame clock, its timeouts) inside the
// run loop's wait, so the project's run loop stays the outer loop and every nested runUntil
// keeps serving the window. One wait is one GLib iteration done by hand: prepare, query, poll
// (the context's wake-up descriptor is among the polled ones, so wake() ends the poll), check
// and dispatch.

#include "platform/foundation/RunLoopWaitHook.h"

#include <functional>
#include <vector>

struct _GMainContext;
struct _GPollFD;

namespace platform::ui {

class GlibWaitHook final : public RunLoopWaitHook {
public:
    // `onLoopWork` runs before each wait that follows work done by the run loop (a queued
    // call, a timer), which may have changed the screen.
    explicit GlibWaitHook(std::function<void()> onLoopWork);
    ~GlibWaitHook() override;

    void wait(Nanos timeout, bool loopRanWork) override;
    void wake() override;

private:
    int pollTimeoutMs(Nanos timeout, int glibTimeoutMs) const;

    _GMainContext* m_context;
    std::function<void()> m_onLoopWork;
    std::vector<_GPollFD> m_fds;
};

}  // namespace platform::ui
