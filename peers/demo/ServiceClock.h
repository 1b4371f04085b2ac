#pragma once
// The clock of a loopback service that lives on its own: one thread that runs tasks at their
// due times (the installed platform clock, so that a test can move it by hand), earliest first
// and, at the same time, in the order they were given. A task may give further tasks. Tasks
// belong to a series: dropping a series drops its tasks still waiting. Once stopped (or gone),
// it runs nothing more: what is left waiting is dropped, a task running then ends first, and
// tasks given later are ignored, so that what gives it tasks may go after it stopped.

#include "platform/foundation/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace peers::demo {

class ServiceClock {
public:
    using Task = std::function<void()>;

    ServiceClock();
    ~ServiceClock();  // stops
    // Ends the clock's thread (a task running ends first); later tasks are ignored.
    void stop();
    ServiceClock(const ServiceClock&) = delete;
    ServiceClock& operator=(const ServiceClock&) = delete;

    // Runs `task` on the clock's thread once `delay` has passed (any thread).
    void after(std::chrono::milliseconds delay, Task task, int series = 0);
    // Drops the waiting tasks of `series` (a task of it already running ends as it would).
    void drop(int series);
    // Tasks waiting now.
    size_t waiting() const;

private:
    void run();

    struct Entry {
        int series;
        Task task;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    // (due, order given) -> the task.
    std::map<std::pair<platform::Nanos, uint64_t>, Entry> m_tasks;
    uint64_t m_given = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace peers::demo
