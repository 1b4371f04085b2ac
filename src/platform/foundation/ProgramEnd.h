#pragma once
// The end of the program's worker threads, in one fixed order, once the main loop has stopped
// running the application:
//   1. the connections end (their receive and writer threads are joined), so that nothing
//      hands the queues new work from the network;
//   2. every live operation queue finishes what it holds, and its threads are joined;
//   3. the global queues' workers finish the work that is ready, and are joined;
//   4. the operation queues once more (work the global workers handed them);
//   5. the services with threads of their own end (the web transfer thread and reply reader);
//   6. the window lets go of what its toolkit started for it (the web pages' engine, whose
//      threads in this process end once its context goes).
// The parts that own connections or service threads enrol how they end them; the queues are
// ended here. Whatever is used afterwards starts its threads again.
//
//   ProgramEnd::enrol(ProgramEnd::Stage::Connections, [] { client.retire(); });
//   ProgramEnd::run(std::chrono::seconds(5));  // at the end of main()

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

class ProgramEnd {
public:
    enum class Stage { Connections, Services, Window };

    // How long the program's own end waits for the queues, all together.
    static constexpr std::chrono::seconds kBound{2};

    // Adds an end to the stage, for every later run, until it is withdrawn with the token
    // returned (which an owner shorter-lived than the program does when it goes; never while
    // run() runs). From any thread.
    static uint64_t enrol(Stage stage, std::function<void()> end);
    static void withdraw(uint64_t token);

    // Runs the stages in order. `bound` limits the waits for the operation queues all
    // together: a queue still busy after it is logged and left running. An enrolled end that
    // takes longer than `bound` is logged ("ProgramEnd: end 2 of the connections stage took
    // 9998 ms, over the bound of 2000 ms"). From the main thread, not from a worker.
    static void run(std::chrono::nanoseconds bound);
};

}  // namespace platform
