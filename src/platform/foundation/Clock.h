#pragma once
// Monotonic and wall time for the whole program. Everything that waits or measures time
// reads the installed clock, so tests can install a ManualClock and move time by hand.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

using Nanos = std::chrono::nanoseconds;
using WallTime = std::chrono::system_clock::time_point;

// A span given in seconds (delays, intervals, timeouts) as Nanos. Negative and NaN spans give 0;
// spans are capped at a billion seconds, far beyond any wait, so the conversion cannot overflow.
inline Nanos secondsToNanos(double seconds) {
    if (!(seconds > 0)) return Nanos(0);
    return std::chrono::duration_cast<Nanos>(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

class Clock {
public:
    virtual ~Clock() = default;

    // Time since an arbitrary fixed origin; never goes backwards.
    virtual Nanos monotonic() const = 0;
    virtual WallTime wall() const = 0;

    // Blocks on `cv` (with `lock` held on entry and on return) until it is notified or until
    // monotonic() reaches `deadline`. May return early (as any condition wait may): callers
    // re-check their condition in a loop. Returns timeout when the deadline has passed.
    virtual std::cv_status waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                                     Nanos deadline) = 0;

    // The installed clock; the system clock unless a test installed another.
    static Clock& current();
    // Installs `clock` for the whole process; nullptr restores the system clock.
    static void install(std::shared_ptr<Clock> clock);

    static Nanos now() { return current().monotonic(); }
    static int64_t nowMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(now()).count(); }
};

class SystemClock final : public Clock {
public:
    Nanos monotonic() const override;
    WallTime wall() const override;
    std::cv_status waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Nanos deadline) override;
};

// A clock that moves only when told. Waiters blocked in waitUntil() are woken on every
// move, so threads that pace themselves by the clock follow it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Nanos start = std::chrono::seconds(1000),
                         WallTime wallStart = WallTime(std::chrono::seconds(1767225600)));  // 2026-01-01 UTC

    Nanos monotonic() const override;
    WallTime wall() const override;
    std::cv_status waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Nanos deadline) override;

    void advance(Nanos by);
    void setMonotonic(Nanos to);  // only forwards
    void setWall(WallTime to);    // moves the wall clock alone

    // Waits, for at most `bound` of real time, until `count` threads wait in waitUntil(): a
    // thread that paces itself by the clock has worked out its rest and rests. False when the
    // bound passed first.
    bool waitForWaiters(size_t count, std::chrono::milliseconds bound);

private:
    struct Waiter {
        std::condition_variable* cv;
        std::mutex* mutex;
    };
    void wakeAll();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    Nanos m_now;
    Nanos m_wallOffset;
    int m_notifying = 0;
    std::vector<Waiter> m_waiters;
};

// Installs a ManualClock for the life of the object (tests).
class ScopedManualClock {
public:
    ScopedManualClock();
    ~ScopedManualClock();
    ManualClock& operator*() const { return *m_clock; }
    ManualClock* operator->() const { return m_clock.get(); }
    std::shared_ptr<ManualClock> get() const { return m_clock; }

private:
    std::shared_ptr<ManualClock> m_clock;
};

}  // namespace platform
