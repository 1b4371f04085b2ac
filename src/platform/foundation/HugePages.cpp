#include "platform/foundation/HugePages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {

void* allocateOnHugePages(size_t bytes) {
    const size_t rounded = wholeHugePages(bytes);
    void* place = std::aligned_alloc(kHugePage, rounded);
    if (place != nullptr) ::madvise(place, rounded, MADV_HUGEPAGE);
    return place;
}

}  // namespace platform
