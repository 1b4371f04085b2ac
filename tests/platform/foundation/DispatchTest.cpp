/*
 * Checks where and in what order queued work runs. The tests run on the main thread, and work
 * queued for it waits until that thread runs its loop, so they pump the loop with
 * testsupport::runUntil() or advance() instead of blocking. Global queues use a limited set of
 * worker threads, which post back to the main queue or wake the loop when a test must see their
 * result there.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;
namespace dispatch = platform::dispatch;

TEST(Dispatch, SyncToMainFromMainRunsInline) {
    bool ran = false;
    dispatch::sync(dispatch::mainQueue(), [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Dispatch, SyncToMainFromAWorkerRunsOnTheMainThread) {
    std::atomic<bool> done{false};
    bool onMain = false;
    std::thread worker([&] {
        dispatch::sync(dispatch::mainQueue(), [&] { onMain = RunLoop::isMainThread(); });
        done = true;  // only after the main loop answered
        RunLoop::main().wakeUp();
    });
    EXPECT_TRUE(testsupport::runUntil([&] { return done.load(); }));
    // Join only after the loop has run: the worker is blocked in sync() until this thread serves
    // it, so joining first would deadlock.
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, MainAsyncKeepsOrderAndRunsOnTheLoop) {
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) dispatch::async(dispatch::mainQueue(), [&seen, i] { seen.push_back(i); });
    EXPECT_TRUE(seen.empty());  // not before the loop runs
    EXPECT_TRUE(testsupport::runUntil([&] { return seen.size() == 5; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Dispatch, GlobalQueuesRunOnABoundedPoolAndAnswerOnMain) {
    constexpr int kTasks = 200;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int answered = 0;
    for (int i = 0; i < kTasks; ++i) {
        // i % 4 walks through the priorities 0 to 3, giving 50 tasks to each.
        const auto priority = static_cast<dispatch::Priority>(i % 4);
        dispatch::async(dispatch::globalQueue(priority), [&] {
            {
                std::lock_guard<std::mutex> guard(mutex);
                threads.insert(std::this_thread::get_id());
            }
            EXPECT_FALSE(RunLoop::isMainThread());
            // A plain int is enough for answered, since the increments and the check both happen
            // on the main thread.
            dispatch::async(dispatch::mainQueue(), [&] { ++answered; });
        });
    }
    EXPECT_TRUE(testsupport::runUntil([&] { return answered == kTasks; }));
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_LE(threads.size(), dispatch::globalPoolSize());
}

TEST(Dispatch, AfterFollowsTheManualClockOnMainAndGlobalQueues) {
    platform::ScopedManualClock clock;
    std::vector<std::string> order;
    std::atomic<bool> globalRan{false};
    dispatch::after(2s, dispatch::mainQueue(), [&] { order.push_back("main2"); });
    dispatch::after(1s, dispatch::mainQueue(), [&] { order.push_back("main1"); });
    dispatch::after(1500ms, dispatch::globalQueue(), [&] {
        globalRan = true;
        RunLoop::main().wakeUp();
    });
    RunLoop::main().advance(1200ms);
    EXPECT_EQ(order, (std::vector<std::string>{"main1"}));
    EXPECT_FALSE(globalRan);
    // The clock has now moved 2.2 s, past both 1.5 s and 2 s. The main task has run when advance()
    // returns, while the worker's task needs the wait below.
    RunLoop::main().advance(1s);
    EXPECT_EQ(order, (std::vector<std::string>{"main1", "main2"}));
    EXPECT_TRUE(testsupport::runUntil([&] { return globalRan.load(); }));
}

TEST(Dispatch, StoppingTheWorkersFinishesReadyWorkAndLaterWorkStartsNewOnes) {
    std::atomic<int> ran{0};
    for (int i = 0; i < 6; ++i) dispatch::async(dispatch::globalQueue(), [&] { ++ran; });
    dispatch::stopGlobalWorkers();
    EXPECT_EQ(ran.load(), 6);
    std::mutex mutex;
    std::condition_variable cv;
    bool again = false;
    dispatch::async(dispatch::globalQueue(dispatch::Priority::High), [&] {
        std::lock_guard lock(mutex);
        again = true;
        cv.notify_all();
    });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(testsupport::waitFor(cv, lock, [&] { return again; }));
    lock.unlock();
    // Waits until the worker has finished with mutex and cv, before these locals are destroyed.
    dispatch::stopGlobalWorkers();
}

// A worker that still posts to the queues while the process ends (a login attempt reporting
// back at exit) must never reach a destroyed queue: the child exits cleanly, and under
// ThreadSanitizer without a report (which would change its exit status).
TEST(DispatchDeathTest, WorkersStillPostingWhileTheProcessExitsReachLiveQueues) {
    // This style starts the test program anew for the child, since a plain fork copies only the
    // calling thread and not the workers that earlier tests may have started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto posting = std::make_shared<std::promise<void>>();
            dispatch::async(dispatch::globalQueue(), [posting] {
                for (bool first = true;; first = false) {
                    dispatch::async(dispatch::mainQueue(), [] {});
                    dispatch::after(1h, dispatch::globalQueue(dispatch::Priority::Low), [] {});
                    // Signals after one full round, so exit() begins while this endless loop is
                    // still posting to both queues.
                    if (first) posting->set_value();
                    std::this_thread::yield();
                }
            });
            posting->get_future().wait();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
