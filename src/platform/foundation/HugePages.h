#pragma once
// Room for a large buffer that is written all at once (a frame, a screen-sized picture): in a
// paravirtualised guest the first write to each ordinary 4 KB page costs some 20 µs, so a few
// megabytes fresh cost a frame's time in page faults; on the system's transparent huge pages the
// same buffer takes a handful of faults.

#include <cstddef>

namespace platform {

inline constexpr size_t kHugePage = size_t{2} << 20;

// `bytes` rounded up to whole huge pages.
inline constexpr size_t wholeHugePages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Room for `bytes`, starting at a huge page's edge and advised onto huge pages (only advice:
// without them it is made of ordinary pages). Null when the system gives none. Freed with
// std::free. Any thread.
void* allocateOnHugePages(size_t bytes);

}  // namespace platform
