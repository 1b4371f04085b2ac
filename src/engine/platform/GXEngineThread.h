#pragma once
// The thread the engine belongs to: its director, scheduler, node tree, caches and GL context
// are the main thread's. Their start (the GL driver loaded, the context made, the programs
// compiled, the first pictures decoded and drawn) may be lent to a worker while the main thread
// leaves the engine alone: for as long as a GXEngineThreadLoan lives on the worker, the engine is
// that thread's, and the main thread's calls into it are the faults the checks catch. Then the
// main thread takes it back (after the worker has handed over: its loan has ended and what it made
// reached the main thread through the run loop).
//
// GX_ASSERT_ENGINE_THREAD() checks the calling thread in builds with thread checks
// (CORVINA_THREAD_CHECKS), like GX_ASSERT_ENGINE_THREAD().

#include <thread>

namespace gx {

// Whether the calling thread holds the engine now: the worker holding a loan, else the main thread.
bool isEngineThread();
// Whether a worker holds the engine now.
bool isEngineLent();
// Aborts, naming `function`, unless the calling thread holds the engine.
void assertEngineThread(const char* function);

class GXEngineThreadLoan {
public:
    GXEngineThreadLoan();
    ~GXEngineThreadLoan();
    GXEngineThreadLoan(const GXEngineThreadLoan&) = delete;
    GXEngineThreadLoan& operator=(const GXEngineThreadLoan&) = delete;
};

}  // namespace gx

#if defined(CORVINA_THREAD_CHECKS) && CORVINA_THREAD_CHECKS
#define GX_ASSERT_ENGINE_THREAD() ::gx::assertEngineThread(__PRETTY_FUNCTION__)
#else
#define GX_ASSERT_ENGINE_THREAD() static_cast<void>(0)
#endif
