#pragma once
// Operations run by a queue with a maximum concurrency (1 = serial: one at a time, in the
// order added). A worker queue runs operations on its own threads, started when work
// arrives (never more than the maximum) and ending when the queue is idle;
// OperationQueue::mainQueue() runs them one at a time on the main RunLoop.
//
// Cancelling an operation that has not started means its main() never runs; a running
// operation sees isCancelled() and may stop early.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

struct OperationQueueAccess;

class Operation {
public:
    virtual ~Operation() = default;
    virtual void main() = 0;

    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    bool isExecuting() const;
    bool isFinished() const;
    // Blocks until the operation has run or was dropped as cancelled. Never call it from
    // the operation itself.
    void waitUntilFinished();

private:
    friend class OperationQueue;
    friend struct OperationQueueAccess;
    void markExecuting();
    void markFinished();

    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedCv;
    bool m_queued = false;
    bool m_executing = false;
    bool m_finished = false;
};

// An operation made of a callable.
class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block) : m_block(std::move(block)) {}
    void main() override {
        if (m_block) m_block();
    }

private:
    std::function<void()> m_block;
};

class OperationQueue {
public:
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;  // as many as cores

    OperationQueue();
    explicit OperationQueue(int maxConcurrentOperationCount);
    // Cancels what has not started and waits for running operations to end.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    static OperationQueue& mainQueue();

    void setMaxConcurrentOperationCount(int count);  // <= 0 means the default
    int maxConcurrentOperationCount() const;

    // Adding an operation that is already queued or finished is ignored (logged).
    void addOperation(std::shared_ptr<Operation> operation);
    std::shared_ptr<Operation> addOperation(std::function<void()> block);

    void cancelAllOperations();
    // Blocks until no operation is queued or running. On the main queue from the main
    // thread, runs the main loop meanwhile.
    void waitUntilAllOperationsAreFinished();
    // Operations queued or running.
    size_t operationCount() const;
    // Whether the calling thread is this queue's: one of its workers (while it runs or waits
    // for its operations), or the main thread for the main queue.
    bool isCurrent() const;

    void setName(std::string name);
    std::string name() const;

    // Joins the threads that the workers of every live queue have left behind once idle and
    // returns how many. A queue joins them itself on its next operation and when destroyed;
    // this is for the end of the program, where queues that live for its whole run would
    // otherwise keep finished threads unjoined. Not from a worker.
    static size_t joinFinishedWorkers();

    // Ends the workers of every live worker queue, for the end of the program: each queue
    // first finishes what it holds (operations added meanwhile too) and its threads are then
    // joined. A queue still busy when `bound` has passed is logged and left running. A queue
    // used afterwards starts workers again. Returns the threads joined. Not from a worker.
    static size_t endWorkers(std::chrono::nanoseconds bound);

    struct State;

private:
    struct MainTag {};
    explicit OperationQueue(MainTag);
    static void pump(const std::shared_ptr<State>& state);
    static void mainTurnRun(const std::shared_ptr<State>& state);
    static void workerRun(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m_state;
};

}  // namespace platform
