/*
 * Lists the threads of the process from /proc/self/task and remembers which of them came with a
 * library. A LibraryThreads object notes the thread ids when it is made and, when destroyed, adds
 * the ids that are new to one set for the whole process, which isLibraryThread() looks up. Calls
 * that make a library start threads therefore belong within the object's lifetime; any other
 * thread begun then and still listed at the end is counted too.
 */
#include "platform/foundation/ProcessThreads.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

// A joined thread may still be listed for a moment while the kernel ends it; it is past its
// exit (PF_EXITING in the flags of its stat line).
bool exiting(const fs::path& task) {
    std::ifstream in(task / "stat");
    std::string line;
    std::getline(in, line);
    // The thread's name stands in parentheses and may itself contain blanks or ')', so fields are
    // counted from the last one. After it come the state at 0, the parent's id at 1 and so on,
    // with the flags at 6.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return true;  // gone already
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long flags = 0;
    for (int i = 0; i < 7 && fields >> field; ++i)
        if (i == 6) flags = std::strtoul(field.c_str(), nullptr, 10);
    constexpr unsigned long kExiting = 0x4;
    return (flags & kExiting) != 0;
}

struct Noted {
    std::mutex mutex;
    std::set<std::string> ids;
};

Noted& libraries() {
    static Noted* noted = new Noted;  // read by the check at the very end, after the statics went
    return *noted;
}

}  // namespace

LibraryThreads::LibraryThreads() {
    for (const auto& thread : processThreads()) m_before.insert(thread.id);
}

LibraryThreads::~LibraryThreads() {
    const auto now = processThreads();
    Noted& noted = libraries();
    std::lock_guard lock(noted.mutex);
    for (const auto& thread : now)
        if (!m_before.count(thread.id)) noted.ids.insert(thread.id);
}

bool LibraryThreads::isLibraryThread(const std::string& id) {
    Noted& noted = libraries();
    std::lock_guard lock(noted.mutex);
    return noted.ids.count(id) != 0;
}

std::vector<ProcessThread> processThreads() {
    std::vector<ProcessThread> out;
    std::error_code ec;
    // Errors go to `ec`, so a listing that breaks off returns the threads read so far.
    for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
        if (exiting(it->path())) continue;
        std::ifstream in(it->path() / "comm");
        ProcessThread thread{it->path().filename().string(), {}};
        std::getline(in, thread.name);
        out.push_back(std::move(thread));
    }
    return out;
}

std::string describeThreads(const std::vector<ProcessThread>& threads) {
    // Linux keeps at most 15 bytes of a thread's name, so a name of that length may have lost its
    // end.
    constexpr size_t kKernelNameBytes = 15;
    std::vector<std::pair<std::string, int>> names;  // in the order first seen
    for (const auto& thread : threads) {
        auto same = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == thread.name; });
        if (same == names.end())
            names.emplace_back(thread.name, 1);
        else
            ++same->second;
    }
    std::string out;
    for (const auto& [name, count] : names) {
        if (!out.empty()) out += ", ";
        out += "\"" + name + "\"";
        if (name.size() >= kKernelNameBytes) out += " (its name cut to 15 bytes)";
        if (count > 1) out += " ×" + std::to_string(count);
    }
    return out;
}

bool isToolkitThread(const std::string& name) {
    // rfind() from position 0 matches only at the start: "pool-3" counts, "my pool-3" does not.
    for (const char* prefix : {"gmain", "gdbus", "dconf worker", "pool-"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace platform
