// Reading a 500-item GB2312 gift catalogue, and reading plus arranging it into the session.
#include "core/config/ItemConfigUtil.h"
#include "core/session/UserStatus.h"
#include "core/session/UserStatusConfigLoader.h"
#include "peers/web/ConfigRoutes.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each field derives from i alone, so every run parses the same text. Item 3, for instance, gets
// id 1003, the fourth name, then 2 (1 + 21 % 5), 39 and 400. The ten names repeat, while ids stay
// distinct.
std::string catalogue(int count) {
    std::vector<peers::ConfigRoutes::ItemEntry> items;
    const char* names[] = {"鲜花", "掌声", "香吻", "棒棒糖", "啤酒", "巧克力", "蛋糕", "钻戒", "跑车", "游艇"};
    for (int i = 0; i < count; ++i)
        items.push_back({std::to_string(1000 + i), names[i % 10], std::to_string(1 + (i * 7) % 5),
                         std::to_string((i * 13) % 50), std::to_string(100 * (1 + i % 20))});
    return peers::ConfigRoutes::itemConfigXml(items, "20140301");
}

void BM_ParseCatalogue(benchmark::State& state) {
    const std::string doc = catalogue(static_cast<int>(state.range(0)));
    // No delegate is set here, so the time covers the reading alone; the next benchmark sets one
    // to add the arranging.
    auto loader = ItemConfigUtil::make();
    for (auto _ : state) {
        loader->parserXmlDataIsParserXmlFromNet(doc, false);
        benchmark::DoNotOptimize(loader->gifts().data());
    }
    // Document size times iterations lets the report give bytes per second. The items counter is
    // what the loader holds after the last pass, not a sum over passes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
    state.counters["items"] = static_cast<double>(loader->gifts().size());
}
BENCHMARK(BM_ParseCatalogue)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ParseAndArrangeCatalogue(benchmark::State& state) {
    const std::string doc = catalogue(static_cast<int>(state.range(0)));
    auto status = std::make_shared<UserStatus>();
    // The chain is built on *status, so status is declared first and, as a local, released last.
    auto chain = std::make_shared<UserStatusConfigLoader>(*status);
    auto loader = ItemConfigUtil::make();
    loader->setDelegate(chain);
    for (auto _ : state) {
        loader->parserXmlDataIsParserXmlFromNet(doc, false);
        benchmark::DoNotOptimize(status->gifts().size());
    }
    state.counters["gifts"] = static_cast<double>(status->gifts().size());
}
BENCHMARK(BM_ParseAndArrangeCatalogue)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The loaders log a line per parse; keep the data root out of the user's home.
    std::string root = (std::filesystem::temp_directory_path() / "corvina-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the mutable string. The variable
    // must be set before any benchmark makes a loader.
    if (::mkdtemp(root.data()) != nullptr) ::setenv("CORVINA_HOME", root.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With an error_code a failed removal does not throw, so the exit code stays 0.
    std::filesystem::remove_all(root, ec);
    return 0;
}
