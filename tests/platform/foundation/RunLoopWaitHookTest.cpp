// The main run loop's wait hook: it replaces the loop's sleep (also in nested runs), learns
// whether the loop ran work, is woken by work posted from another thread, and is left alone
// once removed. And a turn well into its frame waits (the hook serves the window) before it
// starts more ready work.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopWaitHook.h"
#include "platform/foundation/TurnWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Nanos;
using platform::RunLoop;
using platform::RunLoopWaitHook;

namespace {

// Sleeps like the loop would, until woken or the time is up, and counts what it saw.
class CountingHook final : public RunLoopWaitHook {
public:
    void wait(Nanos timeout, bool loopRanWork) override {
        const platform::TurnWatch::Wait waiting;  // as the window's hook marks its wait
        ++waits;
        if (loopRanWork) ++afterWork;
        if (onWait) onWait();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, timeout, [&] { return m_woken; });
        m_woken = false;
    }
    void wake() override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_woken = true;
        }
        m_cv.notify_all();
    }
    std::atomic<int> waits{0};
    std::atomic<int> afterWork{0};
    std::function<void()> onWait;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};

struct Installed {
    explicit Installed(std::shared_ptr<RunLoopWaitHook> hook) { RunLoopWaitHook::install(std::move(hook)); }
    ~Installed() { RunLoopWaitHook::install(nullptr); }
};

TEST(RunLoopWaitHook, ServesTheWaitsOfOuterAndNestedRunsAndIsWokenByPostedWork) {
    auto hook = std::make_shared<CountingHook>();
    Installed installed(hook);
    RunLoop& loop = RunLoop::main();
    bool posted = false;
    std::thread poster([&] { loop.perform([&] { posted = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return posted; }, 60s));
    poster.join();

    // A run nested in a queued call waits through the hook too.
    bool inner = false;
    bool outer = false;
    loop.perform([&] {
        const int before = hook->waits;
        // The work is posted once the nested run waits, so that it is what wakes that wait.
        std::thread late([&] {
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while (hook->waits == before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            loop.perform([&] { inner = true; });
        });
        EXPECT_TRUE(loop.runUntil([&] { return inner; }, 60s));
        late.join();
        EXPECT_GT(hook->waits, before);
        outer = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return outer; }, 60s));

    // A wait that follows work the loop ran says so (the window then looks for damage).
    const int afterWork = hook->afterWork;
    loop.perform([] {});
    loop.runFor(20ms);
    EXPECT_EQ(hook->afterWork, afterWork + 1);
}

TEST(RunLoopWaitHook, WhatTheHookServesCanEndTheRunAndARemovedHookIsNotCalled) {
    auto hook = std::make_shared<CountingHook>();
    bool served = false;
    hook->onWait = [&] { served = true; };  // the window's events are handled inside the wait
    {
        Installed installed(hook);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return served; }, 60s));
    }
    const int waits = hook->waits;
    RunLoop::main().runFor(20ms);
    EXPECT_EQ(hook->waits, waits);
}

// Work queued, delayed and timed that a long first piece leaves for the next turn: it runs after a wait, in
// its order, and work queued meanwhile comes after it. runOnce still runs everything ready.
TEST(RunLoopWaitHook, ATurnWellIntoItsFrameWaitsBeforeItStartsMoreWorkAndKeepsItsOrder) {
    using platform::TurnWatch;
    auto hook = std::make_shared<CountingHook>();
    std::vector<std::string> seen;
    hook->onWait = [&] { seen.push_back("wait"); };
    Installed installed(hook);
    RunLoop& loop = RunLoop::main();
    const auto busyPastTheYield = [] {
        while (TurnWatch::turnElapsed() < RunLoop::kYieldAfter + 1ms) {
        }
    };
    loop.runOnce();
    // The test's own time before the run counts as the turn's: its first piece still runs, after one wait.
    busyPastTheYield();
    loop.perform([&] {
        seen.push_back("long");
        loop.perform([&] { seen.push_back("queued meanwhile"); });
        busyPastTheYield();
    });
    loop.perform([&] { seen.push_back("next"); });
    loop.performAfter(0ms, [&] { seen.push_back("delayed"); });
    ASSERT_TRUE(loop.runUntil([&] { return seen.size() >= 4 && seen.back() != "wait"; }, 60s));
    loop.runFor(5ms);
    std::vector<std::string> work;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == "wait") continue;
        work.push_back(seen[i]);
        if (seen[i] == "long") {
            EXPECT_TRUE(i > 0 && seen[i - 1] == "wait") << ::testing::PrintToString(seen);
            EXPECT_TRUE(i + 1 < seen.size() && seen[i + 1] == "wait") << ::testing::PrintToString(seen);
        }
    }
    EXPECT_EQ(work, (std::vector<std::string>{"long", "next", "queued meanwhile", "delayed"}))
        << ::testing::PrintToString(seen);

    seen.clear();
    loop.perform([&] {
        seen.push_back("long");
        busyPastTheYield();
    });
    loop.perform([&] { seen.push_back("next"); });
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(seen, (std::vector<std::string>{"long", "next"}));
}

}  // namespace
