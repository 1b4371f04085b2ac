// `corvina` in a window (an X server of its own, through run-in-xvfb.sh), closed as a window
// manager closes a window (WM_DELETE_WINDOW), or sent SIGTERM: the program ends through its
// terminate with exit status 0 within two seconds, its console telling which ended it, and no thread of it, of the
// toolkit's or of WebKit's, is left running at its exit (the program would say so on standard error). While its window
// shows, the program runs as started once more with WebKit's allocator the C library's ("Malloc" in the environment it
// was started with), and WebKit's own processes, started from it, do not.
#include "ProgramRun.h"

#include "peers/web/ServiceWebPeer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The shown top-level window of the process `pid` (by the _NET_WM_PID the toolkit sets; its
// hidden leader window has it too), or 0.
Window windowOf(Display* display, long pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr && items == 1 && format == 32 &&
            *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid)) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found = children[i];
        }
        if (data != nullptr) XFree(data);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Whether the process `pid` was started with `name` in its environment.
bool startedWith(long pid, std::string_view name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string entry; std::getline(in, entry, '\0');)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return true;
    return false;
}

// The processes below `pid` (its children, theirs, ...) whose name starts with `prefix`.
std::vector<long> descendantsOf(long pid, std::string_view prefix) {
    std::vector<std::pair<long, long>> parents;  // (process, its parent)
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2)
            parents.emplace_back(std::stol(name), parent);
    }
    std::vector<long> below{pid}, found;
    for (size_t i = 0; i < below.size(); ++i)
        for (const auto& [process, parent] : parents)
            if (parent == below[i]) below.push_back(process);
    for (size_t i = 1; i < below.size(); ++i) {
        std::ifstream in("/proc/" + std::to_string(below[i]) + "/comm");
        std::string comm;
        std::getline(in, comm);
        if (comm.compare(0, prefix.size(), prefix) == 0) found.push_back(below[i]);
    }
    return found;
}

// What a window manager sends when the person closes the window.
void askToClose(Display* display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// How the windowed program is ended: its window closed as a person closes it, or SIGTERM sent to
// it as a session manager sends it; the console tells which.
struct Ending {
    const char* name;
    bool byWindow;
    const char* told;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class WindowedProgram : public ::testing::TestWithParam<Ending> {};

TEST_P(WindowedProgram, EndsWithNoThreadLeft) {
    const Ending ending = GetParam();
    const char* home = std::getenv("CORVINA_HOME");
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(display, nullptr) << "run through run-in-xvfb.sh";
    const fs::path box = fs::path(home) / "window-close";
    fs::remove_all(box);
    fs::create_directories(box);
    peers::ServiceWebPeer web;
    web.setBaseConfig(peers::ServiceWebPeer::baseConfigXml({{"127.0.0.1", "1"}}));

    std::promise<int> shown;  // the pid, once the window shows the first screen
    bool window = false, told = false;
    std::chrono::steady_clock::time_point closedAt;
    apptest::ProgramRun run;
    run.arguments = {"--web", web.baseUrl(), "--offmsg", "127.0.0.1:9", "--home", (box / "root").string()};
    // On this test's display; as in the plain runs, the built-in hosts are refused at once by a
    // closed proxy.
    run.env = apptest::boxedEnvironment(box, box);
    run.env["DISPLAY"] = display;
    run.bound = 60s * apptest::kSlowdown;
    run.onOutLine = [&](const std::string& line, int pid) {
        if (line.rfind("window: the screens are shown", 0) == 0) window = true;
        if (!told && line.rfind("screen 1: ", 0) == 0) {
            told = true;
            shown.set_value(window ? pid : 0);
        }
    };
    std::thread closer([&, future = shown.get_future()]() mutable {
        if (future.wait_for(30s * apptest::kSlowdown) != std::future_status::ready) return;
        const int pid = future.get();
        if (pid == 0) return;
        Display* x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        ::Window target = 0;
        const auto end = std::chrono::steady_clock::now() + 10s * apptest::kSlowdown;
        while ((target = windowOf(x, pid)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        EXPECT_NE(target, 0u) << "no window of the program's";
        // WebKit was made ready before the window showed: its network and web processes run.
        EXPECT_TRUE(startedWith(pid, "Malloc")) << "not started again with WebKit's allocator the C library's";
        const std::vector<long> webKit = descendantsOf(pid, "WebKit");
        EXPECT_FALSE(webKit.empty()) << "no process of WebKit's";
        for (long process : webKit) EXPECT_FALSE(startedWith(process, "Malloc")) << "WebKit's process " << process;
        closedAt = std::chrono::steady_clock::now();
        if (ending.byWindow && target != 0)
            askToClose(x, target);
        else
            ::kill(pid, SIGTERM);
        XCloseDisplay(x);
    });
    const apptest::ProgramResult r = run.run();
    const auto ended = std::chrono::steady_clock::now();
    if (!told) shown.set_value(0);
    closer.join();

    ASSERT_TRUE(window) << "no window opened:\n" << r.out << r.err;
    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "") << "left at exit";
    EXPECT_NE(r.out.find(ending.told), std::string::npos) << r.out;
    if (ending.byWindow) {
        EXPECT_EQ(r.out.find("SIGTERM"), std::string::npos) << r.out;
    }
    EXPECT_LT(ended - closedAt, 2s * apptest::kSlowdown);
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowedProgram,
                         ::testing::Values(Ending{"ItsWindowClosed", true,
                                                  "\nwindow closed: the application terminates"},
                                           Ending{"Sigterm", false, "\nSIGTERM: the application terminates"}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
