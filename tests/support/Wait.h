#pragma once
// The one way tests wait for something another thread or the run loop brings about: with one
// generous bound, never by polling. Either the main run loop runs until a predicate holds
// (the predicate is checked each time the loop wakes), or the caller waits on the condition
// variable that the other side notifies.

#include "platform/foundation/Clock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace testsupport {

// The bound of every wait: long enough for a loaded machine and a sanitizer build, so that a
// wait that runs out means the awaited thing never happens.
inline constexpr std::chrono::seconds kWaitBound{60};

// Runs the main run loop until `predicate` holds; false when the bound passed first.
bool runUntil(const std::function<bool()>& predicate);

// With `lock` held on the mutex that guards what `predicate` reads, waits on `cv` until the
// predicate holds; false when the bound passed first. Real time, whatever clock is installed.
template <class Predicate>
bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Predicate predicate) {
    return cv.wait_for(lock, kWaitBound, std::move(predicate));
}

}  // namespace testsupport
