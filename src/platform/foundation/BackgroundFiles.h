#pragma once
// Files made and written off the main thread: what goes into a file (a picture's PNG encoding, a
// frame's conversion) is made by a worker of the global queues and written there, so that the
// main loop never waits for encoding or the disk.
//
//   BackgroundFiles::write(folder / "frame-000001.png", [image] { return image->pngData(); });
//   BackgroundFiles::flush(std::chrono::seconds(10));  // main thread: the loop turns meanwhile
//
// A file whose contents come out empty, or that cannot be written, is logged and counted as failed.

#include "platform/foundation/Clock.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

class BackgroundFiles {
public:
    // Makes the contents with `make` on a worker and writes them to `path` (its folder is made
    // when missing). Any thread.
    static void write(std::filesystem::path path, std::function<std::string()> make);
    // Files handed over and not yet written.
    static size_t pending();
    // Files that could not be written, since the start.
    static size_t failed();
    // Runs the main loop until every file handed over has been written, or `timeout` passes;
    // whether none is pending. Main thread (elsewhere it only reports).
    static bool flush(Nanos timeout);
};

}  // namespace platform
