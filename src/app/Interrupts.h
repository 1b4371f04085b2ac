#pragma once
// SIGINT and SIGTERM for the whole program. Made first thing in main, before any thread
// starts: it blocks both signals (every later thread inherits the mask) and takes them on a
// watcher thread of its own. The first one is recorded and stops the main run loop, so that
// the program winds down through its normal paths: peers and threads stopped, the temporary
// data root removed. A second one ends the program at once, and so does the first one when the
// program has not wound down within a second, whatever it was doing (a session or service
// manager must not wait, nor a person at the terminal): the demo, interrupted, leaves its room
// without taps and ends its step at once.
// SIGUSR2 asks the program to look at itself (the window's views written out, ViewDump): it is
// counted and wakes the main loop, and ends nothing. (SIGUSR1 stays the web views' script
// engine's, which stops its threads with it while it collects garbage.)

#include "platform/foundation/BuildSlowdown.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>

class Interrupts {
public:
    Interrupts();
    ~Interrupts();  // stops and joins the watcher; the mask stays
    Interrupts(const Interrupts&) = delete;
    Interrupts& operator=(const Interrupts&) = delete;

    // How many times SIGUSR2 arrived.
    uint64_t inspections() const { return m_inspections.load(); }
    // The signal that arrived (SIGINT or SIGTERM), 0 while none did.
    int signal() const { return m_signal.load(); }
    // Closing the window ends the program as SIGTERM does (this sends it), and is told as the
    // window's close: windowClosed() is then true, and cause() says so.
    static void closeWindow();
    bool windowClosed() const { return m_windowClosed.load(); }
    // What ended the program, for its console: "window closed", or the signal's name.
    const char* cause() const { return windowClosed() ? "window closed" : name(signal()); }
    bool requested() const { return signal() != 0; }
    // 128 + the signal number, as a shell reports a program ended by it.
    int exitStatus() const { return 128 + signal(); }
    static const char* name(int signal);

    // How long the program may take to wind down before it quits at once, after SIGINT or
    // SIGTERM alike: a second, stretched by the build's slowdown, and six times that with
    // AddressSanitizer, whose every thread's end and every freed block cost more (leaving a room
    // takes it about 0.8 s of a quiet machine, and three times that on two busy cores).
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kWindDownStretch = 6;
#else
    static constexpr int kWindDownStretch = 1;
#endif
    static constexpr std::chrono::milliseconds kWindDownBound{1000 * platform::kBuildSlowdown * kWindDownStretch};
    static std::chrono::milliseconds windDownBound(int /*signal*/) { return kWindDownBound; }

private:
    void watch();
    [[noreturn]] static void quitAtOnce(const char* why, int signal);

    sigset_t m_set;
    std::atomic<bool> m_windowClosed{false};
    std::atomic<int> m_signal{0};
    std::atomic<uint64_t> m_inspections{0};
    std::atomic<bool> m_closing{false};
    std::thread m_watcher;
};
