// Packets per second through the receive pipeline (packet entry and the 10 ms passes) for a
// stream of audio with parity and video, 5 % lost and reordered within windows of 8.

#include "media/socket/CUDPSocket.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

using peers::Bytes;

// Adds up the length of what the pipeline hands over and keeps no pointer to it.
class CountingSink : public IAVSocketMessage {
public:
    void OnAVData(uint32_t, int, uint32_t, const uint8_t*, int length) override { bytes += length; }
    void OnRelease() override {}
    size_t bytes = 0;
};

struct Impaired {
    std::vector<Bytes> packets;  // in arrival order
    size_t sent = 0;
};

// The fixed seed gives the same sizes, losses and order whenever the same `count` is asked for
// with the same standard library.
Impaired MakeStream(size_t count) {
    std::mt19937 random(7);
    peers::media::MediaStream stream(11, 99, true);
    std::vector<Bytes> made;
    // A tick's packets are added whole, so the stream can end a little above `count`.
    for (uint32_t tick = 0; made.size() < count; ++tick) {
        const uint32_t time = 1000 + 20 * tick;
        for (Bytes& p : stream.audio(time, Bytes(40 + random() % 300, 'a'))) made.push_back(std::move(p));
        if (tick % 2 == 0)
            for (Bytes& p : stream.video(time, Bytes(500 + random() % 4000, 'v'))) made.push_back(std::move(p));
    }
    Impaired out;
    out.sent = made.size();
    for (Bytes& p : made)
        if (random() % 100 >= 5) out.packets.push_back(std::move(p));
    // Whole groups of 8 are shuffled and a shorter rest keeps its order: of 20 packets, 0-7 and
    // 8-15 are mixed and the last 4 stay put.
    for (size_t i = 0; i + 8 <= out.packets.size(); i += 8)
        std::shuffle(out.packets.begin() + static_cast<long>(i), out.packets.begin() + static_cast<long>(i) + 8,
                     random);
    return out;
}

void BM_ReceivePipeline(benchmark::State& state) {
    const Impaired stream = MakeStream(static_cast<size_t>(state.range(0)));
    platform::ScopedManualClock clock;
    size_t delivered = 0;
    for (auto _ : state) {
        CountingSink sink;
        CUDPSocket socket;  // not opened: resend requests fail quietly
        // The 99 here and the user 11 inserted below match the numbers MakeStream gives its
        // stream.
        socket.SetOwnNumbers(7, 99);
        socket.SetSink(&sink);
        socket.SetBasePlayDelay(300);
        {
            peers::media::LoginResult accepted;
            accepted.fec = true;
            Bytes login = peers::media::loginResult(accepted);
            CBuffer result(login.data(), static_cast<uint32_t>(login.size()));
            socket.OnServerData(&result, 0, 0);
        }
        socket.InsertUser(11);
        uint32_t elapsed = 0;
        for (const Bytes& packet : stream.packets) {
            // Stream times start at 1000; a smaller one would wrap round in this unsigned
            // subtraction.
            const uint32_t made = peers::media::readHead(packet).time - 1000;
            // Runs the passes due before the packet: time 1040 gives 40, so four passes from the
            // start. A late packet with an earlier time runs none.
            while (elapsed + 10 <= made) {
                clock->advance(std::chrono::milliseconds(10));
                socket.ProcessUsers();
                elapsed += 10;
            }
            socket.OnAVPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
        }
        // Moves the clock 400 ms on, past the base play delay of 300, so that what is still held
        // can come out.
        for (int i = 0; i < 40; ++i) {
            clock->advance(std::chrono::milliseconds(10));
            socket.ProcessUsers();
        }
        delivered = sink.bytes;
        benchmark::DoNotOptimize(delivered);
    }
    // Counts the packets that arrive, after the loss.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stream.packets.size()));
    state.counters["delivered_bytes"] = static_cast<double>(delivered);
}
BENCHMARK(BM_ReceivePipeline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
