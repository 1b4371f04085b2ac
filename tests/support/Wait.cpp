/*
 * Waits by running the main loop, so its callbacks can satisfy the predicate.
 */
#include "support/Wait.h"

#include "platform/foundation/RunLoop.h"

namespace testsupport {

bool runUntil(const std::function<bool()>& predicate) {
    return platform::RunLoop::main().runUntil(predicate, kWaitBound);
}

}  // namespace testsupport
