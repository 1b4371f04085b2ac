#pragma once
// WebKit's allocator gives memory back to the system from a thread of its own, started when there is some to give.
// Suspended, that thread ends, and the suspension returns once it has. But the suspension only raises a count the
// thread reads when it wakes, and a thread with nothing left to give back sleeps up to its deep sleep's timeout
// (10 s) before it looks: suspendThread() wakes it first, as memory to give back does, and cuts its deep sleep short
// while it is suspended, should it go back to sleep before it reads the count. None of this is WebKit's interface:
// each name is looked up in the process, and left alone where it is missing. Main thread only.

namespace platform::ui::webkitallocator {

// Ends the allocator's thread and keeps it from starting again, if WebKit's allocator is there (true). The
// suspension is the process's: once is enough, whichever window's end asks.
bool suspendThread();
// Lets it start again when there is memory to give back, its deep sleep as before (nothing when not suspended).
void resumeThread();

}  // namespace platform::ui::webkitallocator
