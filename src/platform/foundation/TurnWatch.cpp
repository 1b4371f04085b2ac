#include "platform/foundation/TurnWatch.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include <sys/resource.h>

namespace platform {

namespace {

Nanos now() { return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch()); }

// The calling thread's CPU time, the times it blocked (gave the processor up waiting), the
// times it was preempted (the processor taken for another thread) and its page faults.
struct ThreadUse {
    Nanos cpu{0};
    long blocked = 0;
    long preempted = 0;
    long faults = 0;
};

ThreadUse threadUse() {
    rusage use{};
    ::getrusage(RUSAGE_THREAD, &use);
    const auto time = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return ThreadUse{time(use.ru_utime) + time(use.ru_stime), use.ru_nvcsw, use.ru_nivcsw,
                     use.ru_minflt + use.ru_majflt};
}

bool loggingFromEnvironment() {
    const char* value = std::getenv("CORVINA_SLOW_TURNS");
    return value != nullptr && *value != 0 && std::string_view(value) != "0";
}

std::atomic<bool> g_logging{loggingFromEnvironment()};

// The name of the longest work of the turn so far, kept without allocating: the kind and the
// place are static, the detail (a notification's name) is copied, cut to fit.
struct Best {
    Nanos took{-1};
    const char* kind = nullptr;
    std::source_location where{};
    char detail[64] = {};
    bool outside = false;

    void offer(Nanos self, const TurnWatch::Name* name) {
        if (self <= took) return;
        took = self;
        outside = name == nullptr;
        if (outside) return;
        kind = name->kind;
        where = name->where;
        detail[0] = 0;
        if (name->detail != nullptr) {
            std::strncpy(detail, name->detail, sizeof(detail) - 1);
            detail[sizeof(detail) - 1] = 0;
        }
    }
};

struct Frame {
    TurnWatch::Name name;
    Nanos begun{0};     // when it began, or when this turn began if later
    Nanos children{0};  // the time of named work it called, in this turn
};

// Main thread only, but for the listener and the outside name, which tests set.
struct Watch {
    std::vector<Frame> frames;
    bool started = false;
    bool waiting = false;
    bool aside = false;
    Nanos asideStart{0};
    ThreadUse asideUse;
    Nanos turnStart{0};
    Nanos awake{0};  // the end of the loop's last wait (turnStart, unless a take cut the turn since)
    ThreadUse useStart;
    Nanos topLevel{0};  // the time of outermost named work in this turn
    Best best;
    TurnWatch::Figures figures;
    std::string outsideName;
    std::mutex listenerMutex;
    std::function<void(const TurnWatch::Turn&)> listener;

    Watch() { frames.reserve(64); }

    void beginTurn(Nanos at, bool cut = false) {
        started = true;
        turnStart = at;
        if (!cut) awake = at;
        useStart = threadUse();
        topLevel = Nanos::zero();
        best = Best();
        for (Frame& f : frames) {
            f.begun = at;
            f.children = Nanos::zero();
        }
    }

    void ensureStarted() {
        if (!started) beginTurn(now());
    }

    // The work's own time in this turn, offered as the turn's longest; its whole time goes to
    // the work that called it.
    void close(size_t index, Nanos at) {
        Frame& f = frames[index];
        const Nanos total = std::max(at - f.begun, Nanos::zero());
        best.offer(total - f.children, &f.name);
        if (index > 0) {
            frames[index - 1].children += total;
        } else {
            topLevel += total;
        }
    }

    std::string bestName() const {
        if (best.outside || best.kind == nullptr)
            return outsideName.empty() ? std::string("outside the loop's tasks") : outsideName;
        TurnWatch::Name name{best.kind, best.detail[0] != 0 ? best.detail : nullptr, best.where};
        return name.text();
    }

    void endTurn(Nanos at) {
        ensureStarted();
        for (size_t i = frames.size(); i-- > 0;) close(i, at);
        const Nanos took = at - turnStart;
        best.offer(took - topLevel, nullptr);
        ++figures.turns;
        figures.busy += took;
        const bool over = took > TurnWatch::kFrameBudget;
        if (over) ++figures.overBudget;
        const bool longest = took > figures.longest.took;
        if (!over && !longest) return;
        const ThreadUse use = threadUse();
        TurnWatch::Turn turn{took,
                             use.cpu - useStart.cpu,
                             use.blocked - useStart.blocked,
                             bestName(),
                             std::max(best.took, Nanos::zero()),
                             use.preempted - useStart.preempted,
                             use.faults - useStart.faults};
        if (over) report(turn);
        if (longest) figures.longest = std::move(turn);
    }

    void report(const TurnWatch::Turn& turn) {
        using std::chrono::duration;
        if (g_logging.load(std::memory_order_relaxed))
            logf(
                "main loop: a turn of {:.1f} ms ({:.1f} ms of CPU, blocked {} times, preempted {} times, {} page "
                "faults), longest in it {:.1f} ms: {}",
                duration<double, std::milli>(turn.took).count(), duration<double, std::milli>(turn.cpu).count(),
                turn.blocked, turn.preempted, turn.faults, duration<double, std::milli>(turn.workTook).count(),
                turn.work);
        std::function<void(const TurnWatch::Turn&)> call;
        {
            std::lock_guard lock(listenerMutex);
            call = listener;
        }
        if (call) call(turn);
    }
};

Watch& watch() {
    static auto* w = new Watch();  // never destroyed: work may still run while the program ends
    return *w;
}

}  // namespace

std::string TurnWatch::functionName(const char* signature) {
    if (signature == nullptr) return {};
    const std::string_view s(signature);
    // The name ends at the first parenthesis outside template arguments; the return type is
    // whatever comes before the last space outside them.
    int depth = 0;
    size_t start = 0;
    size_t end = s.size();
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0) --depth;
        } else if (depth == 0 && c == ' ') {
            start = i + 1;
        } else if (depth == 0 && c == '(') {
            // "operator()" keeps its parentheses.
            if (s.substr(0, i).ends_with("operator")) {
                i += 1;
                continue;
            }
            end = i;
            break;
        }
    }
    if (start > end) start = 0;
    return std::string(s.substr(start, end - start));
}

std::string TurnWatch::Name::text() const {
    std::string out = kind != nullptr ? kind : "";
    if (detail != nullptr && *detail != 0) {
        out += ' ';
        out += detail;
    }
    const std::string function = functionName(where.function_name());
    if (!function.empty()) out += " (" + function + ")";
    return out;
}

TurnWatch::Work::Work(const Name& name) : m_open(RunLoop::isMainThread()) {
    if (!m_open) return;
    Watch& w = watch();
    w.ensureStarted();
    w.frames.push_back(Frame{name, now(), Nanos::zero()});
}

TurnWatch::Work::~Work() {
    if (!m_open) return;
    Watch& w = watch();
    if (w.frames.empty()) return;
    w.close(w.frames.size() - 1, now());
    w.frames.pop_back();
}

TurnWatch::Wait::Wait() : m_open(RunLoop::isMainThread() && !watch().waiting) {
    if (!m_open) return;
    Watch& w = watch();
    w.waiting = true;
    w.endTurn(now());
}

TurnWatch::Wait::~Wait() {
    if (!m_open) return;
    Watch& w = watch();
    w.waiting = false;
    w.beginTurn(now());
}

TurnWatch::Aside::Aside() : m_open(RunLoop::isMainThread() && !watch().aside && !watch().waiting) {
    if (!m_open) return;
    Watch& w = watch();
    w.ensureStarted();
    w.aside = true;
    w.asideUse = threadUse();
    w.asideStart = now();
}

TurnWatch::Aside::~Aside() {
    if (!m_open) return;
    Watch& w = watch();
    const Nanos spent = now() - w.asideStart;
    const ThreadUse use = threadUse();
    w.aside = false;
    // The turn and the work under way begin that much later.
    w.turnStart += spent;
    w.awake += spent;
    for (Frame& f : w.frames) f.begun += spent;
    w.useStart.cpu += use.cpu - w.asideUse.cpu;
    w.useStart.blocked += use.blocked - w.asideUse.blocked;
    w.useStart.preempted += use.preempted - w.asideUse.preempted;
    w.useStart.faults += use.faults - w.asideUse.faults;
}

TurnWatch::Figures TurnWatch::take() {
    Watch& w = watch();
    // A turn under way is cut here: its part so far counts now, the rest with the next take.
    if (RunLoop::isMainThread() && !w.waiting && w.started) {
        const Nanos at = now();
        w.endTurn(at);
        w.beginTurn(at, true);
    }
    Figures out = std::move(w.figures);
    w.figures = Figures();
    return out;
}

Nanos TurnWatch::turnElapsed() {
    if (!RunLoop::isMainThread()) return Nanos::zero();
    Watch& w = watch();
    if (w.waiting) return Nanos::zero();
    w.ensureStarted();
    return std::max(now() - w.awake, Nanos::zero());
}

void TurnWatch::setLogging(bool on) { g_logging.store(on || loggingFromEnvironment(), std::memory_order_relaxed); }

bool TurnWatch::logging() { return g_logging.load(std::memory_order_relaxed); }

void TurnWatch::setListener(std::function<void(const Turn&)> listener) {
    Watch& w = watch();
    std::lock_guard lock(w.listenerMutex);
    w.listener = std::move(listener);
}

void TurnWatch::setOutsideName(std::string name) { watch().outsideName = std::move(name); }

}  // namespace platform
