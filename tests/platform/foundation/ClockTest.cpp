/*
 * Moves the platform clock by hand, so that waits and wall time are tested without real delays,
 * and checks the conversion of seconds at its limits. The manual clock is installed before the
 * first reading, so the deadline, the waiter and advance() share one time line.
 */
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace std::chrono_literals;

TEST(ManualClock, WakesAThreadWaitingForADeadline) {
    platform::ScopedManualClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    const platform::Nanos deadline = platform::Clock::now() + 50ms;
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // A return before the deadline, spurious or after the 20 ms step, only starts another
        // wait; the 30 ms step then reaches exactly 50 ms.
        while (platform::Clock::current().waitUntil(cv, lock, deadline) != std::cv_status::timeout) {
        }
        done = true;
    });
    clock->advance(20ms);
    EXPECT_FALSE(done.load());  // may race benignly: the waiter cannot finish before 50 ms
    clock->advance(30ms);
    waiter.join();
    EXPECT_TRUE(done.load());
}

TEST(ManualClock, WallFollowsMonotonic) {
    platform::ScopedManualClock clock;
    const auto w0 = platform::Clock::current().wall();
    clock->advance(1500ms);
    EXPECT_EQ(platform::Clock::current().wall() - w0, std::chrono::milliseconds(1500));
    // The manual clock starts at 1,000,000 ms, hence 1,001,500 after the advance.
    EXPECT_EQ(platform::Clock::nowMs(), 1000 * 1000 + 1500);
}

TEST(SecondsToNanos, ConvertsAndKeepsWithinRange) {
    using std::chrono::milliseconds;
    EXPECT_EQ(platform::secondsToNanos(0.25), milliseconds(250));
    EXPECT_EQ(platform::secondsToNanos(300), std::chrono::seconds(300));
    EXPECT_EQ(platform::secondsToNanos(0), platform::Nanos(0));
    EXPECT_EQ(platform::secondsToNanos(-1.5), platform::Nanos(0));
    EXPECT_EQ(platform::secondsToNanos(std::nan("")), platform::Nanos(0));
    // Spans beyond any wait are capped rather than overflowing into a negative or undefined count.
    EXPECT_EQ(platform::secondsToNanos(1e300), std::chrono::seconds(1'000'000'000));
    EXPECT_EQ(platform::secondsToNanos(std::numeric_limits<double>::infinity()), std::chrono::seconds(1'000'000'000));
}
