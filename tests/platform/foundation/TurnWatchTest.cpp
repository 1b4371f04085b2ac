// The main loop's turn watch: each turn between two waits is counted, named after the work
// that took longest in it by its own time (a notification's observer inside a timer is the
// observer), logged when over a frame while logging is on, with how often the main thread lost
// its processor in it and the pages it touched first, and cut at a take. And the files written off the main thread.
#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/TurnWatch.h"
#include "support/DataRoot.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;
using platform::TurnWatch;

namespace {

// Keeps the main thread busy until `span` has passed on the steady clock: a turn at least
// that long, however fast the machine.
void busyFor(std::chrono::nanoseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// The turns over a frame the watch reports while it lives.
class SlowTurns {
public:
    SlowTurns() {
        TurnWatch::setListener([this](const TurnWatch::Turn& turn) { turns.push_back(turn); });
    }
    ~SlowTurns() { TurnWatch::setListener(nullptr); }
    std::vector<TurnWatch::Turn> turns;
};

constexpr auto kSlow = TurnWatch::kFrameBudget + 4ms;

}  // namespace

TEST(TurnWatch, NamesASlowTurnAfterTheQueuedCallThatTookItsTime) {
    RunLoop& loop = RunLoop::main();
    loop.runOnce();
    TurnWatch::take();
    SlowTurns slow;
    bool done = false;
    loop.perform([&] {
        busyFor(kSlow);
        done = true;
    });
    ASSERT_TRUE(loop.runUntil([&] { return done; }, 60s));
    loop.runFor(1ms);  // a wait ends the turn
    const TurnWatch::Figures figures = TurnWatch::take();
    ASSERT_FALSE(slow.turns.empty());
    EXPECT_GE(figures.overBudget, 1u);
    EXPECT_GE(figures.longest.took, kSlow);
    EXPECT_GE(figures.longest.workTook, kSlow);
    EXPECT_EQ(figures.longest.work.rfind("task (", 0), 0u) << figures.longest.work;
    EXPECT_NE(figures.longest.work.find("NamesASlowTurnAfterTheQueuedCallThatTookItsTime"), std::string::npos)
        << figures.longest.work;
}

TEST(TurnWatch, CountsOnlyTheOwnTimeOfWorkThatCalledOtherNamedWork) {
    RunLoop& loop = RunLoop::main();
    auto& center = platform::NotificationCenter::defaultCenter();
    int owner = 0;
    center.addObserver("TurnWatchTestSlowObserver", &owner, [](const platform::Notification&) { busyFor(kSlow); });
    loop.runOnce();
    TurnWatch::take();
    bool fired = false;
    auto timer = loop.scheduleTimer(0ms, false, [&](platform::Timer&) {
        center.post("TurnWatchTestSlowObserver");
        fired = true;
    });
    ASSERT_TRUE(loop.runUntil([&] { return fired; }, 60s));
    loop.runFor(1ms);
    center.removeObserversOf(&owner);
    const TurnWatch::Figures figures = TurnWatch::take();
    EXPECT_EQ(figures.longest.work.rfind("notification TurnWatchTestSlowObserver (", 0), 0u) << figures.longest.work;
}

TEST(TurnWatch, LogsEachSlowTurnWhileLoggingIsOn) {
    RunLoop& loop = RunLoop::main();
    const bool before = TurnWatch::logging();
    platform::LogCapture capture;
    TurnWatch::setLogging(true);
    loop.perform([] { busyFor(kSlow); });
    loop.runFor(2ms);
    TurnWatch::setLogging(before);
    EXPECT_TRUE(capture.contains("main loop: a turn of")) << ::testing::PrintToString(capture.lines());
}

TEST(TurnWatch, ATakeCutsTheTurnUnderWayAndNamesTimeOutsideWorkAsSet) {
    RunLoop::main().runFor(1ms);
    TurnWatch::take();
    TurnWatch::setOutsideName("the test's own time");
    busyFor(kSlow);
    const TurnWatch::Figures figures = TurnWatch::take();
    TurnWatch::setOutsideName("");
    EXPECT_EQ(figures.turns, 1u);
    EXPECT_EQ(figures.overBudget, 1u);
    EXPECT_EQ(figures.longest.work, "the test's own time");
    // Work on another thread is no turn of the main loop's.
    std::thread([] {
        const TurnWatch::Work work("elsewhere", std::source_location::current());
        busyFor(1ms);
    }).join();
    EXPECT_EQ(TurnWatch::take().longest.work.find("elsewhere"), std::string::npos);
}

// A turn in which another thread took the main thread's processor says so: its wall time above
// its CPU time is the machine's. The main thread and a spinning thread share one processor.
TEST(TurnWatch, ATurnTellsHowOftenTheMainThreadLostItsProcessor) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int shared = 0;
    while (shared < CPU_SETSIZE && !CPU_ISSET(shared, &allowed)) ++shared;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(shared, &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0)
        GTEST_SKIP() << "the main thread cannot be kept to one processor";
    std::atomic<bool> stop{false}, spinning{false};
    std::thread rival([&] {
        ::sched_setaffinity(0, sizeof one, &one);
        spinning = true;
        while (!stop) {
        }
    });
    while (!spinning) std::this_thread::yield();
    RunLoop& loop = RunLoop::main();
    loop.runOnce();
    TurnWatch::take();
    SlowTurns slow;
    loop.perform([] {
        // Busy for a frame and more of the main thread's own CPU time, whatever the rival takes.
        const auto cpu = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
        };
        const auto until = cpu() + kSlow;
        while (cpu() < until) {
        }
    });
    loop.runFor(1ms);
    stop = true;
    rival.join();
    ::sched_setaffinity(0, sizeof allowed, &allowed);
    const TurnWatch::Figures figures = TurnWatch::take();
    ASSERT_FALSE(slow.turns.empty());
    EXPECT_GE(figures.longest.cpu, kSlow);
    EXPECT_GE(figures.longest.preempted, 1);
    EXPECT_EQ(figures.longest.blocked, 0);
}

// A turn that writes into memory newly mapped says how many pages it touched first: the time
// the system spent mapping and clearing them is in the turn's CPU time.
TEST(TurnWatch, ATurnTellsHowManyPagesItTouchedFirst) {
    constexpr size_t kPages = 512;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    RunLoop& loop = RunLoop::main();
    loop.runOnce();
    TurnWatch::take();
    SlowTurns slow;
    loop.perform([&] {
        void* fresh = ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(fresh, MAP_FAILED);
        for (size_t i = 0; i < kPages; ++i) static_cast<volatile char*>(fresh)[i * page] = 1;
        ::munmap(fresh, kPages * page);
        busyFor(kSlow);
    });
    loop.runFor(1ms);
    loop.perform([] { busyFor(kSlow); });
    loop.runFor(1ms);
    ASSERT_GE(slow.turns.size(), 2u);
    EXPECT_GE(slow.turns.front().faults, static_cast<long>(kPages));
    EXPECT_LT(slow.turns.back().faults, static_cast<long>(kPages) / 8);
}

TEST(TurnWatch, FunctionNamesLoseTheirTypesAndParameters) {
    const std::pair<const char*, const char*> cases[] = {
        {"void AnchorEntry::enterRoomSucceeded(int)", "AnchorEntry::enterRoomSucceeded"},
        {"std::function<void (int)> Hall::make(const std::vector<int>&) const", "Hall::make"},
        {"HallBanners::start()::<lambda()>", "HallBanners::start"},
        {"int main()", "main"},
        {"void {anonymous}::vote(DemoRoom&)", "{anonymous}::vote"},
        {"auto Road::operator()(int) const", "Road::operator()"},
        {"", ""},
    };
    for (const auto& [signature, name] : cases) EXPECT_EQ(TurnWatch::functionName(signature), name) << signature;
}

TEST(BackgroundFiles, MakesAndWritesEachFileOffTheMainThread) {
    testsupport::ScopedDataRoot root;
    ASSERT_FALSE(root.path().empty());
    std::atomic<int> onMain{0};
    const size_t failedBefore = platform::BackgroundFiles::failed();
    for (int i = 0; i < 4; ++i) {
        platform::BackgroundFiles::write(root.path() / "made" / ("file-" + std::to_string(i)), [i, &onMain] {
            if (RunLoop::isMainThread()) ++onMain;
            return "contents " + std::to_string(i);
        });
    }
    platform::BackgroundFiles::write(root.path() / "empty", [] { return std::string(); });
    ASSERT_TRUE(platform::BackgroundFiles::flush(60s));
    EXPECT_EQ(platform::BackgroundFiles::pending(), 0u);
    EXPECT_EQ(onMain, 0);
    for (int i = 0; i < 4; ++i) {
        std::ifstream in(root.path() / "made" / ("file-" + std::to_string(i)));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "contents " + std::to_string(i));
    }
    // Empty contents are no file: counted as failed, nothing written.
    EXPECT_EQ(platform::BackgroundFiles::failed(), failedBefore + 1);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "empty"));
}
