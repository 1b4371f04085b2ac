/*
 * Exercises timers, delayed calls, posted work and cancellation on the main run loop, and once on
 * a worker's own loop. Most tests install a manual clock, so advance can pass through many seconds
 * at once, running each entry as it falls due. Tests of real waiting use the system clock with
 * generous upper bounds. The main loop is shared by the tests, so each one leaves nothing
 * scheduled behind: entries run out, are cancelled or are invalidated before the locals they refer
 * to disappear.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Clock;
using platform::Nanos;
using platform::RunLoop;
using platform::ScopedManualClock;
using platform::Timer;

namespace {

// A callback's label and the time it ran, counted from the test's start. The defaulted comparison
// lets whole vectors be checked at once.
struct Fired {
    std::string what;
    Nanos at;
    bool operator==(const Fired&) const = default;
};

// Lets a failed comparison print readable entries, such as "chained@5500ms".
std::ostream& operator<<(std::ostream& os, const Fired& f) {
    return os << f.what << "@" << std::chrono::duration_cast<std::chrono::milliseconds>(f.at).count() << "ms";
}

}  // namespace

TEST(RunLoop, ManualClockFiresTimersAndDelayedCallsInTimeOrderEachAtItsTime) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    const Nanos start = Clock::now();
    std::vector<Fired> fired;
    // Reads the clock inside the callback, so the entry shows the time the loop had set for that
    // call and not the end of the advance.
    auto note = [&](std::string what) { fired.push_back({std::move(what), Clock::now() - start}); };

    loop.performAfter(3s, [&] { note("delay3"); });
    auto repeating = loop.scheduleTimer(2s, true, [&](Timer&) { note("tick"); });
    loop.performAfter(1s, [&] { note("delay1"); });
    auto once = loop.scheduleTimer(5s, false, [&](Timer&) {
        note("once");
        loop.performAfter(500ms, [&] { note("chained"); });  // scheduled from a callback
    });
    loop.perform([&] { note("now"); });

    // The target time is included: ticks come at 2, 4 and 6 s. The call chained at 5 s is due at
    // 5.5 s, so it still runs within this advance and before the last tick.
    loop.advance(6s);
    const std::vector<Fired> expected = {{"now", 0s},  {"delay1", 1s}, {"tick", 2s},        {"delay3", 3s},
                                         {"tick", 4s}, {"once", 5s},   {"chained", 5500ms}, {"tick", 6s}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(Clock::now() - start, 6s);
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(repeating->isValid());
    // The last tick was at 6 s, so the next is due one 2 s interval later.
    EXPECT_EQ(repeating->fireTime() - start, 8s);
    repeating->invalidate();
    EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST(RunLoop, RepeatingTimerInvalidatedInItsOwnCallbackStops) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    int fires = 0;
    std::weak_ptr<Timer> weak;
    {
        auto timer = loop.scheduleTimer(10s, true, [&](Timer& t) {
            if (++fires == 3) t.invalidate();
        });
        // The block's end drops the test's own pointer, so only the loop keeps the timer alive
        // from here on.
        weak = timer;
    }
    // Long enough for ten fires; the timer ends itself at the third, at 30 s.
    loop.advance(100s);
    EXPECT_EQ(fires, 3);
    EXPECT_EQ(loop.scheduledCount(), 0u);
    EXPECT_TRUE(weak.expired());  // the loop let go of it
}

TEST(RunLoop, FireRunsNowAndKeepsTheScheduleOfARepeatingTimer) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    int fires = 0;
    // The last argument is the timer's user info. The cast needs exactly an int, or it throws.
    auto timer = loop.scheduleTimer(
        1s, true, [&](Timer& t) { fires += std::any_cast<int>(t.userInfo()); }, 10);
    // Runs the callback at once and leaves the next fire at 1 s, so the sum goes from 10 to 20
    // after the advance.
    timer->fire();
    EXPECT_EQ(fires, 10);
    loop.advance(1s);
    EXPECT_EQ(fires, 20);
    timer->invalidate();
    timer->fire();  // invalid: nothing
    loop.advance(5s);
    EXPECT_EQ(fires, 20);

    auto once = loop.scheduleTimer(1s, false, [&](Timer&) { ++fires; });
    // Firing a one-shot timer by hand uses it up: the sum becomes 21, and its due time passes
    // without a second call.
    once->fire();
    EXPECT_FALSE(once->isValid());
    loop.advance(5s);
    EXPECT_EQ(fires, 21);
}

TEST(RunLoop, CancelPerformsByOwnerAndName) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    int a = 0, b = 0;
    struct Case {
        const void* owner;
        const char* name;
        std::string expectedRun;
    };
    const Case cases[] = {
        {&a, "", "b.show b.hide untagged"},             // every call of owner a
        {&a, "show", "a.hide b.show b.hide untagged"},  // one name of owner a
        {nullptr, "show", "a.hide b.hide untagged"},    // a name, any owner
        {&b, "hide", "a.show a.hide b.show untagged"},
        {nullptr, "", "a.show a.hide b.show b.hide untagged"},  // an empty tag cancels nothing
    };
    for (const Case& c : cases) {
        std::string ran;
        auto add = [&](const void* owner, std::string name, std::string label, Nanos delay) {
            // The label is copied because add returns before the call runs; the string it appends
            // to lives until the advance is over.
            loop.performAfter(
                delay, [&ran, label] { ran += (ran.empty() ? "" : " ") + label; }, owner, name);
        };
        add(&a, "show", "a.show", 1s);
        add(&a, "hide", "a.hide", 2s);
        add(&b, "show", "b.show", 3s);
        add(&b, "hide", "b.hide", 4s);
        add(nullptr, "", "untagged", 5s);
        loop.cancelPerforms(c.owner, c.name);
        // Goes past the longest delay of 5 s, so no call is left over for the next case.
        loop.advance(10s);
        EXPECT_EQ(ran, c.expectedRun) << (c.name);
    }
}

TEST(RunLoop, CallCancelledByAnEarlierCallDueAtTheSameTimeDoesNotRun) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    int owner = 0;
    bool secondRan = false;
    // Both calls are due in the same advance, and this one was scheduled first. The cancel must
    // therefore reach a call that is already due but has not started.
    loop.performAfter(1s, [&] { loop.cancelPerforms(&owner); });
    loop.performAfter(
        1s, [&] { secondRan = true; }, &owner);
    loop.advance(2s);
    EXPECT_FALSE(secondRan);
}

TEST(RunLoop, RunUntilTimesOutOnTheSystemClock) {
    RunLoop& loop = RunLoop::main();
    const auto begin = std::chrono::steady_clock::now();
    // False means the time ran out without the predicate holding.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 50ms));
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, 5s);
}

TEST(RunLoop, RunUntilFollowsAManualClockMovedByAnotherThread) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    std::atomic<bool> timerFired{false};
    // Due at 20 s, before the 30 s deadline, so the run must serve it while another thread moves
    // the time.
    auto timer = loop.scheduleTimer(20s, false, [&](Timer&) { timerFired = true; });
    std::thread mover;
    const Nanos start = Clock::now();
    // Started from inside the run, after its deadline is fixed: moves time in 1 s steps
    // past 30 s; the loop must wake on each move, fire the timer and time out.
    loop.perform([&] {
        mover = std::thread([&] {
            for (int i = 0; i < 35; ++i) clock->advance(1s);
        });
    });
    EXPECT_FALSE(loop.runUntil([] { return false; }, 30s));
    // The thread is started by a callback inside the run and uses the clock, so it must end before
    // the clock goes out of scope.
    mover.join();
    EXPECT_TRUE(timerFired);
    EXPECT_GE(Clock::now() - start, 30s);
}

TEST(RunLoop, RunUntilReturnsWhenAPerformFromAnotherThreadMeetsThePredicate) {
    ScopedManualClock clock;  // time never moves: only the perform can end the wait
    RunLoop& loop = RunLoop::main();
    // A plain bool is enough: the posted call that sets it and the predicate that reads it both
    // run on the main thread.
    bool done = false;
    std::thread worker([&] { loop.perform([&] { done = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return done; }, 10s));
    worker.join();
}

TEST(RunLoop, StopEndsRunForAndWakeUpRechecksThePredicate) {
    RunLoop& loop = RunLoop::main();
    const auto begin = std::chrono::steady_clock::now();
    // Queued before the run starts, so the stop takes effect inside it and cuts the 60 s short.
    loop.perform([&] { loop.stop(); });
    loop.runFor(60s);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);

    std::atomic<bool> flag{false};
    std::thread worker([&] {
        // Set before the wake-up, so that the predicate checked after it sees the new value. The
        // wake-up itself brings no work to run.
        flag = true;
        loop.wakeUp();
    });
    EXPECT_TRUE(loop.runUntil([&] { return flag.load(); }, 60s));
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);
}

TEST(RunLoop, WorkerThreadRunsItsOwnLoopAndTimers) {
    EXPECT_TRUE(RunLoop::isMainThread());
    std::atomic<int> ticks{0};
    bool onItsThread = false;
    std::thread worker([&] {
        RunLoop& own = RunLoop::current();
        EXPECT_FALSE(&own == &RunLoop::main());
        // The timer goes on the calling thread's loop, so it fires only while the worker runs that
        // loop below. The third tick invalidates it, which also meets the predicate that ends the
        // run.
        auto timer = Timer::scheduled(1ms, true, [&](Timer& t) {
            onItsThread = own.isCurrent() && !RunLoop::isMainThread();
            if (++ticks == 3) t.invalidate();
        });
        own.runUntil([&] { return !timer->isValid(); }, 30s);
    });
    worker.join();
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(onItsThread);
}

TEST(RunLoop, RunningOffTheLoopThreadIsRefused) {
    bool result = true;
    // The predicate holds from the start, so a false result can come only from the refusal and not
    // from a timeout.
    std::thread worker([&] { result = RunLoop::main().runUntil([] { return true; }, 1s); });
    worker.join();
    EXPECT_FALSE(result);
}

TEST(RunLoop, HugeDelaysNeverFireAndNeverOverflow) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    bool ran = false;
    int owner = 0;
    // Adding the largest delay to a time after zero would overflow and could look like a moment
    // long past, making the call due at once.
    loop.performAfter(
        Nanos::max(), [&] { ran = true; }, &owner);
    auto timer = loop.scheduleTimer(Nanos::max(), true, [&](Timer&) { ran = true; });
    EXPECT_FALSE(loop.runUntil([] { return false; }, -1s));  // a negative timeout returns at once
    loop.advance(std::chrono::hours(24 * 365));
    EXPECT_FALSE(ran);
    // Neither entry ever comes due, so both have to be taken off the shared loop by hand.
    loop.cancelPerforms(&owner);
    timer->invalidate();
    EXPECT_EQ(loop.scheduledCount(), 0u);
}
