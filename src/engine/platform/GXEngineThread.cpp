/*
 * Holds one atomic thread id naming the borrowing worker, and answers the ownership checks from
 * it; the default id, which no running thread has, means the main thread owns the engine.
 */
#include "engine/platform/GXEngineThread.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace gx {

namespace {
// The worker holding the engine; the default id when none does.
std::atomic<std::thread::id> g_borrower{};
}  // namespace

bool isEngineLent() { return g_borrower.load() != std::thread::id(); }

bool isEngineThread() {
    // Loaded once, so both comparisons see the same borrower even if a loan ends in between.
    const std::thread::id borrower = g_borrower.load();
    return borrower == std::thread::id() ? platform::RunLoop::isMainThread() : borrower == std::this_thread::get_id();
}

void assertEngineThread(const char* function) {
    if (isEngineThread()) return;
    std::fprintf(stderr, "%s called off the engine's thread\n", function);
    std::fflush(stderr);
    std::abort();
}

GXEngineThreadLoan::GXEngineThreadLoan() { g_borrower.store(std::this_thread::get_id()); }

GXEngineThreadLoan::~GXEngineThreadLoan() { g_borrower.store(std::thread::id()); }

}  // namespace gx
