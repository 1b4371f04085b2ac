/*
 * Drives frames from one repeating run loop timer, whose callback, like step(), goes through
 * fire() to the director's main loop hook.
 */
#include "engine/platform/GXDirectorCaller.h"

#include "engine/platform/GXDirectorHooks.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cmath>

namespace gx {

namespace {
GXDirectorCaller* s_caller = nullptr;
constexpr double kRefreshRate = 60.0;
}  // namespace

GXDirectorCaller* GXDirectorCaller::sharedDirectorCaller() {
    if (s_caller == nullptr) s_caller = new GXDirectorCaller();
    return s_caller;
}

// The object survives with its interval and frame count; only the timer goes.
void GXDirectorCaller::destroy() {
    if (s_caller != nullptr) s_caller->stopMainLoop();
}

int GXDirectorCaller::frameInterval() const {
    // The small addition keeps a product just under a whole number from losing a refresh. An
    // interval of 1/30 gives 2, 0.04 gives 2.4 and so 2, and 0.01 gives 0, raised to 1.
    const double refreshes = std::floor(m_interval * kRefreshRate + 1e-6);
    return refreshes < 1.0 ? 1 : static_cast<int>(refreshes);
}

void GXDirectorCaller::startMainLoop() {
    stopMainLoop();
    // Truncated, so that 60 frames of 1/60 s fit into one second.
    const auto period = std::chrono::nanoseconds(frameInterval() * 1000000000LL / static_cast<long long>(kRefreshRate));
    m_timer = platform::RunLoop::main().scheduleTimer(period, true, [this](platform::Timer&) { fire(); });
}

void GXDirectorCaller::stopMainLoop() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void GXDirectorCaller::setAnimationInterval(double seconds) {
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(seconds > 0.0)) return;
    m_interval = seconds;
    if (isRunning()) startMainLoop();
}

void GXDirectorCaller::step() { fire(); }

void GXDirectorCaller::fire() {
    ++m_frames;
    if (directorHooks().mainLoop) directorHooks().mainLoop();
}

}  // namespace gx
