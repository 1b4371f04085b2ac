/*
 * Keeps the current hook in one mutex-guarded slot and hands out shared owners of it, so a hook
 * replaced during its use lives until that user lets go.
 */
#include "platform/foundation/RunLoopWaitHook.h"

#include "platform/foundation/RunLoop.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_waitHookMutex;
std::shared_ptr<RunLoopWaitHook>& hookSlot() {
    static auto* slot = new std::shared_ptr<RunLoopWaitHook>();  // outlives every static user
    return *slot;
}
}  // namespace

void RunLoopWaitHook::install(std::shared_ptr<RunLoopWaitHook> hook) {
    {
        std::lock_guard<std::mutex> guard(g_waitHookMutex);
        hookSlot() = std::move(hook);
    }
    // Comes after the lock's scope, because installed() takes the same non-recursive mutex.
    RunLoop::main().wakeUp();
}

std::shared_ptr<RunLoopWaitHook> RunLoopWaitHook::installed() {
    std::lock_guard<std::mutex> guard(g_waitHookMutex);
    return hookSlot();
}

}  // namespace platform
