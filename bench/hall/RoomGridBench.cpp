// The hall's room grid with 300 rooms whose pictures are in the image cache: a reload, then
// scrolling the grid from top to bottom a row at a time. Reported per row shown, in CPU time
// (the wall time on a busy machine measures the machine).
#include "HallBenchRooms.h"
#include "core/models/Room.h"
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"
#include "platform/foundation/Log.h"
#include "platform/http/Reachability.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

constexpr int kRooms = 300;

void BM_ReloadAndScrollGrid(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto window = Window::make(Screen::mainScreen().bounds());
    auto hall = HallViewControl::make();
    window->setRootViewController(NavigationController::initWithRootViewController(hall));
    window->makeKeyAndVisible();
    const auto rooms = hallbench::makeRooms(kRooms);
    auto table = hall->directory().table();
    int64_t rowsShown = 0;
    for (auto _ : state) {
        hall->directory().roomArray() = rooms;
        table->reloadData();
        rowsShown += static_cast<int64_t>(table->indexPathsForVisibleRows().size());
        const double end = table->maximumContentOffset().y;
        for (double y = HallViewControl::kRowHeight; y <= end; y += HallViewControl::kRowHeight) {
            table->setContentOffset({0, y});
            table->layoutIfNeeded();
            ++rowsShown;  // one row comes into view per step
        }
        state.PauseTiming();
        table->setContentOffset({0, 0});
        quiet.clear();
        state.ResumeTiming();
    }
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(rowsShown), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReloadAndScrollGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runInPrivateDataRoot(argc, argv, [](const auto&) {
        // The hall reads its categories from the store and asks no server.
        platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    });
}
