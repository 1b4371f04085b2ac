// The game connection's receive path: packets with 100-byte bodies cut from 2 KB reads (as
// the connection reads) and from one-byte reads, and one large body arriving in 1 KB reads
// (100 KB against 1 MB: the time should grow with the bytes, not with their square).
#include "game/GamePacketReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string le(int32_t v) {
    std::string out;
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xff));
    return out;
}

std::string packet(size_t bodySize) {
    return le(static_cast<int32_t>(24 + bodySize)) + le(1) + le(2) + le(3) + le(4) +
           le(static_cast<int32_t>(bodySize)) + std::string(bodySize, 'p');
}

GamePacketReader::NamesPtr fiveNames() {
    return std::make_shared<const GamePacketReader::Names>(
        GamePacketReader::Names{"cmd", "seq", "uid", "code", "contentlength"});
}

void run(benchmark::State& state, const std::string& stream, size_t readSize, size_t packetsPerStream) {
    const auto names = fiveNames();
    size_t packets = 0;
    for (auto _ : state) {
        GamePacketReader reader([names] { return names; });
        for (size_t at = 0; at < stream.size(); at += readSize) {
            reader.feed(std::string_view(stream).substr(at, readSize), [&](std::string head, std::string result) {
                benchmark::DoNotOptimize(head.data());
                benchmark::DoNotOptimize(result.data());
                ++packets;
            });
        }
    }
    if (packets != packetsPerStream * static_cast<size_t>(state.iterations())) state.SkipWithError("packets lost");
    state.SetItemsProcessed(static_cast<int64_t>(packets));
    state.SetBytesProcessed(static_cast<int64_t>(stream.size() * static_cast<size_t>(state.iterations())));
}

void BM_SmallPackets(benchmark::State& state) {
    const size_t count = 1000;
    std::string stream;
    for (size_t i = 0; i < count; ++i) stream += packet(100);
    run(state, stream, static_cast<size_t>(state.range(0)), count);
}
BENCHMARK(BM_SmallPackets)->ArgName("read")->Arg(2048)->Arg(1);

void BM_LargeBody(benchmark::State& state) { run(state, packet(static_cast<size_t>(state.range(0))), 1024, 1); }
BENCHMARK(BM_LargeBody)->ArgName("body")->Arg(100 * 1024)->Arg(1024 * 1024);

}  // namespace

BENCHMARK_MAIN();
