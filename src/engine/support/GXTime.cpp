/*
 * Splits the wall time of the platform's current clock, taken in microseconds, into whole seconds
 * and the microseconds left over.
 */
#include "engine/support/GXTime.h"

#include "platform/foundation/Clock.h"

#include <chrono>

namespace gx {

int GXTime::gettimeofdayGX(gx_timeval* tp, void*) {
    if (tp != nullptr) {
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(platform::Clock::current().wall().time_since_epoch())
                .count();
        // A count of 1500000 gives 1 second here and 500000 microseconds below.
        tp->tv_sec = static_cast<long>(us / 1000000);
        tp->tv_usec = static_cast<int>(us % 1000000);
    }
    return 0;
}

}  // namespace gx
