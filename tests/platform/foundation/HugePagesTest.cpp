#include "platform/foundation/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

using platform::kHugePage;

// Whether `condition` holds within a bound (the stock is filled by workers, not by a run loop).
bool within(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool stockFull() {
    return platform::readyHugePagesInStock(kHugePage) == 2 && platform::readyHugePagesInStock(2 * kHugePage) == 2;
}

// The pages of `bytes` at `place` that are in memory.
size_t residentPages(void* place, size_t bytes) {
    const auto pageSize = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in(bytes / pageSize);
    if (::mincore(place, bytes, in.data()) != 0) return 0;
    size_t count = 0;
    for (unsigned char page : in) count += page & 1;
    return count;
}

TEST(ReadyHugePagesTest, ABlockTakenIsPresentTheRightSizeAndReplaced) {
    platform::stockReadyHugePages();
    platform::stockReadyHugePages();  // started once
    ASSERT_TRUE(within(stockFull));

    const size_t picture = 640 * 4 * 796;  // rounds to one huge page
    void* block = platform::takeReadyHugePages(picture);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u);
    const auto pageSize = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(residentPages(block, kHugePage), kHugePage / pageSize);
    std::memset(block, 0x5a, kHugePage);  // all of it is the caller's
    std::free(block);

    // The stock makes the next one, and never holds more than its two of a size.
    EXPECT_TRUE(within(stockFull));
    for (int i = 0; i < 3; ++i) std::free(platform::takeReadyHugePages(picture));
    EXPECT_TRUE(within(stockFull));

    // A size the stock does not keep is the caller's to make.
    EXPECT_EQ(platform::takeReadyHugePages(5 * kHugePage), nullptr);
}

TEST(ReadyHugePagesTest, BlocksTakenFromSeveralThreadsAreEachHandedOutOnce) {
    platform::stockReadyHugePages();
    ASSERT_TRUE(within(stockFull));
    std::vector<std::vector<void*>> taken(4);
    std::vector<std::thread> threads;
    for (auto& mine : taken)
        threads.emplace_back([&mine] {
            for (int i = 0; i < 50; ++i)
                if (void* block = platform::takeReadyHugePages(2 * kHugePage)) mine.push_back(block);
        });
    for (auto& thread : threads) thread.join();
    std::set<void*> distinct;
    size_t count = 0;
    for (const auto& mine : taken) {
        count += mine.size();
        distinct.insert(mine.begin(), mine.end());
    }
    EXPECT_GE(count, 2u);
    EXPECT_EQ(distinct.size(), count);
    for (void* block : distinct) std::free(block);
    EXPECT_TRUE(within(stockFull));
}

}  // namespace
