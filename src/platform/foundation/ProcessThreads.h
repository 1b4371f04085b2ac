#pragma once
// The threads of this process as the kernel lists them (/proc/self/task): each one's id and
// name. A thread already past its exit (joined, or ending while the kernel takes it down) is
// left out. From any thread.

#include <set>
#include <string>
#include <vector>

namespace platform {

struct ProcessThread {
    std::string id;    // the kernel's thread id, in decimal
    std::string name;  // as the thread named itself (at most 15 bytes), else the program's
};

std::vector<ProcessThread> processThreads();

// The threads' names as a person reads them: each name once, quoted, with how many threads bear it when more than one
// ("HeapHelper" ×7). The kernel keeps at most 15 bytes of a name, and a library that names its threads longer cuts the
// name to fit (WebKit keeps the end: JavaScriptCore's "JSC Heap Collector Thread" reads "ollector Thread", GLib keeps
// the start): a name of those 15 bytes is said to be cut.
std::string describeThreads(const std::vector<ProcessThread>& threads);

// Whether a thread of that name is one the window's toolkit keeps for the whole process
// (GLib's main-context worker and thread pool, its D-Bus and settings threads): not ours to end.
bool isToolkitThread(const std::string& name);

// Around a library's call that starts threads the library keeps for the whole process (the GL driver's renderer
// threads, which live with its display): those that started while it lived are the library's, not ours to end, and
// the checks for threads left at the end pass them over. A thread of ours started by another thread meanwhile would
// be taken for the library's too: kept around the one call.
class LibraryThreads {
public:
    LibraryThreads();
    ~LibraryThreads();
    LibraryThreads(const LibraryThreads&) = delete;
    LibraryThreads& operator=(const LibraryThreads&) = delete;

    // Whether the thread of that id was started under one.
    static bool isLibraryThread(const std::string& id);

private:
    std::set<std::string> m_before;
};

}  // namespace platform
