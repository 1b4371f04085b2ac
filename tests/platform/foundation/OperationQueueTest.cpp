#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::BlockOperation;
using platform::Operation;
using platform::OperationQueue;
using platform::RunLoop;

namespace {

// A gate an operation waits at until the test opens it.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

}  // namespace

TEST(OperationQueue, SerialQueueKeepsOrderUnderLoadFromFourThreads) {
    OperationQueue queue(1);
    constexpr int kPerThread = 500;
    std::mutex addMutex;  // fixes the order in which operations are added
    int nextTicket = 0;
    std::vector<int> ran;  // touched only by operations, one at a time
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                std::lock_guard<std::mutex> guard(addMutex);
                const int ticket = nextTicket++;
                queue.addOperation([&, ticket] {
                    if (inFlight.fetch_add(1) != 0) overlapped = true;
                    ran.push_back(ticket);
                    inFlight.fetch_sub(1);
                });
            }
        });
    }
    for (auto& p : producers) p.join();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue.operationCount(), 0u);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(ran.size(), 4u * kPerThread);
    for (size_t i = 0; i < ran.size(); ++i) ASSERT_EQ(ran[i], static_cast<int>(i));
}

TEST(OperationQueue, CancelDropsOperationsNotYetStarted) {
    OperationQueue queue(1);
    Gate started, release;
    std::atomic<bool> firstSawCancel{false};
    struct Blocking : Operation {
        Gate& started;
        Gate& release;
        std::atomic<bool>& sawCancel;
        Blocking(Gate& s, Gate& r, std::atomic<bool>& c) : started(s), release(r), sawCancel(c) {}
        void main() override {
            started.open();
            release.wait();
            sawCancel = isCancelled();
        }
    };
    auto blocking = std::make_shared<Blocking>(started, release, firstSawCancel);
    queue.addOperation(blocking);
    started.wait();
    std::atomic<int> laterRuns{0};
    std::vector<std::shared_ptr<Operation>> later;
    for (int i = 0; i < 4; ++i) later.push_back(queue.addOperation([&] { ++laterRuns; }));
    EXPECT_EQ(queue.operationCount(), 5u);
    later[0]->cancel();  // one by itself
    queue.cancelAllOperations();
    EXPECT_EQ(queue.operationCount(), 1u);  // only the running one
    release.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(laterRuns, 0);
    EXPECT_TRUE(firstSawCancel);
    for (auto& op : later) {
        EXPECT_TRUE(op->isFinished());
        EXPECT_TRUE(op->isCancelled());
    }
    EXPECT_TRUE(blocking->isFinished());

    // The queue keeps working after a cancel.
    bool ranAfter = false;
    queue.addOperation([&] { ranAfter = true; })->waitUntilFinished();
    EXPECT_TRUE(ranAfter);
}

TEST(OperationQueue, RunsUpToItsMaximumConcurrency) {
    OperationQueue queue(2);
    std::atomic<int> inFlight{0}, peak{0};
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0;
    for (int i = 0; i < 6; ++i) {
        queue.addOperation([&] {
            const int now = ++inFlight;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            {
                // Pairs meet here: proves two run at once (bounded, in case they do not).
                std::unique_lock<std::mutex> lock(mutex);
                const int pairEnd = (arrived / 2 + 1) * 2;
                ++arrived;
                cv.notify_all();
                testsupport::waitFor(cv, lock, [&] { return arrived >= pairEnd; });
            }
            --inFlight;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(peak, 2);
    EXPECT_EQ(arrived, 6);
}

TEST(OperationQueue, MainQueueRunsOnTheMainLoop) {
    OperationQueue& main = OperationQueue::mainQueue();
    EXPECT_EQ(main.maxConcurrentOperationCount(), 1);
    std::vector<int> order;
    bool onMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            main.addOperation([&, i] {
                onMain = onMain && RunLoop::isMainThread();
                order.push_back(i);
            });
        }
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    main.waitUntilAllOperationsAreFinished();  // runs the main loop meanwhile
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);
}

// A queue is current on its own workers only; the main queue on the main thread.
TEST(OperationQueue, IsCurrentOnlyOnItsOwnThreads) {
    OperationQueue queue(1);
    OperationQueue other(2);
    OperationQueue& main = OperationQueue::mainQueue();
    EXPECT_TRUE(main.isCurrent());
    EXPECT_FALSE(queue.isCurrent());
    struct Seen {
        bool queue = false, other = false, main = false;
    };
    const auto look = [&] { return Seen{queue.isCurrent(), other.isCurrent(), main.isCurrent()}; };
    Seen onQueue, onOther, onMainQueue, onThread;
    queue.addOperation([&] { onQueue = look(); });
    other.addOperation([&] { onOther = look(); });
    main.addOperation([&] { onMainQueue = look(); });
    std::thread([&] { onThread = look(); }).join();
    queue.waitUntilAllOperationsAreFinished();
    other.waitUntilAllOperationsAreFinished();
    main.waitUntilAllOperationsAreFinished();
    const struct {
        const char* where;
        Seen seen;
        Seen expected;
    } cases[] = {
        {"an operation of the serial queue", onQueue, {true, false, false}},
        {"an operation of the other queue", onOther, {false, true, false}},
        {"an operation of the main queue", onMainQueue, {false, false, true}},
        {"a thread of no queue", onThread, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(c.seen.queue, c.expected.queue);
        EXPECT_EQ(c.seen.other, c.expected.other);
        EXPECT_EQ(c.seen.main, c.expected.main);
    }
}

// The worker check (the function behind CORVINA_ASSERT_ON_QUEUE) holds on the queue's worker
// and stops the program, naming the call and the queue, anywhere else.
TEST(OperationQueueDeathTest, TheQueueCheckStopsACallOffItsQueue) {
    OperationQueue queue(1);
    queue.setName("EventQueue");
    bool held = false;
    queue.addOperation([&] {
        platform::assertOnQueue(queue, "Handler::onEvent");
        held = true;
    });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(held);
    // A fresh process for the dying call: a sanitizer may refuse threads in a forked child.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(platform::assertOnQueue(queue, "Handler::onEvent"),
                 "Handler::onEvent called off its queue 'EventQueue'");
    EXPECT_DEATH(std::thread([&] { platform::assertOnQueue(queue, "Handler::onEvent"); }).join(),
                 "Handler::onEvent called off its queue 'EventQueue'");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(OperationQueue, AddingAnOperationTwiceIsIgnored) {
    OperationQueue queue(1);
    int runs = 0;
    auto op = std::make_shared<BlockOperation>([&] { ++runs; });
    queue.addOperation(op);
    queue.addOperation(op);
    queue.waitUntilAllOperationsAreFinished();
    queue.addOperation(op);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs, 1);
}

// Every worker has ended, not merely left its loop, once the queue is gone: a program that
// checks at exit for threads still running finds none of the queue's.
TEST(OperationQueue, NoWorkerThreadOutlivesTheQueue) {
    const auto threads = [] {
        size_t count = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
            // A joined thread may stay listed for a moment while the kernel ends it (PF_EXITING).
            std::ifstream in(it->path() / "stat");
            std::string line;
            std::getline(in, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream fields(line.substr(close + 1));
            std::string field;
            unsigned long flags = 0;
            for (int i = 0; i < 7 && fields >> field; ++i)
                if (i == 6) flags = std::stoul(field);
            if ((flags & 0x4) == 0) ++count;
        }
        return count;
    };
    // A runtime that starts a helper thread of its own with the process's first thread
    // (ThreadSanitizer does) has it counted in `before` too.
    std::thread([] {}).join();
    const size_t before = threads();
    for (int round = 0; round < 20; ++round) {
        OperationQueue queue(4);
        std::atomic<int> ran{0};
        for (int i = 0; i < 8; ++i) queue.addOperation([&] { ++ran; });
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(ran, 8);
    }
    EXPECT_EQ(threads(), before);
}

// A queue that lives on (as the program's long-lived queues do) keeps the thread of its idle
// worker unjoined until its next operation; the program's end joins them all at once.
TEST(OperationQueue, JoinFinishedWorkersJoinsTheThreadsOfQueuesStillAlive) {
    OperationQueue::joinFinishedWorkers();  // what earlier work left
    OperationQueue queue(1);
    std::atomic<int> ran{0};
    queue.addOperation([&] { ++ran; });  // one operation: one worker, which leaves right after it
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 1);
    // The worker leaves its loop just after the operation; its thread is joined once.
    size_t joined = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (joined == 0 && std::chrono::steady_clock::now() < deadline) {
        joined += OperationQueue::joinFinishedWorkers();
        std::this_thread::yield();
    }
    EXPECT_EQ(joined, 1u);
    EXPECT_EQ(OperationQueue::joinFinishedWorkers(), 0u);
    // The queue still works afterwards.
    queue.addOperation([&] { ++ran; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 2);
}

// The program's end: a queue that lives on finishes the operation it is running and the ones
// it still holds, its thread is joined, and it works again afterwards. A queue still busy
// when the bound has passed is left running instead of holding the end up.
TEST(OperationQueue, EndWorkersFinishesWhatQueuesHoldAndJoinsTheirThreads) {
    OperationQueue::endWorkers(testsupport::kWaitBound);  // what earlier work left
    OperationQueue queue(1);
    Gate gate;
    std::atomic<int> ran{0};
    queue.addOperation([&] {
        gate.wait();
        ++ran;
    });
    for (int i = 0; i < 5; ++i) queue.addOperation([&] { ++ran; });
    // The first operation waits at its gate: the bound passes and nothing is joined.
    EXPECT_EQ(OperationQueue::endWorkers(50ms), 0u);
    EXPECT_EQ(queue.operationCount(), 6u);
    std::thread opener([&] { gate.open(); });
    EXPECT_EQ(OperationQueue::endWorkers(testsupport::kWaitBound), 1u);
    opener.join();
    EXPECT_EQ(ran, 6);
    EXPECT_EQ(queue.operationCount(), 0u);
    EXPECT_EQ(OperationQueue::joinFinishedWorkers(), 0u);
    queue.addOperation([&] { ++ran; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 7);
}
