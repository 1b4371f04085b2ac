// 1,000 small GET requests through the request queue (8 at a time) against the loopback
// web peer, callbacks on the main run loop.
#include "platform/http/RequestQueue.h"

#include "peers/base/WebPeer.h"
#include "platform/foundation/RunLoop.h"

#include <benchmark/benchmark.h>

using namespace platform;

// Sends a batch of small GETs through a RequestQueue to an in-process peer and times until the
// last one has called back. The first argument is the batch size and the second turns the peer's
// keep-alive on or off. Each round makes its own queue and counters.
static void BM_QueuedSmallGets(benchmark::State& state) {
    peers::WebPeer peer;
    peer.setKeepAlive(state.range(1) != 0);
    peer.route("/ping", peers::WebReply::json(R"({"code":"A00006"})"));
    const int total = static_cast<int>(state.range(0));
    for (auto _ : state) {
        http::RequestQueue queue(8);
        int finished = 0, failed = 0;
        for (int i = 0; i < total; ++i) {
            queue.add(http::get(peer.url("ping"), {{"i", std::to_string(i)}}),
                      {.onFailure = [&](const std::string&) { ++failed; },
                       .onFinish = [&](const http::Response&, const std::string&) { ++finished; }});
        }
        // The wait counts failures too, so a failed request ends the round instead of holding it
        // for 60 seconds.
        RunLoop::main().runUntil([&] { return finished + failed == total; }, std::chrono::seconds(60));
        if (failed != 0 || finished != total) state.SkipWithError("requests failed");
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_QueuedSmallGets)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
