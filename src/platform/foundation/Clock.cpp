#include "platform/foundation/Clock.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
std::mutex g_installMutex;
std::shared_ptr<Clock> g_installed;      // keeps an installed clock alive
std::atomic<Clock*> g_current{nullptr};  // read without a lock on every call
// Replaced clocks stay alive to the end: a thread may still be inside waitUntil() of the
// clock a test is taking away (a worker idling on a manual clock).
auto* g_retired = new std::vector<std::shared_ptr<Clock>>();

SystemClock& systemClock() {
    static auto* clock = new SystemClock();  // never destroyed: threads may read it during exit
    return *clock;
}
}  // namespace

Clock& Clock::current() {
    Clock* c = g_current.load(std::memory_order_acquire);
    return c != nullptr ? *c : systemClock();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> guard(g_installMutex);
    g_current.store(clock.get(), std::memory_order_release);
    if (g_installed) g_retired->push_back(std::move(g_installed));
    g_installed = std::move(clock);
}

Nanos SystemClock::monotonic() const {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

WallTime SystemClock::wall() const { return std::chrono::system_clock::now(); }

std::cv_status SystemClock::waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Nanos deadline) {
    const auto until = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
    return cv.wait_until(lock, until);
}

ManualClock::ManualClock(Nanos start, WallTime wallStart)
    : m_now(start), m_wallOffset(std::chrono::duration_cast<Nanos>(wallStart.time_since_epoch()) - start) {}

Nanos ManualClock::monotonic() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_now;
}

WallTime ManualClock::wall() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return WallTime(std::chrono::duration_cast<WallTime::duration>(m_now + m_wallOffset));
}

void ManualClock::setWall(WallTime to) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_wallOffset = std::chrono::duration_cast<Nanos>(to.time_since_epoch()) - m_now;
}

void ManualClock::advance(Nanos by) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (by > Nanos::zero()) m_now += by;
    }
    wakeAll();
}

void ManualClock::setMonotonic(Nanos to) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (to > m_now) m_now = to;
    }
    wakeAll();
}

// Wakes every registered waiter. A waiter's own mutex is taken (without ours held, which
// would invert the order waitUntil uses), so a waiter that has checked the time but not yet
// started waiting cannot miss the wake-up. Waiters leave only when no wake is in flight.
void ManualClock::wakeAll() {
    std::vector<Waiter> waiters;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        waiters = m_waiters;
        ++m_notifying;
    }
    for (const Waiter& w : waiters) {
        std::lock_guard<std::mutex> guard(*w.mutex);
        w.cv->notify_all();
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        --m_notifying;
    }
    m_idle.notify_all();
}

std::cv_status ManualClock::waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Nanos deadline) {
    bool timedOut = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        timedOut = m_now >= deadline;
        if (!timedOut) m_waiters.push_back({&cv, lock.mutex()});
    }
    if (timedOut) return std::cv_status::timeout;
    m_idle.notify_all();  // for waitForWaiters
    cv.wait(lock);
    // Leave the waiter list; a wake in flight may still be about to take our mutex, so let
    // it go first, then wait until it no longer refers to us.
    lock.unlock();
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        auto it = std::find_if(m_waiters.begin(), m_waiters.end(),
                               [&](const Waiter& w) { return w.cv == &cv && w.mutex == lock.mutex(); });
        if (it != m_waiters.end()) m_waiters.erase(it);
        m_idle.wait(guard, [this] { return m_notifying == 0; });
        timedOut = m_now >= deadline;
    }
    lock.lock();
    return timedOut ? std::cv_status::timeout : std::cv_status::no_timeout;
}

bool ManualClock::waitForWaiters(size_t count, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> guard(m_mutex);
    return m_idle.wait_for(guard, bound, [&] { return m_waiters.size() >= count; });
}

ScopedManualClock::ScopedManualClock() : m_clock(std::make_shared<ManualClock>()) { Clock::install(m_clock); }

ScopedManualClock::~ScopedManualClock() { Clock::install(nullptr); }

}  // namespace platform
