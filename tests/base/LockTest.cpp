#include "base/CAutoLock.h"
#include "base/CMutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(LockTest, AutoLockUnlocksWhenLeftByAnException) {
    CMutex mutex;
    try {
        CAutoLock lock(&mutex);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    // Taken again from another thread: would block for ever had it stayed locked.
    std::thread other([&] { CAutoLock lock(&mutex); });
    other.join();
}

TEST(LockTest, GuardedBlocksRunOneAfterTheOther) {
    CMutex mutex;
    long counter = 0;  // unsynchronised except by the mutex: a race would show under TSan
    int inside = 0;
    bool overlapped = false;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            CAutoLock lock(&mutex);
            if (++inside != 1) overlapped = true;
            ++counter;
            --inside;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_FALSE(overlapped);
}

}  // namespace
