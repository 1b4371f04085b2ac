// The main run loop's wait hook: it replaces the loop's sleep (also in nested runs), learns
// whether the loop ran work, is woken by work posted from another thread, and is left alone
// once removed.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopWaitHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using platform::Nanos;
using platform::RunLoop;
using platform::RunLoopWaitHook;

namespace {

// Sleeps like the loop would, until woken or the time is up, and counts what it saw.
class CountingHook final : public RunLoopWaitHook {
public:
    void wait(Nanos timeout, bool loopRanWork) override {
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

}  // namespace
