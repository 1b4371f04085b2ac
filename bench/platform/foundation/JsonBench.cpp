// Reading a web reply: a list of 500 rooms, each with integers, reals and Chinese strings.
#include "platform/foundation/Value.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

namespace {

std::string roomList() {
    std::string text = R"({"code":"A00006","data":{"result":"true","list":[)";
    for (int i = 0; i < 500; ++i) {
        if (i > 0) text += ',';
        text += fmt::format(
            R"({{"roomid":{},"name":"房间\u4e2d{}","online":{},"score":{}.{}e-3,"lat":31.2{},"vip":{},"pic":"http://x/{}.jpg"}})",
            100000 + i, i, i * 37 % 1000, i, i * 7, i, i % 2 == 0 ? "true" : "false", i);
    }
    text += "]}}";
    return text;
}

void BM_JsonReadRoomList(benchmark::State& state) {
    const std::string text = roomList();
    // Each pass also times the value's destruction at the end of its scope; building the text
    // stays outside the timing.
    for (auto _ : state) {
        auto value = platform::Value::fromJson(text);
        benchmark::DoNotOptimize(value);
    }
    // The size counts UTF-8 bytes, not characters, so the rate is bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonReadRoomList);

}  // namespace
