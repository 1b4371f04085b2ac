#include "platform/foundation/ThreadCheck.h"

#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void assertMainThread(const char* function) {
    if (RunLoop::isMainThread()) return;
    // Straight to standard error: the process stops here, whatever the log is doing.
    std::fprintf(stderr, "%s called off the main thread\n", function);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
