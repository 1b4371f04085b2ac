#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoopWaitHook.h"
#include "platform/foundation/TurnWatch.h"

#include <pthread.h>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// A timed entry: a delayed call or a timer's next fire.
struct Entry {
    RunLoop::Task task;
    RunLoop::Tag tag;
    std::shared_ptr<Timer> timer;
    RunLoop::Where where{};
};

// A queued call and where it was queued.
struct Queued {
    RunLoop::Task task;
    RunLoop::Where where;
    const char* kind;
};

using Key = std::pair<Nanos, uint64_t>;  // fire time, then scheduling order

// now + delay without overflow; a negative delay means now.
Nanos later(Nanos now, Nanos delay) {
    if (delay <= Nanos::zero()) return now;
    if (delay > Nanos::max() - now) return Nanos::max();
    return now + delay;
}

}  // namespace

namespace detail {
// The loop's view of a timer's schedule fields.
struct TimerSchedule {
    static uint64_t& key(Timer& t) { return t.m_key; }
    static void setFireTime(Timer& t, Nanos when) { t.m_fireTime.store(when.count(), std::memory_order_release); }
    static bool repeats(const Timer& t) { return t.m_repeats; }
    static Nanos interval(const Timer& t) { return t.m_interval; }
    static void fire(Timer& t) { t.fire(); }
    static const std::source_location& where(const Timer& t) { return t.m_where; }
};
}  // namespace detail

using detail::TimerSchedule;

struct RunLoop::State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Queued> queue;
    std::map<Key, Entry> timed;
    uint64_t nextSeq = 1;
    int runDepth = 0;
    bool stopRequested = false;
    bool wakeRequested = false;
    bool yieldedAll = false;  // the last run of the main loop's ready work left all of it for the next turn
    bool isMain = false;
    std::thread::id owner;

    // The main loop's hook, if one is installed.
    std::shared_ptr<RunLoopWaitHook> waitHook() const { return isMain ? RunLoopWaitHook::installed() : nullptr; }

    // Wakes a sleeping run call: the loop's own sleep and the hook's wait.
    void notify() {
        cv.notify_all();
        if (auto h = waitHook()) h->wake();
    }

    // Puts `timer` on the schedule at `when`. Caller holds `mutex`.
    void scheduleLocked(const std::shared_ptr<Timer>& timer, Nanos when) {
        const uint64_t seq = nextSeq++;
        TimerSchedule::key(*timer) = seq;
        TimerSchedule::setFireTime(*timer, when);
        timed.emplace(Key{when, seq}, Entry{{}, {}, timer, {}});
    }

    // How long a hook may wait before the loop has work again (zero when it has some now);
    // false when the run must end (stop() or `deadline` passed).
    bool hookTimeout(Nanos deadline, Nanos& timeout) {
        std::lock_guard<std::mutex> guard(mutex);
        if (stopRequested) {
            stopRequested = false;
            return false;
        }
        const Nanos now = Clock::current().monotonic();
        const bool ready = !queue.empty() || wakeRequested || (!timed.empty() && timed.begin()->first.first <= now);
        wakeRequested = false;
        if (ready) {
            timeout = Nanos::zero();
            return true;
        }
        if (now >= deadline) return false;
        timeout = (timed.empty() ? deadline : std::min(deadline, timed.begin()->first.first)) - now;
        return true;
    }

    // Whether an entry scheduled before `limit` is due at `now`.
    bool hasDue(Nanos now, uint64_t limit) {
        std::lock_guard<std::mutex> guard(mutex);
        for (auto it = timed.begin(); it != timed.end() && it->first.first <= now; ++it)
            if (it->first.second < limit) return true;
        return false;
    }

    // Takes the first entry due at `now` that was scheduled before `limit`.
    bool takeDue(Nanos now, uint64_t limit, Key& key, Entry& out) {
        std::lock_guard<std::mutex> guard(mutex);
        for (auto it = timed.begin(); it != timed.end() && it->first.first <= now; ++it) {
            if (it->first.second >= limit) continue;
            key = it->first;
            out = std::move(it->second);
            timed.erase(it);
            // A repeating timer goes back on the schedule before its callback runs, so that
            // the callback can invalidate it. Fires missed by a late loop are skipped.
            if (out.timer && TimerSchedule::repeats(*out.timer) && out.timer->isValid()) {
                const Nanos interval = TimerSchedule::interval(*out.timer);
                Nanos next = later(key.first, interval);
                if (next <= now) next = later(key.first, interval * ((now - key.first) / interval + 1));
                scheduleLocked(out.timer, next);
            }
            return true;
        }
        return false;
    }
};

namespace {

std::shared_ptr<RunLoop>& mainHolder() {
    // Never destroyed: worker threads may still post to the main loop while the process ends.
    static auto* holder = new std::shared_ptr<RunLoop>();
    return *holder;
}

thread_local std::shared_ptr<RunLoop> t_loop;

constexpr Nanos kMinRepeatInterval = std::chrono::microseconds(100);

bool onOwnerThread(const RunLoop::State& state) {
    return state.isMain ? RunLoop::isMainThread() : state.owner == std::this_thread::get_id();
}

}  // namespace

RunLoop::RunLoop() : m_state(std::make_shared<State>()) {}

RunLoop::~RunLoop() {
    // Entries may own objects whose destructors post back here: release them unlocked.
    std::deque<Queued> queue;
    std::map<Key, Entry> timed;
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        queue.swap(m_state->queue);
        timed.swap(m_state->timed);
    }
}

namespace {
// Forks seen: a thread's cached answer is worked out again in a forked child, whose one thread
// is the main thread there.
std::atomic<unsigned> g_forks{0};
struct MainThreadMark {
    unsigned forks = ~0u;
    bool main = false;
};
thread_local MainThreadMark t_mainMark;
}  // namespace

// Asked on every view operation: two system calls each time were a large part of a busy main
// loop's turn, so each thread works its answer out once.
bool RunLoop::isMainThread() {
    static const bool watching = [] { return ::pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1); }) == 0; }();
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (!watching || t_mainMark.forks != forks) {
        t_mainMark.main = ::syscall(SYS_gettid) == ::getpid();
        t_mainMark.forks = forks;
    }
    return t_mainMark.main;
}

RunLoop& RunLoop::main() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto loop = std::shared_ptr<RunLoop>(new RunLoop());
        loop->m_state->isMain = true;
        mainHolder() = std::move(loop);
    });
    return *mainHolder();
}

RunLoop& RunLoop::current() {
    if (isMainThread()) return main();
    if (!t_loop) {
        t_loop = std::shared_ptr<RunLoop>(new RunLoop());
        t_loop->m_state->owner = std::this_thread::get_id();
    }
    return *t_loop;
}

bool RunLoop::isCurrent() const { return onOwnerThread(*m_state); }

void RunLoop::perform(Task task, const Where& where, const char* kind) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->queue.push_back(Queued{std::move(task), where, kind});
    }
    m_state->notify();
}

void RunLoop::performAfter(Nanos delay, Task task, Tag tag, const Where& where) {
    if (!task) return;
    const Nanos when = later(Clock::now(), delay);
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->timed.emplace(Key{when, m_state->nextSeq++}, Entry{std::move(task), std::move(tag), nullptr, where});
    }
    m_state->notify();
}

void RunLoop::cancelPerforms(const void* owner, std::string_view name) {
    if (owner == nullptr && name.empty()) return;
    std::vector<Task> dropped;  // destroyed unlocked
    std::lock_guard<std::mutex> guard(m_state->mutex);
    for (auto it = m_state->timed.begin(); it != m_state->timed.end();) {
        const Entry& e = it->second;
        const bool match = !e.timer && (e.tag.owner != nullptr || !e.tag.name.empty()) &&
                           (owner == nullptr || e.tag.owner == owner) && (name.empty() || e.tag.name == name);
        if (match) {
            dropped.push_back(std::move(it->second.task));
            it = m_state->timed.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(Nanos interval, bool repeats, Timer::Callback callback, std::any userInfo,
                                              const Where& where) {
    if (interval < Nanos::zero()) interval = Nanos::zero();
    if (repeats && interval < kMinRepeatInterval) interval = kMinRepeatInterval;
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(callback), std::move(userInfo));
    timer->m_loop = m_state;
    timer->m_where = where;
    const Nanos when = later(Clock::now(), interval);
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->scheduleLocked(timer, when);
    }
    m_state->notify();
    return timer;
}

bool RunLoop::runOnce() { return runReady(false); }

bool RunLoop::runReady(bool yielding) {
    State& s = *m_state;
    bool ran = false;
    // A turn already well into its frame ends before it starts more: what is left runs after the loop has looked
    // at its other sources (the window's input and frames). Some work always runs once a turn left all of it.
    const auto mayStart = [&] {
        if (!yielding || (!ran && s.yieldedAll)) return true;
        return TurnWatch::turnElapsed() < kYieldAfter;
    };
    std::deque<Queued> batch;
    uint64_t limit;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        batch.swap(s.queue);
        limit = s.nextSeq;
    }
    for (auto it = batch.begin(); it != batch.end(); ++it) {
        if (!mayStart()) {
            // Back to the front of the queue, ahead of what was queued meanwhile.
            std::lock_guard<std::mutex> guard(s.mutex);
            s.queue.insert(s.queue.begin(), std::make_move_iterator(it), std::make_move_iterator(batch.end()));
            s.yieldedAll = !ran;
            return ran;
        }
        {
            const TurnWatch::Work work(it->kind, it->where);
            it->task();
            it->task = nullptr;  // release captures in order
        }
        ran = true;
    }
    // Due entries one by one, so that a callback that cancels a later one takes effect.
    Key key;
    Entry entry;
    bool deferred = false;
    for (;;) {
        if (!mayStart()) {
            deferred = s.hasDue(Clock::now(), limit);
            break;
        }
        if (!s.takeDue(Clock::now(), limit, key, entry)) break;
        ran = true;
        if (entry.timer) {
            const TurnWatch::Work work("timer", TimerSchedule::where(*entry.timer));
            TimerSchedule::fire(*entry.timer);
        } else {
            const TurnWatch::Work work("delayed task", entry.where);
            entry.task();
        }
        entry = Entry();
    }
    s.yieldedAll = deferred && !ran;
    return ran;
}

namespace {
struct DepthGuard {
    RunLoop::State& s;
    explicit DepthGuard(RunLoop::State& state) : s(state) {
        std::lock_guard<std::mutex> guard(s.mutex);
        ++s.runDepth;
    }
    ~DepthGuard() {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (--s.runDepth == 0) s.stopRequested = false;
    }
};
}  // namespace

bool RunLoop::runUntil(const std::function<bool()>& predicate, Nanos timeout) {
    if (!isCurrent()) {
        log("RunLoop: run called off the loop's thread; ignored");
        return false;
    }
    State& s = *m_state;
    const Nanos deadline = later(Clock::now(), timeout);
    DepthGuard depth(s);
    for (;;) {
        if (predicate && predicate()) return true;
        const bool systemClock = dynamic_cast<SystemClock*>(&Clock::current()) != nullptr;
        const bool ran = runReady(systemClock);
        if (predicate && predicate()) return true;
        if (auto hook = s.waitHook(); hook && systemClock) {
            // The hook marks its own wait for the turn watch: the work it serves is the loop's.
            Nanos timeout;
            if (!s.hookTimeout(deadline, timeout)) return false;
            hook->wait(timeout, ran);
            continue;
        }
        const TurnWatch::Wait wait;
        std::unique_lock<std::mutex> lock(s.mutex);
        for (;;) {
            if (s.stopRequested) {
                s.stopRequested = false;
                return false;
            }
            if (!s.queue.empty()) break;
            if (s.wakeRequested) {
                s.wakeRequested = false;
                break;
            }
            Clock& clock = Clock::current();
            const Nanos now = clock.monotonic();
            if (!s.timed.empty() && s.timed.begin()->first.first <= now) break;
            if (now >= deadline) return false;
            const Nanos until = s.timed.empty() ? deadline : std::min(deadline, s.timed.begin()->first.first);
            clock.waitUntil(s.cv, lock, until);
        }
    }
}

void RunLoop::runFor(Nanos duration) { runUntil(nullptr, duration); }

void RunLoop::stop() {
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        if (m_state->runDepth == 0) return;
        m_state->stopRequested = true;
    }
    m_state->notify();
}

void RunLoop::wakeUp() {
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->wakeRequested = true;
    }
    m_state->notify();
}

void RunLoop::advance(Nanos by) {
    if (!isCurrent()) {
        log("RunLoop: advance called off the loop's thread; ignored");
        return;
    }
    auto* manual = dynamic_cast<ManualClock*>(&Clock::current());
    if (manual == nullptr) {
        runFor(by);
        return;
    }
    const Nanos target = later(manual->monotonic(), by);
    for (;;) {
        runOnce();
        Nanos next;
        {
            std::lock_guard<std::mutex> guard(m_state->mutex);
            if (m_state->timed.empty()) break;
            next = m_state->timed.begin()->first.first;
        }
        if (next > target) break;
        manual->setMonotonic(next);  // never backwards
    }
    manual->setMonotonic(target);
    runOnce();
}

size_t RunLoop::scheduledCount() const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->timed.size();
}

// ---- Timer ----

Timer::Timer(Nanos interval, bool repeats, Callback callback, std::any userInfo)
    : m_interval(interval), m_repeats(repeats), m_userInfo(std::move(userInfo)), m_callback(std::move(callback)) {}

std::shared_ptr<Timer> Timer::scheduled(Nanos interval, bool repeats, Callback callback, std::any userInfo,
                                        const std::source_location& where) {
    return RunLoop::current().scheduleTimer(interval, repeats, std::move(callback), std::move(userInfo), where);
}

Nanos Timer::fireTime() const { return Nanos(m_fireTime.load(std::memory_order_acquire)); }

void Timer::runCallback() {
    // The callback is moved out while it runs, so that invalidate() from inside it (which
    // drops the callback and what it holds) cannot destroy it mid-call.
    Callback callback;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        callback = std::move(m_callback);
        m_callback = nullptr;
    }
    if (!callback) return;  // invalidated, or already running on another thread
    callback(*this);
    if (!m_repeats) invalidate();
    if (isValid()) {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_callback && isValid()) {
            m_callback = std::move(callback);
        }
    }
}

void Timer::fire() {
    if (!isValid()) return;
    auto keepAlive = weak_from_this().lock();
    runCallback();
}

void Timer::invalidate() {
    if (!m_valid.exchange(false, std::memory_order_acq_rel)) return;
    auto keepAlive = weak_from_this().lock();  // the schedule entry may hold the last reference
    Callback dropped;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        dropped = std::move(m_callback);
        m_callback = nullptr;
    }
    if (auto loop = std::static_pointer_cast<RunLoop::State>(m_loop.lock())) {
        Entry entry;
        {
            std::lock_guard<std::mutex> guard(loop->mutex);
            auto it = loop->timed.find(Key{fireTime(), m_key});
            if (it != loop->timed.end()) {
                entry = std::move(it->second);
                loop->timed.erase(it);
            }
        }
    }
}

}  // namespace platform
