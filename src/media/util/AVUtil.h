#pragma once
// Small services every part of the audio/video engine uses: the millisecond tick, a sleep,
// the trace sink and the assertion that stops the program on a programming error.

#include <cstdint>

// Milliseconds of the program's monotonic clock, wrapping at 2^32. Intervals are the
// difference of two ticks in unsigned 32-bit arithmetic, which stays right across the wrap.
uint32_t AVGetTickCount();

// Waits `milliseconds` on the program's clock (a test's manual clock moves it).
void AVSleep(uint32_t milliseconds);

// Names the calling thread (at most 15 characters are kept), as profilers and /proc show it.
void AVNameThread(const char* name);

// The engine's trace: it produces nothing. Call sites keep their texts as documentation.
void AVTrace(const char* format, ...);

// Reports a broken precondition (condition, function, source file) and stops the program.
[[noreturn]] void AVAssertFailed(const char* condition, const char* function, const char* file, int line);

// Always active, also in builds that define NDEBUG.
#define AV_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : AVAssertFailed(#condition, __func__, __FILE__, __LINE__))
