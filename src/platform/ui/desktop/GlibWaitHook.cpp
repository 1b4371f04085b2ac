#include "platform/ui/desktop/GlibWaitHook.h"

#include "platform/foundation/TurnWatch.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

namespace platform::ui {

GlibWaitHook::GlibWaitHook(std::function<void()> onLoopWork)
    : m_context(g_main_context_ref(g_main_context_default())), m_onLoopWork(std::move(onLoopWork)), m_fds(8) {}

GlibWaitHook::~GlibWaitHook() { g_main_context_unref(m_context); }

int GlibWaitHook::pollTimeoutMs(Nanos timeout, int glibTimeoutMs) const {
    // Rounded up, so that a loop waiting for a timer does not wake just before it is due.
    const auto ours = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    const int capped = static_cast<int>(std::min<decltype(ours)>(ours, 60'000));
    return glibTimeoutMs < 0 ? capped : std::min(capped, glibTimeoutMs);
}

void GlibWaitHook::wait(Nanos timeout, bool loopRanWork) {
    if (loopRanWork && m_onLoopWork) {
        const TurnWatch::Work work("window frame request", std::source_location::current());
        m_onLoopWork();
    }
    if (!g_main_context_acquire(m_context)) return;  // another thread owns it: nothing to serve here
    gint maxPriority = 0;
    g_main_context_prepare(m_context, &maxPriority);
    gint glibTimeout = -1;
    gint count = 0;
    for (;;) {
        count =
            g_main_context_query(m_context, maxPriority, &glibTimeout, m_fds.data(), static_cast<gint>(m_fds.size()));
        if (count <= static_cast<gint>(m_fds.size())) break;
        m_fds.resize(static_cast<size_t>(count));
    }
    {
        const TurnWatch::Wait waiting;
        g_poll(m_fds.data(), static_cast<guint>(count), pollTimeoutMs(timeout, glibTimeout));
    }
    if (g_main_context_check(m_context, maxPriority, m_fds.data(), count)) {
        // GTK's events, its frame clock and WebKit's sources: what they run of ours is named
        // where it runs (events, frames, page signals); the rest is GLib's.
        const TurnWatch::Work work("GLib dispatch", std::source_location::current());
        g_main_context_dispatch(m_context);
    }
    g_main_context_release(m_context);
}

void GlibWaitHook::wake() { g_main_context_wakeup(m_context); }

}  // namespace platform::ui
