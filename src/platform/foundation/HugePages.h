#pragma once
// Room for a large buffer that is written all at once (a frame, a screen-sized picture): in a
// paravirtualised guest the first write to each ordinary 4 KB page costs some 20 µs, so a few
// megabytes fresh cost a frame's time in page faults; on the system's transparent huge pages the
// same buffer takes a handful of faults, though the first touch of a huge page may still wait for
// the system to make one (compaction) and clears 2 MB.

#include <cstddef>

namespace platform {

inline constexpr size_t kHugePage = size_t{2} << 20;

// `bytes` rounded up to whole huge pages.
inline constexpr size_t wholeHugePages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Makes the pages of [`start`, `start` + `length`) present without writing them (the kernel's
// prefault: what is in them stays). False where the system cannot (before Linux 5.14): the first
// write to each then takes its fault. Any thread.
bool makePagesPresent(void* start, size_t length);

// Room for `bytes`, starting at a huge page's edge and advised onto huge pages (only advice:
// without them it is made of ordinary pages). Null when the system gives none. Freed with
// std::free. Any thread.
void* allocateOnHugePages(size_t bytes);

// Ready room: a few blocks of one and of two huge pages (the size of most screen-sized pictures)
// made and written through by a worker, so that a picture first drawn on the main thread takes
// memory whose pages are already there. stockReadyHugePages() starts the stock (once; later calls
// do nothing). takeReadyHugePages() hands out a block of wholeHugePages(`bytes`) when the stock
// has one and no worker is putting one in at that moment, and has a worker make the next; null
// otherwise (the caller makes its own room). Never waits. A block is freed with std::free. Any
// thread.
void stockReadyHugePages();
void* takeReadyHugePages(size_t bytes);
// The blocks of `bytes` (whole huge pages) in the stock now (tests).
size_t readyHugePagesInStock(size_t bytes);

}  // namespace platform
