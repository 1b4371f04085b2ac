#pragma once
// The main loop's turn watch. A turn is the busy stretch of the main thread between two waits
// of its loop (the run loop's own sleep, or GLib's poll when a window's hook serves the wait);
// a wait that finds work ready at once still ends a turn. Each turn is timed, and the named work
// inside it (a queued call, a delayed call, a timer, a notification's observer, a GLib source or
// window event) is timed too: the turn is named after the work that took longest in it, counting
// only its own time (the time of named work it called is that work's). Time outside any named work
// is the main thread's own ("outside the loop's tasks", or what setOutsideName() says).
//
//   {
//       TurnWatch::Work work("timer", where);  // a stretch of named work, main thread
//       callback();
//   }
//   TurnWatch::Figures figures = TurnWatch::take();  // the turns since the last take
//
// Work and Wait do nothing off the main thread. Turns over kFrameBudget are logged, one line
// each with the name of their longest work, while logging is on: setLogging(true) (the program's
// --verbose), or CORVINA_SLOW_TURNS set to anything but "" or "0" in the environment.
//
// Figures are wall time on the steady clock (never the run loop's injectable Clock); the
// CPU time of the main thread over the same turns, how often it blocked in them and how often
// the system gave its processor to another thread meanwhile (a turn's wall time above its CPU
// time, with no blocking, is the machine's, not the program's), and how many pages it touched
// for the first time (memory the system had to map and clear), come beside them.

#include "platform/foundation/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>

namespace platform {

class TurnWatch {
public:
    static constexpr Nanos kFrameBudget = std::chrono::milliseconds(16);

    // A name for work: its kind ("task", "timer", "notification", ...), an optional detail (a
    // notification's name; it must stay valid while the work runs) and where the work was handed
    // over (the function that queued the call or added the observer).
    struct Name {
        const char* kind = "";
        const char* detail = nullptr;
        std::source_location where{};

        // "timer (HallBanners::startScroll)", "notification X (OffMsgViewController::viewDidLoad)".
        std::string text() const;
    };

    // One turn, as the listener and the log see it.
    struct Turn {
        Nanos took{0};
        Nanos cpu{0};        // the main thread's CPU time over the turn
        long blocked = 0;    // how often the main thread blocked in it (waited on a lock, the disk, ...)
        std::string work;    // the name of the work that took longest in it
        Nanos workTook{0};   // that work's own time in the turn
        long preempted = 0;  // how often the system gave the main thread's processor to another thread in it
        long faults = 0;     // pages the main thread touched for the first time in it (memory newly mapped)
    };

    // The turns since the last take().
    struct Figures {
        uint64_t turns = 0;
        uint64_t overBudget = 0;  // turns over kFrameBudget
        Nanos busy{0};            // the turns' time together
        Turn longest;             // the longest turn
    };

    // A stretch of named work on the main thread (nothing elsewhere).
    class Work {
    public:
        explicit Work(const Name& name);
        Work(const char* kind, const std::source_location& where, const char* detail = nullptr)
            : Work(Name{kind, detail, where}) {}
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

    private:
        bool m_open;
    };

    // The main loop waits while it lives: the turn before it ends, the next begins after it.
    class Wait {
    public:
        Wait();
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        bool m_open;
    };

    // A stretch of the main thread that is not the program's own (a demo drawing the screen for
    // its pictures): its time is left out of the turn around it, as if the turn had stood still
    // meanwhile. No wait and no named work inside one.
    class Aside {
    public:
        Aside();
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        bool m_open;
    };

    // The figures since the last take (or the start), and a new count from now; a turn under
    // way is cut in two here. Main thread.
    static Figures take();

    // How long the main thread has been busy since its loop last waited (a take does not cut it;
    // time aside is left out). Zero while it waits and off the main thread.
    static Nanos turnElapsed();

    // Logs each turn over kFrameBudget while on. Any thread.
    static void setLogging(bool on);
    static bool logging();

    // Called on the main thread with each turn over kFrameBudget (null: none); for tests.
    static void setListener(std::function<void(const Turn&)> listener);

    // The name of the main thread's time outside named work ("" for the default). Main thread.
    static void setOutsideName(std::string name);

    // "AnchorEntry::enterRoomSucceeded" from a compiler's "void AnchorEntry::enterRoomSucceeded(int)".
    static std::string functionName(const char* signature);
};

}  // namespace platform
