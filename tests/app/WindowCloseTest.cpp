// `corvina` in a window (an X server of its own, through run-in-xvfb.sh), closed as a window
// manager closes a window (WM_DELETE_WINDOW): the program ends through its terminate with exit
// status 0 within two seconds, and no thread of it, of the toolkit's or of WebKit's, is left
// running at its exit (the program would say so on standard error).
#include "ProgramRun.h"

#include "peers/web/ServiceWebPeer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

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

TEST(WindowedProgram, ClosingTheWindowEndsItWithNoThreadLeft) {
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
    run.env = {{"DISPLAY", display},
               {"CORVINA_HOME", ""},
               {"HOME", box.string()},
               {"TMPDIR", box.string()},
               {"http_proxy", "http://127.0.0.1:9/"},
               {"https_proxy", "http://127.0.0.1:9/"},
               {"no_proxy", "127.0.0.1"}};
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
        closedAt = std::chrono::steady_clock::now();
        if (target != 0)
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
    EXPECT_NE(r.out.find("SIGTERM: the application terminates"), std::string::npos) << r.out;
    EXPECT_LT(ended - closedAt, 2s * apptest::kSlowdown);
}

}  // namespace
