/*
 * One thread sleeps until the earliest waiting task is due, takes it out of the map and runs it
 * with the lock released. after(), drop() and stop() edit that map under the same lock; after()
 * and stop() also wake the thread, so that it looks at the map afresh.
 */
#include "peers/demo/ServiceClock.h"

#include <algorithm>
#include <iterator>

namespace peers::demo {

ServiceClock::ServiceClock() : m_thread([this] { run(); }) {}

ServiceClock::~ServiceClock() { stop(); }

void ServiceClock::stop() {
    // Outlives the locked block: the dropped tasks, and whatever they captured, are destroyed
    // without the mutex held.
    std::map<std::pair<platform::Nanos, uint64_t>, Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        dropped.swap(m_tasks);
    }
    m_cv.notify_all();
    // A task may call stop() itself; its thread cannot join itself, so the join is left to a later
    // stop(), at the latest the destructor's.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void ServiceClock::after(std::chrono::milliseconds delay, Task task, int series) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        const platform::Nanos due = platform::Clock::now() + std::max(delay, std::chrono::milliseconds(0));
        m_tasks.emplace(std::make_pair(due, m_given++), Entry{series, std::move(task)});
    }
    m_cv.notify_all();
}

void ServiceClock::drop(int series) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_tasks.begin(); it != m_tasks.end();)
        it = it->second.series == series ? m_tasks.erase(it) : std::next(it);
}

size_t ServiceClock::waiting() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void ServiceClock::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_tasks.empty()) {
            m_cv.wait(lock);
            continue;
        }
        const auto first = m_tasks.begin();
        const platform::Nanos due = first->first.first;
        if (platform::Clock::now() < due) {
            platform::Clock::current().waitUntil(m_cv, lock, due);
            continue;
        }
        // Moved out and erased before unlocking, as the task may call after() or drop() and change
        // the map.
        Task task = std::move(first->second.task);
        m_tasks.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace peers::demo
