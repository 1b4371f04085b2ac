// The corvina program. Without --demo it runs the application against the service's web
// address (ApplicationMain.cpp); `corvina --demo` runs the demo (demo/DemoVisit.cpp), `corvina
// --try` the application against a live loopback service of its own (TryRun.cpp).
#include "app/ApplicationMain.h"
#include "app/Interrupts.h"
#include "app/Options.h"
#include "app/ProgramScreens.h"
#include "app/TryRun.h"
#include "app/demo/DemoVisit.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessThreads.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/render/CairoDrawing.h"
#include "platform/ui/views/Image.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs after every static of the program has been destroyed (it is registered before any is
// made): by then each peer, client, worker and engine thread must have ended, and so must the
// threads the window's web pages had WebKit start. One still running is a fault, reported on
// standard error with its name. (Not under ThreadSanitizer, which keeps a thread of its own and
// reports threads left unjoined itself.) The toolkit's threads for the whole process are not
// ours to end.

// The threads libraries started as they were loaded, before main (JavaScriptCore's, for the
// window's web pages): theirs for the whole process too.
std::set<std::string>& threadsBeforeMain() {
    static std::set<std::string> tasks;
    return tasks;
}

void noteThreadsBeforeMain() {
    for (const auto& thread : platform::processThreads()) threadsBeforeMain().insert(thread.id);
    threadsBeforeMain().erase(std::to_string(::getpid()));
}

void reportThreadsLeft() {
#ifndef __SANITIZE_THREAD__
    std::vector<platform::ProcessThread> left;
    for (auto& thread : platform::processThreads()) {
        if (thread.id == std::to_string(::getpid()) || platform::isToolkitThread(thread.name) ||
            threadsBeforeMain().count(thread.id) || platform::LibraryThreads::isLibraryThread(thread.id))
            continue;
        left.push_back(std::move(thread));
    }
    if (!left.empty())
        std::fprintf(stderr, "corvina: %zu threads still running at exit: %s\n", left.size(),
                     platform::describeThreads(left).c_str());
#endif
}

// WebKit's allocator in this process is the C library's. WebKit's own gave a page's drawing memory back to the system
// moments after it was drawn, and the next page faulted it all in again on the main thread: WebKit's GLib dispatches
// and its drawing of a page took 16-36 ms, most of it those faults. WebKit reads that choice from the environment
// ("Malloc") as its libraries load, before main, so a program that may open a window starts itself once more with it
// set; it is then taken out of the environment again, and the web pages' own processes keep WebKit's allocator.
// Left alone where the person set "Malloc" themselves, and with no display named or --headless (no web pages).
constexpr const char* kHeapChosen = "CORVINA_WEBKIT_SYSTEM_HEAP";

void chooseWebKitsHeap(int argc, char** argv) {
    if (std::getenv(kHeapChosen) != nullptr) {
        ::unsetenv(kHeapChosen);
        ::unsetenv("Malloc");
        return;
    }
    if (std::getenv("Malloc") != nullptr || !platform::ui::DesktopWindow::displayNamed()) return;
    // Arguments that do not parse are told of by run(), in the program as it is.
    std::string ignored;
    const auto options = Options::parse(std::vector<std::string>(argv + 1, argv + argc), ignored);
    if (!options || options->headless) return;
    // Started by its own path, not /proc/self/exe: the process is named after the file it runs.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    ::setenv("Malloc", "1", 1);
    ::setenv(kHeapChosen, "1", 1);
    ::execv(self.c_str(), argv);
    // Not started again: the program goes on with WebKit's allocator.
    ::unsetenv(kHeapChosen);
    ::unsetenv("Malloc");
}

int run(int argc, char** argv) {
    std::string error;
    const auto options = Options::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        // One line, the last thing on the screen: the usage is forty lines of its own.
        std::fprintf(stderr, "corvina: %s (corvina --help lists the options)\n", error.c_str());
        return exitcode::kUsage;
    }
    switch (options->action) {
        case Options::Action::Help: std::fputs(usageText().c_str(), stdout); return exitcode::kOk;
        case Options::Action::Version: std::fputs(versionText().c_str(), stdout); return exitcode::kOk;
        case Options::Action::Demo:
        case Options::Action::Try:
        case Options::Action::Run: break;
    }
    // A reader that goes away (`corvina --demo | head`) makes writes fail, not end the program
    // before it has cleaned up.
    std::signal(SIGPIPE, SIG_IGN);
    // Each main-loop turn over a frame is logged with what took longest in it.
    if (options->verbose) platform::TurnWatch::setLogging(true);
    // The settings file is written off the main thread (its flush to the disk held the main
    // loop for tens of milliseconds); the program's end writes what is left.
    platform::UserDefaults::standard().setWritesInBackground(true);
    // The screens' pictures are decoded off the main thread from the start, before the screens
    // that show them are made (a room's screen decoded tens of them on its push), and converted
    // for drawing there too (a room's first frame converted tens of them).
    platform::ui::Image::decodeBundleInBackground(platform::ui::drawing::prepareSurface);
    registerProgramScreens();
    int status = exitcode::kOk;
    {
        Interrupts interrupts;
        switch (options->action) {
            case Options::Action::Demo: status = runDemo(*options, interrupts); break;
            case Options::Action::Try: status = runTry(*options, interrupts); break;
            default: status = runApplication(*options, interrupts); break;
        }
        // However the action ended (the window closed, the service alone stopped by a signal, a data root or output
        // folder that could not be used), the workers it started end here: the global queues' workers wait on their
        // condition for the next work, and only the program's end lets them go. An end that ran already finds
        // nothing left to end. Within the signal's watch, so that an end that hangs is cut short.
        platform::ProgramEnd::run(platform::ProgramEnd::kBound);
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    chooseWebKitsHeap(argc, argv);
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
