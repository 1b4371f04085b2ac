#pragma once
// What holds a marquee queue for a marquee's display time: a wait on the installed clock
// (so a manual clock in tests moves it), cut short for good by cancel(). Any thread.

#include "platform/foundation/Clock.h"

#include <condition_variable>
#include <mutex>

class MarqueeHold {
public:
    // Waits until `deadline` of the installed clock or until cancelled; false when cancelled.
    bool holdUntil(platform::Nanos deadline) {
        std::unique_lock lock(m_mutex);
        while (!m_cancelled && platform::Clock::now() < deadline)
            platform::Clock::current().waitUntil(m_cv, lock, deadline);
        return !m_cancelled;
    }
    void cancel() {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_cv.notify_all();
    }
    bool isCancelled() const {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_cancelled = false;
};
