/*
 * Runs operations either on worker threads or, for the main queue, one by one on the main run
 * loop. Adding an operation appends it to the pending list and calls pump(), which starts workers
 * up to the limit or schedules a main loop turn; an operation moves from pending to running and
 * out again under the state's mutex, while its code runs unlocked. Workers leave when they find
 * nothing to take and are joined later, by a pump, the destructor or the static join functions.
 * Threads and loop turns share ownership of the state, so it can outlive its queue.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

// ---- Operation ----

bool Operation::isExecuting() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_executing;
}

bool Operation::isFinished() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_finished;
}

// Returns at once when the operation has already ended. An operation cancelled while pending
// counts too, since cancelAllOperations() marks it finished without running it.
void Operation::waitUntilFinished() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finishedCv.wait(lock, [this] { return m_finished; });
}

void Operation::markExecuting() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_executing = true;
}

void Operation::markFinished() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_executing = false;
        m_finished = true;
    }
    m_finishedCv.notify_all();
}

// ---- OperationQueue ----

struct OperationQueue::State {
    std::mutex mutex;
    std::condition_variable idle;  // an operation ended or a worker left
    std::deque<std::shared_ptr<Operation>> pending;
    std::vector<std::shared_ptr<Operation>> running;
    int maxCount = kDefaultMaxConcurrentOperationCount;
    // Counted from before the thread starts until it leaves its loop, so it may exceed
    // running.size().
    unsigned workers = 0;  // worker threads alive
    bool isMain = false;
    // A turn is scheduled but has not yet taken its operation; keeps pump() from scheduling a
    // second.
    bool mainTurnQueued = false;
    std::string name;
    // The worker threads not yet joined, and those of them that have left their loop: they
    // are joined by the next pump and by the queue's destructor, so that none outlives it.
    std::vector<std::thread> threads;
    std::vector<std::thread::id> left;

    // Threads left when the last owner is one of them (the queue was destroyed by its own
    // operation) cannot be joined.
    ~State() {
        // Destroying a joinable std::thread ends the program, hence the detach.
        for (auto& thread : threads)
            if (thread.joinable()) thread.detach();
    }

    // With `mutex` held: the threads that have left their loop, taken out to be joined.
    std::vector<std::thread> takeLeft() {
        std::vector<std::thread> out;
        const auto self = std::this_thread::get_id();
        for (auto it = threads.begin(); it != threads.end();) {
            const auto id = it->get_id();
            const auto done = std::find(left.begin(), left.end(), id);
            if (id != self && done != left.end()) {
                // The id goes with the thread: once joined, the system may give the same id to a
                // new thread, which would then look as if it had left.
                left.erase(done);
                out.push_back(std::move(*it));
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }

    size_t limit() const {
        if (isMain) return 1;
        if (maxCount > 0) return static_cast<size_t>(maxCount);
        return std::max(2u, std::thread::hardware_concurrency());
    }
};

namespace {
// The state of the queue whose worker this thread is, null on other threads; how a queue
// recognises calls from inside its own operations.
thread_local const OperationQueue::State* t_workerOf = nullptr;

// Every worker queue's state, for joinFinishedWorkers and endWorkers.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<OperationQueue::State>> states;
};
Registry& registry() {
    static auto* r = new Registry;  // queues outlive the program's statics
    return *r;
}
void enrol(const std::shared_ptr<OperationQueue::State>& state) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    std::erase_if(r.states, [](const auto& weak) { return weak.expired(); });
    r.states.push_back(state);
}
// Strong references taken under the registry's lock, so that callers can wait for or join threads
// without holding it.
std::vector<std::shared_ptr<OperationQueue::State>> liveStates() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    std::vector<std::shared_ptr<OperationQueue::State>> states;
    for (const auto& weak : r.states)
        if (auto state = weak.lock()) states.push_back(std::move(state));
    return states;
}
// Joins the threads of the queue's workers that have left their loop; returns how many.
size_t joinLeft(OperationQueue::State& s) {
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        finished = s.takeLeft();
    }
    for (auto& thread : finished) thread.join();
    return finished.size();
}
// Waits for the queue's workers to leave (until `deadline`, when one is given) and joins their
// threads. False when workers are still running at the deadline.
bool joinAllWorkers(OperationQueue::State& s, std::optional<std::chrono::steady_clock::time_point> deadline,
                    size_t& joined) {
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        const auto gone = [&s] { return s.workers == 0; };
        if (!deadline) {
            s.idle.wait(lock, gone);
        } else if (!s.idle.wait_until(lock, *deadline, gone)) {
            return false;
        }
        threads.swap(s.threads);
        s.left.clear();
    }
    for (auto& thread : threads) thread.join();
    joined += threads.size();
    return true;
}
}  // namespace

// Runs an operation unless it was cancelled before it started; either way it ends finished.
struct OperationQueueAccess {
    static void run(Operation& op) {
        if (!op.isCancelled()) {
            op.markExecuting();
            op.main();
        }
        // Also for a cancelled operation: waitUntilFinished() would otherwise never return.
        op.markFinished();
    }
    static void finished(Operation& op) { op.markFinished(); }
};

OperationQueue::OperationQueue() : m_state(std::make_shared<State>()) { enrol(m_state); }

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : OperationQueue() {
    setMaxConcurrentOperationCount(maxConcurrentOperationCount);
}

OperationQueue::OperationQueue(MainTag) : OperationQueue() { m_state->isMain = true; }

OperationQueue::~OperationQueue() {
    cancelAllOperations();
    // Waiting here would mean a thread waiting for itself. The worker's own reference keeps the
    // state alive until it leaves.
    if (t_workerOf == m_state.get()) {
        log("OperationQueue: destroyed by one of its own operations; not waiting");
        return;
    }
    if (m_state->isMain) return;  // lives for the whole program
    size_t joined = 0;
    joinAllWorkers(*m_state, std::nullopt, joined);
}

OperationQueue& OperationQueue::mainQueue() {
    static auto* queue = new OperationQueue(MainTag{});  // never destroyed, like the main loop
    return *queue;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->maxCount = count > 0 ? count : kDefaultMaxConcurrentOperationCount;
    }
    // A higher limit may let pending operations start now; after a lower one, surplus workers
    // leave once their current operation ends.
    pump(m_state);
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->isMain ? 1 : m_state->maxCount;
}

size_t OperationQueue::joinFinishedWorkers() {
    size_t joined = 0;
    for (const auto& state : liveStates()) joined += joinLeft(*state);
    return joined;
}

size_t OperationQueue::endWorkers(std::chrono::nanoseconds bound) {
    // One deadline for all queues together: with a bound of 5 seconds, a queue that takes 3 leaves
    // 2 for the rest.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    size_t joined = 0;
    for (const auto& state : liveStates()) {
        // The main queue has no workers, and a worker waiting for its own queue would wait for
        // itself.
        if (state->isMain || state.get() == t_workerOf) continue;
        if (joinAllWorkers(*state, deadline, joined)) continue;
        {
            std::lock_guard<std::mutex> guard(state->mutex);
            logf("OperationQueue '{}': {} operations still running at the end; its workers are left", state->name,
                 state->running.size());
        }
        joined += joinLeft(*state);
    }
    return joined;
}

bool OperationQueue::isCurrent() const {
    if (m_state->isMain) return RunLoop::isMainThread();
    return t_workerOf == m_state.get();
}

void OperationQueue::setName(std::string name) {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->name = std::move(name);
}

std::string OperationQueue::name() const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->name;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation) return;
    {
        // Check and mark under the operation's own lock, so that two threads adding it, even to
        // different queues, cannot both succeed.
        std::lock_guard<std::mutex> guard(operation->m_mutex);
        if (operation->m_queued || operation->m_finished) {
            log("OperationQueue: operation added twice; ignored");
            return;
        }
        operation->m_queued = true;
    }
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->pending.push_back(std::move(operation));
    }
    pump(m_state);
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block) {
    auto op = std::make_shared<BlockOperation>(std::move(block));
    addOperation(op);
    return op;
}

void OperationQueue::cancelAllOperations() {
    std::deque<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        // Emptied under the lock, so no worker can take one of these any more; marking them
        // finished, which wakes their waiters, happens after the lock is released.
        dropped.swap(m_state->pending);
        for (const auto& op : m_state->running) op->cancel();
    }
    for (const auto& op : dropped) {
        op->cancel();
        OperationQueueAccess::finished(*op);
    }
    // An emptied pending list may be what waitUntilAllOperationsAreFinished() waits for.
    m_state->idle.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    State& s = *m_state;
    auto done = [&s] { return s.pending.empty() && s.running.empty(); };
    if (s.isMain && RunLoop::isMainThread()) {
        // The main queue's operations need this thread's loop, so it keeps running the loop rather
        // than blocking, which would stop the very work it waits for.
        RunLoop::main().runUntil(
            [&] {
                std::lock_guard<std::mutex> guard(s.mutex);
                return done();
            },
            std::chrono::hours(24 * 365));
        return;
    }
    if (t_workerOf == &s) {
        log("OperationQueue: waiting for all operations from one of them would never end; ignored");
        return;
    }
    std::unique_lock<std::mutex> lock(s.mutex);
    s.idle.wait(lock, done);
}

size_t OperationQueue::operationCount() const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->pending.size() + m_state->running.size();
}

// Starts what the concurrency allows: worker threads for a worker queue, one turn of the
// main loop at a time for the main queue.
void OperationQueue::pump(const std::shared_ptr<State>& state) {
    State& s = *state;
    unsigned toStart = 0;
    bool mainTurn = false;
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        finished = s.takeLeft();
        if (s.isMain) {
            // While one operation runs no turn is scheduled; mainTurnRun() pumps again when it
            // ends.
            if (!s.mainTurnQueued && s.running.empty() && !s.pending.empty()) {
                s.mainTurnQueued = true;
                mainTurn = true;
            }
        } else {
            // Workers not yet running an operation will pick up pending ones.
            const size_t limit = s.limit();
            const size_t spare = s.workers - s.running.size();
            // With limit 4, one worker, busy, and 5 pending, wanted is min(4, 6) = 4, spare is 0,
            // and three workers start.
            size_t wanted = std::min(limit, s.running.size() + s.pending.size());
            while (s.workers < wanted && spare + toStart < s.pending.size()) {
                // Counted here, under the lock, before the thread exists, so that another pump
                // does not start a worker for the same operation.
                ++s.workers;
                ++toStart;
            }
        }
    }
    if (mainTurn) {
        RunLoop::main().perform([state] { mainTurnRun(state); });
    }
    for (auto& thread : finished) thread.join();
    for (unsigned i = 0; i < toStart; ++i) {
        // The lambda's copy of the pointer keeps the state alive for as long as the worker needs
        // it.
        std::thread thread([state] { workerRun(state); });
        std::lock_guard<std::mutex> guard(s.mutex);
        s.threads.push_back(std::move(thread));
    }
}

void OperationQueue::mainTurnRun(const std::shared_ptr<State>& state) {
    State& s = *state;
    std::shared_ptr<Operation> op;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.mainTurnQueued = false;
        // cancelAllOperations() may have emptied the list since the turn was scheduled.
        if (s.pending.empty()) return;
        op = std::move(s.pending.front());
        s.pending.pop_front();
        s.running.push_back(op);
    }
    OperationQueueAccess::run(*op);
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.running.erase(std::find(s.running.begin(), s.running.end(), op));
    }
    s.idle.notify_all();
    // One operation per turn: the next gets a turn of its own rather than running in this one.
    pump(state);
}

void OperationQueue::workerRun(const std::shared_ptr<State>& state) {
    State& s = *state;
    t_workerOf = &s;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.pending.empty() && s.running.size() < s.limit()) {
        std::shared_ptr<Operation> op = std::move(s.pending.front());
        s.pending.pop_front();
        s.running.push_back(op);
        lock.unlock();
        OperationQueueAccess::run(*op);
        lock.lock();
        s.running.erase(std::find(s.running.begin(), s.running.end(), op));
        lock.unlock();
        op.reset();  // its destructor may take locks of its own
        s.idle.notify_all();
        lock.lock();
    }
    // In the same locked stretch as the check that ended the loop: an operation added later finds
    // one worker fewer, and pump() can start another for it.
    --s.workers;
    s.left.push_back(std::this_thread::get_id());
    lock.unlock();
    s.idle.notify_all();
    t_workerOf = nullptr;
}

}  // namespace platform
