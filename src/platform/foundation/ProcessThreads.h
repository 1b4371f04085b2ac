#pragma once
// The threads of this process as the kernel lists them (/proc/self/task): each one's id and
// name. A thread already past its exit (joined, or ending while the kernel takes it down) is
// left out. From any thread.

#include <string>
#include <vector>

namespace platform {

struct ProcessThread {
    std::string id;    // the kernel's thread id, in decimal
    std::string name;  // as the thread named itself (at most 15 bytes), else the program's
};

std::vector<ProcessThread> processThreads();

// Whether a thread of that name is one the window's toolkit keeps for the whole process
// (GLib's main-context worker and thread pool, its D-Bus and settings threads): not ours to end.
bool isToolkitThread(const std::string& name);

}  // namespace platform
