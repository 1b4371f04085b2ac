#pragma once
// The check that a call runs on the main thread, for the objects that belong to it (views,
// controls, view controllers, navigation and alerts; the engine's director, scheduler and
// node tree). In debug and sanitizer builds (CORVINA_THREAD_CHECKS, set by the build) a call
// from another thread writes the function's name to standard error and aborts; in release
// builds CORVINA_ASSERT_MAIN_THREAD() compiles to nothing.

namespace platform {

// Aborts, naming `function`, unless the calling thread is the main thread.
void assertMainThread(const char* function);

}  // namespace platform

#if defined(CORVINA_THREAD_CHECKS) && CORVINA_THREAD_CHECKS
#define CORVINA_ASSERT_MAIN_THREAD() ::platform::assertMainThread(__PRETTY_FUNCTION__)
#else
#define CORVINA_ASSERT_MAIN_THREAD() static_cast<void>(0)
#endif
