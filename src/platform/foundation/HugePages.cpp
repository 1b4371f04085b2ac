#include "platform/foundation/HugePages.h"

#include "platform/foundation/Dispatch.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

bool makePagesPresent([[maybe_unused]] void* start, [[maybe_unused]] size_t length) {
#ifdef MADV_POPULATE_WRITE
    return ::madvise(start, length, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

void* allocateOnHugePages(size_t bytes) {
    const size_t rounded = wholeHugePages(bytes);
    void* place = std::aligned_alloc(kHugePage, rounded);
    if (place != nullptr) ::madvise(place, rounded, MADV_HUGEPAGE);
    return place;
}

namespace {

// Two blocks of each size: a screen's first frame converts its two or three largest pictures.
constexpr size_t kBlocksPerSize = 2;
constexpr size_t kStockedPages[] = {1, 2};

struct Stock {
    std::mutex lock;  // held only to put a block in or take one out
    std::vector<std::pair<size_t, void*>> blocks;
    std::atomic<bool> started{false};
};

Stock& stock() {
    static Stock* const kept = new Stock;  // lives to the program's end: workers may still fill it
    return *kept;
}

bool stockedSize(size_t bytes) {
    for (size_t pages : kStockedPages)
        if (bytes == pages * kHugePage) return true;
    return false;
}

size_t countOf(const Stock& s, size_t bytes) {
    size_t count = 0;
    for (const auto& block : s.blocks) count += block.first == bytes ? 1 : 0;
    return count;
}

// On a worker: one block of `bytes`, its pages made present, put in the stock unless it is full.
void makeReadyBlock(size_t bytes) {
    Stock& s = stock();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (countOf(s, bytes) >= kBlocksPerSize) return;
    }
    void* place = allocateOnHugePages(bytes);
    if (place == nullptr) return;
    // Every page written: ordinary pages too where the system has no huge ones at hand.
    const auto pageSize = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    auto* bytesAt = static_cast<volatile unsigned char*>(place);
    for (size_t at = 0; at < bytes; at += pageSize) bytesAt[at] = 0;
    std::lock_guard<std::mutex> hold(s.lock);
    if (countOf(s, bytes) >= kBlocksPerSize) {
        std::free(place);
        return;
    }
    s.blocks.emplace_back(bytes, place);
}

void makeReadyLater(size_t bytes, size_t count) {
    dispatch::async(dispatch::globalQueue(dispatch::Priority::Background), [bytes, count] {
        for (size_t i = 0; i < count; ++i) makeReadyBlock(bytes);
    });
}

}  // namespace

void stockReadyHugePages() {
    if (stock().started.exchange(true)) return;
    for (size_t pages : kStockedPages) makeReadyLater(pages * kHugePage, kBlocksPerSize);
}

void* takeReadyHugePages(size_t bytes) {
    const size_t rounded = wholeHugePages(bytes);
    Stock& s = stock();
    if (!s.started.load() || !stockedSize(rounded)) return nullptr;
    void* place = nullptr;
    {
        std::unique_lock<std::mutex> hold(s.lock, std::try_to_lock);
        if (!hold.owns_lock()) return nullptr;  // a worker is putting a block in: not waited for
        for (auto it = s.blocks.begin(); it != s.blocks.end(); ++it) {
            if (it->first != rounded) continue;
            place = it->second;
            s.blocks.erase(it);
            break;
        }
    }
    // Taken or missed, the stock gets one more of this size.
    makeReadyLater(rounded, 1);
    return place;
}

size_t readyHugePagesInStock(size_t bytes) {
    Stock& s = stock();
    std::lock_guard<std::mutex> hold(s.lock);
    return countOf(s, bytes);
}

}  // namespace platform
