// Notification delivery and main-queue round trips.
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using platform::Notification;
using platform::NotificationCenter;
using platform::RunLoop;
namespace dispatch = platform::dispatch;

// One post delivered to 10 observers (with a small user info, as the screens post).
static void BM_NotificationPostTo10Observers(benchmark::State& state) {
    NotificationCenter nc;
    int64_t sum = 0;
    for (int i = 0; i < 10; ++i) {
        nc.addObserver("RoomMessage", nullptr, [&sum](const Notification& n) { sum += n.userInfo.intValue(); });
    }
    nc.addObserver("Other", nullptr, [](const Notification&) {});
    const platform::Value info(int64_t{7});
    for (auto _ : state) {
        nc.post(Notification{"RoomMessage", {}, nullptr, info});
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NotificationPostTo10Observers);

// A worker posts to the main queue and waits for the answer (dispatch::sync), while the
// main thread runs its loop: one iteration is one full round trip.
static void BM_MainQueueRoundTrip(benchmark::State& state) {
    RunLoop& main = RunLoop::main();
    constexpr int64_t kBatch = 1000;
    int64_t answered = 0;
    while (state.KeepRunningBatch(kBatch)) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int64_t i = 0; i < kBatch; ++i) dispatch::sync(dispatch::mainQueue(), [&] { ++answered; });
            done = true;
            main.wakeUp();
        });
        main.runUntil([&] { return done.load(); }, 60s);
        worker.join();
    }
    benchmark::DoNotOptimize(answered);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MainQueueRoundTrip)->UseRealTime();

// The same round trip started from main: main asks a global worker, which answers on main.
static void BM_MainToGlobalAndBack(benchmark::State& state) {
    RunLoop& main = RunLoop::main();
    for (auto _ : state) {
        bool back = false;
        dispatch::async(dispatch::globalQueue(), [&] { dispatch::async(dispatch::mainQueue(), [&] { back = true; }); });
        main.runUntil([&] { return back; }, 60s);
    }
}
BENCHMARK(BM_MainToGlobalAndBack)->UseRealTime();

BENCHMARK_MAIN();
