/*
 * Hands each file to a low-priority worker and keeps two atomic counters, which can be polled, or
 * waited on through flush.
 */
#include "platform/foundation/BackgroundFiles.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <fstream>

namespace platform {

namespace {
std::atomic<size_t> g_pending{0};
std::atomic<size_t> g_failed{0};

bool writeFile(const std::filesystem::path& path, const std::string& contents) {
    // Returns before the file is opened, so an empty result leaves an existing file intact.
    if (contents.empty()) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing before the test lets a failed final flush show in the stream state.
    out.close();
    return static_cast<bool>(out);
}
}  // namespace

void BackgroundFiles::write(std::filesystem::path path, std::function<std::string()> make) {
    // Counted before the dispatch, so a flush right after write already sees the file.
    g_pending.fetch_add(1);
    dispatch::async(dispatch::globalQueue(dispatch::Priority::Low), [path = std::move(path), make = std::move(make)] {
        if (!writeFile(path, make ? make() : std::string())) {
            g_failed.fetch_add(1);
            logf("BackgroundFiles: cannot write {}", path.string());
        }
        // Lowered last, so that at zero the failures are counted too; the wake-up lets runUntil
        // test again.
        g_pending.fetch_sub(1);
        RunLoop::main().wakeUp();
    });
}

size_t BackgroundFiles::pending() { return g_pending.load(); }

size_t BackgroundFiles::failed() { return g_failed.load(); }

bool BackgroundFiles::flush(Nanos timeout) {
    if (pending() == 0) return true;
    if (!RunLoop::isMainThread()) return false;
    return RunLoop::main().runUntil([] { return pending() == 0; }, timeout);
}

}  // namespace platform
