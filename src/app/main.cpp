// The corvina program. Without --demo it runs the application against the service's web
// address (ApplicationMain.cpp); `corvina --demo` runs the demo (demo/DemoVisit.cpp).
#include "app/ApplicationMain.h"
#include "app/Interrupts.h"
#include "app/Options.h"
#include "app/ProgramScreens.h"
#include "app/demo/DemoVisit.h"
#include "platform/foundation/Log.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs after every static of the program has been destroyed (it is registered before any is
// made): by then each peer, client, worker and engine thread must have ended. One still
// running is a fault, reported on standard error. (Not under ThreadSanitizer, which keeps a
// thread of its own and reports threads left unjoined itself.)
// A joined thread may still be listed for a moment while the kernel ends it; it is past its
// exit (PF_EXITING in the flags of its stat line) and does not count.
[[maybe_unused]] bool threadExiting(const fs::path& task) {
    std::ifstream in(task / "stat");
    std::string line;
    std::getline(in, line);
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

// The window's toolkit keeps threads of its own for the whole process (GLib's worker, its
// D-Bus and settings threads); they are not ours to end.
[[maybe_unused]] bool toolkitThread(const fs::path& task) {
    std::ifstream in(task / "comm");
    std::string name;
    std::getline(in, name);
    for (const char* prefix : {"gmain", "gdbus", "dconf worker", "pool-"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The threads libraries started as they were loaded, before main (JavaScriptCore's, for the
// window's web pages): theirs for the whole process too.
std::set<std::string>& threadsBeforeMain() {
    static std::set<std::string> tasks;
    return tasks;
}

void noteThreadsBeforeMain() {
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        threadsBeforeMain().insert(it->path().filename().string());
    threadsBeforeMain().erase(std::to_string(::getpid()));
}

void reportThreadsLeft() {
#ifndef __SANITIZE_THREAD__
    std::error_code ec;
    int count = 0;
    for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        if (!threadExiting(it->path()) && !toolkitThread(it->path()) &&
            !threadsBeforeMain().count(it->path().filename().string()))
            ++count;
    if (count > 1) std::fprintf(stderr, "corvina: %d threads still running at exit\n", count - 1);
#endif
}

int run(int argc, char** argv) {
    std::string error;
    const auto options = Options::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "corvina: %s\n%s", error.c_str(), usageText().c_str());
        return exitcode::kUsage;
    }
    switch (options->action) {
        case Options::Action::Help: std::fputs(usageText().c_str(), stdout); return exitcode::kOk;
        case Options::Action::Version: std::fputs(versionText().c_str(), stdout); return exitcode::kOk;
        case Options::Action::Demo:
        case Options::Action::Run: break;
    }
    // A reader that goes away (`corvina --demo | head`) makes writes fail, not end the program
    // before it has cleaned up.
    std::signal(SIGPIPE, SIG_IGN);
    registerProgramScreens();
    int status = exitcode::kOk;
    {
        Interrupts interrupts;
        status = options->action == Options::Action::Demo ? runDemo(*options, interrupts)
                                                          : runApplication(*options, interrupts);
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    noteThreadsBeforeMain();
    std::atexit(reportThreadsLeft);
    // An exception that escapes the application is logged and the program returns.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        platform::logf("exception:{}", e.what());
        std::fflush(stdout);
        return 0;
    }
}
