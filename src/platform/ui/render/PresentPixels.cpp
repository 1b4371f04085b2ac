#include "platform/ui/render/PresentPixels.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HugePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::ui {

struct PresentPixels::Mapping {
    void* base = MAP_FAILED;
    size_t length = 0;
    std::mutex lock;
    bool present = false;
    std::vector<std::function<void()>> waiting;  // for the pages to be present

    ~Mapping() {
        if (base != MAP_FAILED) ::munmap(base, length);
    }
};

PresentPixels::PresentPixels(size_t bytes) {
    // A huge page's worth more than asked, so that the pixels can start at a huge page's edge.
    const size_t rounded = wholeHugePages(bytes);
    auto mapping = std::make_shared<Mapping>();
    mapping->length = rounded + kHugePage;
    mapping->base = ::mmap(nullptr, mapping->length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping->base == MAP_FAILED) return;
    const auto start = reinterpret_cast<uintptr_t>(mapping->base);
    auto* aligned = reinterpret_cast<unsigned char*>((start + kHugePage - 1) / kHugePage * kHugePage);
    // Only advice: without huge pages the room is made of ordinary ones.
    ::madvise(aligned, rounded, MADV_HUGEPAGE);
    m_mapping = mapping;
    m_data = aligned;
    m_bytes = bytes;
    dispatch::async(dispatch::globalQueue(), [mapping, aligned, rounded] {
        // An older kernel cannot: the first drawing then takes the faults.
        makePagesPresent(aligned, rounded);
        std::vector<std::function<void()>> calls;
        {
            const std::lock_guard hold(mapping->lock);
            mapping->present = true;
            calls.swap(mapping->waiting);
        }
        for (auto& call : calls) call();
    });
}

void PresentPixels::whenPresent(std::function<void()> call) {
    if (!m_mapping) return;
    {
        const std::lock_guard hold(m_mapping->lock);
        if (!m_mapping->present) {
            m_mapping->waiting.push_back(std::move(call));
            return;
        }
    }
    call();
}

PresentPixels::~PresentPixels() = default;

}  // namespace platform::ui
