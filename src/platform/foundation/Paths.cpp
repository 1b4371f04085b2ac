/*
 * Resolves the program's folders from the environment at each call and creates the writable ones
 * on the way. The only answer kept between calls is whether the build's resource folder exists, so
 * a changed CORVINA_HOME or HOME counts from the next call. Apart from cachesPath(), the getters
 * under the data root pass through made(), which ignores the result of ensureFolder(): a returned
 * path may name a folder that could not be made, and the reason is then in the log.
 */
#include "platform/foundation/Paths.h"

#include "platform/foundation/Log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace platform::paths {

namespace fs = std::filesystem;

namespace {
// The data root, whether or not it exists yet.
fs::path rootPath() {
    if (const char* home = std::getenv("CORVINA_HOME"); home != nullptr && *home != '\0') return home;
    return userHome() / ".local" / "share" / "corvina";
}

fs::path made(fs::path p) {
    ensureFolder(p);
    return p;
}

// Compares whole path parts, so "a..b" passes and "a/../b" is refused. An empty name or "." would
// mean caches() itself, and an absolute one would replace caches() when joined with "/".
bool safeRelative(std::string_view name) {
    if (name.empty()) return false;
    const fs::path p(name);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == ".." || part == ".") return false;
    return true;
}
}  // namespace

fs::path userHome() {
    const char* user = std::getenv("HOME");
    if (user == nullptr || *user == '\0') {
        const passwd* pw = ::getpwuid(::getuid());
        user = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    return user;
}

bool ensureFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // Each folder missing on the way is made the user's alone, as the files the program
    // writes in them are: the data root holds saved sign-ins.
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (part.empty() || fs::is_directory(made, ec)) continue;
        // EEXIST is no failure here, as another thread or process may have made the folder since
        // the check above. A plain file at the last part gives it too, which the check after the
        // loop catches.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            const std::string reason = std::error_code(errno, std::generic_category()).message();
            if (error != nullptr)
                *error = reason;
            else
                logf("Cannot create folder {}: {}", made.string(), reason);
            return false;
        }
    }
    if (fs::is_directory(folder, ec)) return true;
    if (error != nullptr)
        *error = "not a folder";
    else
        logf("Cannot create folder {}: not a folder", folder.string());
    return false;
}

fs::path dataRoot() { return made(rootPath()); }

fs::path bundle() {
    if (const char* b = std::getenv("CORVINA_BUNDLE"); b != nullptr && *b != '\0') return b;
#ifdef CORVINA_BUILD_RESOURCES
    static const bool built = [] {
        std::error_code ec;
        return fs::is_directory(CORVINA_BUILD_RESOURCES, ec);
    }();
    if (built) return CORVINA_BUILD_RESOURCES;
#endif
#ifdef CORVINA_SOURCE_RESOURCES
    return CORVINA_SOURCE_RESOURCES;
#else
    return "resources";
#endif
}

fs::path bundleFile(std::string_view name) { return bundle() / fs::path(name); }

fs::path documents() { return made(dataRoot() / "Documents"); }
fs::path library() { return made(dataRoot() / "Library"); }
fs::path caches() { return made(dataRoot() / "Library" / "Caches"); }
fs::path cachesPath() { return rootPath() / "Library" / "Caches"; }
fs::path preferences() { return made(dataRoot() / "Library" / "Preferences"); }
fs::path temporary() { return made(dataRoot() / "tmp"); }

fs::path cacheFolder(std::string_view name) {
    if (!safeRelative(name)) return {};
    return made(caches() / fs::path(name));
}

// Counts direct entries only: a subfolder with 50 files adds 1. A folder that did not exist is
// created by cacheFolder() and gives 0.
long clearCacheFolder(std::string_view name) {
    const fs::path folder = cacheFolder(name);
    if (folder.empty()) return -1;
    long removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code rm;
        fs::remove_all(entry.path(), rm);
        if (rm)
            logf("Cannot remove {}: {}", entry.path().string(), rm.message());
        else
            ++removed;
    }
    return removed;
}

}  // namespace platform::paths
