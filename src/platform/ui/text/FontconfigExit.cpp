/*
 * One process-wide atomic flag, set by keepToTheEnd() and not cleared again, decides whether
 * finish() calls FcFini or does nothing.
 */
#include "platform/ui/text/FontconfigExit.h"

#include <fontconfig/fontconfig.h>

#include <atomic>

namespace platform::ui::fontconfigexit {

namespace {

std::atomic<bool>& kept() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

void keepToTheEnd() { kept() = true; }

void finish() {
    if (!kept()) FcFini();
}

}  // namespace platform::ui::fontconfigexit
