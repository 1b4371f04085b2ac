// The past-debate list's pre-download: 200 voice posts of 30 KB from the loopback file
// server, one at a time, into the bubbles; the time, the peak resident memory and the memory
// the held voice data adds; then the same list left midway (the screen goes with its queue).
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "debate/history/BriskoHistoryController.h"
#include "debate/history/BriskoHistoryList.h"
#include "debate/models/Brisko.h"
#include "peers/web/HistoryRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UploadRoutes.h"
#include "platform/foundation/RunLoop.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kPosts = 200;
constexpr size_t kBytes = 30 * 1024;

long peakRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Server {
    peers::ServiceWebPeer peer;
    peers::HistoryRoutes history{peer};
    peers::UploadRoutes files{peer};
    Server() {
        std::vector<peers::HistoryRoutes::VoiceRecord> records;
        for (size_t i = 0; i < kPosts; ++i) {
            const std::string name = "p" + std::to_string(i) + ".mp3";
            files.putFile(name, std::string(kBytes, static_cast<char>('a' + i % 26)));
            records.push_back({.useridx = 2000, .type = 1, .voiceurl = peer.url("files/" + name), .seconds = 5});
        }
        history.setVoices(records);
        ServiceRoots::setWebRoot(peer.baseUrl());
        ServiceRoots::setVideoRoot(peer.baseUrl());
    }
};

std::shared_ptr<BriskoHistoryController> openScreen() {
    auto item = std::make_shared<Brisko>();
    item->room = std::make_shared<Room>();
    item->roomId = "18";
    item->topicId = "305";
    // A video cover asks for every post at once.
    item->coverState = "100";
    item->videoUrl = "http://127.0.0.1:9/v.mp4";
    auto screen = BriskoHistoryController::make();
    screen->setBkItem(item);
    screen->view();
    return screen;
}

void BM_PreDownload200Posts(benchmark::State& state) {
    Server server;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto screen = openScreen();
        platform::RunLoop::main().runUntil([&] { return screen->list().preDownloadedCount() == kPosts; },
                                           std::chrono::seconds(60));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (screen->list().preDownloadedCount() != kPosts) state.SkipWithError("not every post arrived");
    }
    state.counters["seconds_per_list"] = seconds / static_cast<double>(state.iterations());
    state.counters["peak_rss_mb"] = static_cast<double>(peakRssKb()) / 1024;
    state.counters["voice_data_mb"] = static_cast<double>(kPosts * kBytes) / (1024 * 1024);
}
BENCHMARK(BM_PreDownload200Posts)->Unit(benchmark::kMillisecond)->Iterations(3);

// Leaving after half the posts: the queue is cancelled with the screen; the peak does not
// grow from one round to the next.
void BM_LeaveMidway(benchmark::State& state) {
    Server server;
    long firstPeak = 0;
    for (auto _ : state) {
        auto screen = openScreen();
        platform::RunLoop::main().runUntil([&] { return screen->list().preDownloadedCount() >= kPosts / 2; },
                                           std::chrono::seconds(60));
        screen.reset();
        while (platform::RunLoop::main().runOnce()) {
        }
        if (firstPeak == 0) firstPeak = peakRssKb();
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peakRssKb()) / 1024;
    state.counters["peak_growth_mb"] = static_cast<double>(peakRssKb() - firstPeak) / 1024;
}
BENCHMARK(BM_LeaveMidway)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (fs::temp_directory_path() / "corvina-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 2;
    ::setenv("CORVINA_HOME", pattern.c_str(), 1);
    UserStatus::getGlobalUserStatus()->setUserid("1000");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return 0;
}
