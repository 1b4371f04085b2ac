#include "platform/ui/desktop/WebKitAllocatorThread.h"

#include <dlfcn.h>

namespace platform::ui::webkitallocator {

namespace {

template <typename T>
T* named(const char* name) {
    return reinterpret_cast<T*>(::dlsym(RTLD_DEFAULT, name));
}

// The thread's states: 0 none, 1 at work, 2 in its deep sleep.
constexpr int kDeepSleep = 2;
constexpr double kSleepWhileEnding = 20.0;  // ms
double g_deepSleep = 0;                     // its deep sleep's timeout before the suspension
bool g_suspended = false;

}  // namespace

bool suspendThread() {
    auto* stop = named<void()>("pas_scavenger_suspend");
    if (stop == nullptr) return false;
    if (g_suspended) return true;
    if (auto* deepSleep = named<double>("pas_scavenger_deep_sleep_timeout_in_milliseconds")) {
        g_deepSleep = *deepSleep;
        *deepSleep = kSleepWhileEnding;
    }
    // Told of work, a sleeping thread wakes (where there is none, one would be started: not then).
    auto* state = named<int>("pas_scavenger_current_state");
    auto* deferred = named<bool>("pas_scavenger_eligibility_notification_has_been_deferred");
    auto* notify = named<void()>("pas_scavenger_notify_eligibility_if_needed");
    if (state != nullptr && *state == kDeepSleep && deferred != nullptr && notify != nullptr) {
        *deferred = true;
        notify();
    }
    stop();
    g_suspended = true;
    return true;
}

void resumeThread() {
    if (!g_suspended) return;
    g_suspended = false;
    if (auto* deepSleep = named<double>("pas_scavenger_deep_sleep_timeout_in_milliseconds")) *deepSleep = g_deepSleep;
    if (auto* start = named<void()>("pas_scavenger_resume")) start();
}

}  // namespace platform::ui::webkitallocator
