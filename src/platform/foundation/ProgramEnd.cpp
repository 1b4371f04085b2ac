/*
 * Keeps a process-wide list of callbacks, each enrolled under a stage, and runs them at shutdown
 * around the ending of the queues. Enrolling and withdrawing change the list under one mutex, tied
 * together by the token handed out. A run takes the stages in a fixed order, with the operation
 * queues and global workers ended between the first stage and the second. Callbacks stay listed
 * after they have run, so a second run calls them again.
 */
#include "platform/foundation/ProgramEnd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct End {
    uint64_t token;
    ProgramEnd::Stage stage;
    std::function<void()> end;
};

struct Ends {
    std::mutex mutex;
    std::vector<End> ends;
    uint64_t next = 1;
};

Ends& ends() {
    static auto* e = new Ends;  // never destroyed: enrolled from statics of any order
    return *e;
}

const char* nameOf(ProgramEnd::Stage stage) {
    switch (stage) {
        case ProgramEnd::Stage::Connections: return "connections";
        case ProgramEnd::Stage::Services: return "services";
        case ProgramEnd::Stage::Window: return "window";
    }
    return "?";
}

// Runs the stage's ends in the order enrolled; one that takes longer than `bound` is logged.
void runStage(ProgramEnd::Stage stage, std::chrono::nanoseconds bound) {
    // Copied out under the lock and called once it is released, so an end that enrols another does
    // not deadlock on the mutex.
    std::vector<std::function<void()>> chosen;
    {
        Ends& e = ends();
        std::lock_guard<std::mutex> guard(e.mutex);
        for (const End& end : e.ends)
            if (end.stage == stage) chosen.push_back(end.end);
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
        const auto began = std::chrono::steady_clock::now();
        chosen[i]();
        const auto took = std::chrono::steady_clock::now() - began;
        if (took > bound)
            logf("ProgramEnd: end {} of the {} stage took {} ms, over the bound of {} ms", i + 1, nameOf(stage),
                 std::chrono::duration_cast<std::chrono::milliseconds>(took).count(),
                 std::chrono::duration_cast<std::chrono::milliseconds>(bound).count());
    }
}

}  // namespace

uint64_t ProgramEnd::enrol(Stage stage, std::function<void()> end) {
    // Tokens start at 1, so 0 means nothing was enrolled, and withdrawing it removes nothing.
    if (!end) return 0;
    Ends& e = ends();
    std::lock_guard<std::mutex> guard(e.mutex);
    const uint64_t token = e.next++;
    e.ends.push_back(End{token, stage, std::move(end)});
    return token;
}

void ProgramEnd::withdraw(uint64_t token) {
    Ends& e = ends();
    std::lock_guard<std::mutex> guard(e.mutex);
    std::erase_if(e.ends, [token](const End& end) { return end.token == token; });
}

void ProgramEnd::run(std::chrono::nanoseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // What remains of the bound, never below zero. The clock starts before the connections stage:
    // with a bound of 2 s and 1.5 s spent there, the first endWorkers gets 0.5 s.
    const auto left = [deadline] {
        return std::max(std::chrono::nanoseconds::zero(), deadline - std::chrono::steady_clock::now());
    };
    runStage(Stage::Connections, bound);
    OperationQueue::endWorkers(left());
    dispatch::stopGlobalWorkers();
    OperationQueue::endWorkers(left());
    runStage(Stage::Services, bound);
    runStage(Stage::Window, bound);
}

}  // namespace platform
