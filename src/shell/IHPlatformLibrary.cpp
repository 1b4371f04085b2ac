/*
 * Keeps one process-wide shared pointer to the game library behind a mutex. Installing replaces
 * the pointer and asking for it hands out a copy, so a caller's library stays alive even if
 * another thread replaces it meanwhile.
 */
#include "shell/IHPlatformLibrary.h"

#include "platform/foundation/Log.h"

#include <mutex>

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<IHPlatformLibrary> library;
};

Installed& installedLibrary() {
    static Installed* i = new Installed();  // outlives static destruction
    return *i;
}

}  // namespace

void IHPlatformLibrary::install(std::shared_ptr<IHPlatformLibrary> library) {
    std::lock_guard lock(installedLibrary().mutex);
    installedLibrary().library = std::move(library);
}

std::shared_ptr<IHPlatformLibrary> IHPlatformLibrary::installed() {
    std::shared_ptr<IHPlatformLibrary> library;
    {
        std::lock_guard lock(installedLibrary().mutex);
        library = installedLibrary().library;
    }
    // Logged after the lock is released.
    if (!library) platform::log("IHPlatformLibrary: no game platform installed");
    return library;
}
