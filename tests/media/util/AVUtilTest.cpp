/*
 * Drives the tick count and the sleep with a manual clock, so wrapping and waiting are tested
 * without real delays, and checks what a failed assertion prints.
 */
#include "media/util/AVUtil.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(AVGetTickCount, FollowsTheClockAndWrapsAt32Bits) {
    platform::ScopedManualClock clock;
    // Five ms before 2^32 the count reads 0xFFFFFFFB, and ten ms later 5. Unsigned subtraction
    // still gives 10, which is why callers should compare differences.
    clock->setMonotonic(std::chrono::milliseconds((uint64_t{1} << 32) - 5));
    const uint32_t before = AVGetTickCount();
    EXPECT_EQ(before, 0xFFFFFFFBu);
    clock->advance(10ms);
    const uint32_t after = AVGetTickCount();
    EXPECT_EQ(after, 5u);
    EXPECT_EQ(static_cast<uint32_t>(after - before), 10u);
}

TEST(AVGetTickCount, DoesNotFollowTheWallClock) {
    platform::ScopedManualClock clock;
    const uint32_t before = AVGetTickCount();
    clock->setWall(platform::WallTime(std::chrono::seconds(1000)));  // wall time jumps back
    EXPECT_EQ(AVGetTickCount(), before);
    clock->advance(1ms);
    EXPECT_EQ(AVGetTickCount() - before, 1u);
}

TEST(AVSleep, WaitsForTheClockToMove) {
    platform::ScopedManualClock clock;
    AVSleep(0);  // returns at once without the clock moving
    std::atomic<bool> done{false};
    std::atomic<int64_t> started{-1}, ended{-1};
    std::thread sleeper([&] {
        started = platform::Clock::nowMs();
        AVSleep(100);
        ended = platform::Clock::nowMs();
        done = true;
    });
    // The clock moves in repeated steps because the sleeper may start late: a single 100 ms
    // advance could pass before AVSleep begins. The limit uses real time, as the manual clock
    // moves only here.
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < giveUp) {
        clock->advance(20ms);
        std::this_thread::yield();
    }
    sleeper.join();
    ASSERT_TRUE(done.load());
    EXPECT_GE(ended - started, 100);
}

TEST(AVAssertDeathTest, StopsWithConditionFunctionAndFile) {
    EXPECT_DEATH(AV_ASSERT(1 + 1 == 3), "1 \\+ 1 == 3.*TestBody.*AVUtilTest.cpp");
}
