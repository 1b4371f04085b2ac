/*
 * Tick and sleep read the platform's clock, thread naming and the assertion report go to the
 * system, and tracing discards its arguments.
 */
#include "media/util/AVUtil.h"

#include "platform/foundation/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <pthread.h>

// Narrowing keeps the low 32 bits, so a clock at 4294967296 ms reads as 0.
uint32_t AVGetTickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(platform::Clock::nowMs())); }

void AVSleep(uint32_t milliseconds) {
    if (milliseconds == 0) return;
    platform::Clock& clock = platform::Clock::current();
    // Fixed once, so a wake before the time is up resumes the same wait instead of lengthening it.
    const platform::Nanos deadline = clock.monotonic() + std::chrono::milliseconds(milliseconds);
    std::mutex mutex;
    std::condition_variable wake;  // nobody notifies it: only the deadline ends the wait
    std::unique_lock<std::mutex> lock(mutex);
    while (clock.monotonic() < deadline) clock.waitUntil(wake, lock, deadline);
}

void AVNameThread(const char* name) {
    // Fifteen characters and the terminating null: Linux refuses longer names, so snprintf cuts
    // them first.
    char shortName[16] = {};
    std::snprintf(shortName, sizeof shortName, "%s", name);
    pthread_setname_np(pthread_self(), shortName);
}

void AVTrace(const char*, ...) {}

void AVAssertFailed(const char* condition, const char* function, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s in %s (%s:%d)\n", condition, function, file, line);
    std::fflush(stderr);
    std::abort();
}
