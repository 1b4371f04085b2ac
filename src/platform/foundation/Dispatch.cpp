#include "platform/foundation/Dispatch.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::dispatch {

namespace {

class MainQueue final : public Queue {
public:
    void async(Task task, const Where& where) override { RunLoop::main().perform(std::move(task), where); }

    void sync(Task task, const Where& where) override {
        if (!task) return;
        if (RunLoop::isMainThread()) {
            task();
            return;
        }
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        RunLoop::main().perform(
            [&] {
                task();
                std::lock_guard<std::mutex> guard(mutex);
                done = true;
                cv.notify_all();
            },
            where);
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return done; });
    }

    void after(Nanos delay, Task task, const Where& where) override {
        RunLoop::main().performAfter(delay, std::move(task), where);
    }

    bool isMain() const override { return true; }
};

// One pool of worker threads behind every global queue. Threads are started as work
// arrives, up to the pool size, and then stay (until stopWorkers); each takes the highest
// priority first.
class Pool {
public:
    static Pool& instance() {
        static auto* pool = new Pool();  // never destroyed: workers may outlive static teardown
        return *pool;
    }

    unsigned size() const { return m_max; }

    void async(Priority priority, Task task) {
        if (!task) return;
        bool spawn = false;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_ready[static_cast<size_t>(priority)].push_back(std::move(task));
            ++m_readyCount;
            // Idle workers already woken but not yet running count as idle: start another
            // thread while there is more ready work than idle workers.
            spawn = m_readyCount > m_idle && m_threads < m_max;
            if (spawn) ++m_threads;
        }
        if (spawn) {
            start();
        } else {
            m_cv.notify_one();
        }
    }

    void after(Nanos delay, Priority priority, Task task) {
        if (!task) return;
        const Nanos now = Clock::now();
        const Nanos when = delay <= Nanos::zero() ? now : delay > Nanos::max() - now ? Nanos::max() : now + delay;
        bool spawn = false;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_delayed.emplace(std::make_pair(when, m_seq++), Delayed{priority, std::move(task)});
            spawn = m_idle == 0 && m_threads < m_max;
            if (spawn) ++m_threads;
        }
        if (spawn) {
            start();
        } else {
            // Every idle worker recomputes its deadline; only one will take the task.
            m_cv.notify_all();
        }
    }

private:
    struct Delayed {
        Priority priority;
        Task task;
    };

    Pool() : m_max(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)) {}

    void start() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_workers.emplace_back([this] { work(); });
    }

public:
    // Lets the workers end once no work is ready, and joins them.
    void stopWorkers() {
        std::vector<std::thread> workers;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_stopping = true;
            m_cv.notify_all();
            m_stoppedCv.wait(lock, [this] { return m_threads == 0; });
            m_stopping = false;
            workers.swap(m_workers);
        }
        for (auto& worker : workers) worker.join();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            promoteDue(Clock::now());
            Task task;
            for (auto& ready : m_ready) {
                if (!ready.empty()) {
                    task = std::move(ready.front());
                    ready.pop_front();
                    --m_readyCount;
                    break;
                }
            }
            if (task) {
                lock.unlock();
                task();
                task = nullptr;
                lock.lock();
                continue;
            }
            if (m_stopping) {
                // Delayed work not yet due waits for the next worker.
                --m_threads;
                m_stoppedCv.notify_all();
                return;
            }
            ++m_idle;
            if (m_delayed.empty()) {
                m_cv.wait(lock);
            } else {
                Clock::current().waitUntil(m_cv, lock, m_delayed.begin()->first.first);
            }
            --m_idle;
        }
    }

    void promoteDue(Nanos now) {
        while (!m_delayed.empty() && m_delayed.begin()->first.first <= now) {
            Delayed& d = m_delayed.begin()->second;
            m_ready[static_cast<size_t>(d.priority)].push_back(std::move(d.task));
            ++m_readyCount;
            m_delayed.erase(m_delayed.begin());
        }
    }

    const unsigned m_max;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::array<std::deque<Task>, 4> m_ready;  // by Priority
    std::map<std::pair<Nanos, uint64_t>, Delayed> m_delayed;
    uint64_t m_seq = 0;
    size_t m_readyCount = 0;
    unsigned m_threads = 0;
    unsigned m_idle = 0;
    bool m_stopping = false;
    std::condition_variable m_stoppedCv;
    std::vector<std::thread> m_workers;  // joined by stopWorkers()
};

class GlobalQueue final : public Queue {
public:
    explicit GlobalQueue(Priority priority) : m_priority(priority) {}
    void async(Task task, const Where&) override { Pool::instance().async(m_priority, std::move(task)); }
    // A concurrent queue never needs the caller's thread to be free: run in place.
    void sync(Task task, const Where&) override {
        if (task) task();
    }
    void after(Nanos delay, Task task, const Where&) override {
        Pool::instance().after(delay, m_priority, std::move(task));
    }

private:
    const Priority m_priority;
};

}  // namespace

// The queues are never destroyed, like the pool and the main run loop behind them: a worker
// may still post (a login attempt reporting back, a reload handing over) while the process
// runs its static destructors, and must never reach a destroyed queue.
Queue& mainQueue() {
    static auto* queue = new MainQueue();
    return *queue;
}

Queue& globalQueue(Priority priority) {
    static auto* queues = new GlobalQueue[4]{GlobalQueue(Priority::High), GlobalQueue(Priority::Default),
                                             GlobalQueue(Priority::Low), GlobalQueue(Priority::Background)};
    const auto index = static_cast<size_t>(priority);
    return queues[index < 4 ? index : 1];
}

unsigned globalPoolSize() { return Pool::instance().size(); }

void stopGlobalWorkers() { Pool::instance().stopWorkers(); }

}  // namespace platform::dispatch
