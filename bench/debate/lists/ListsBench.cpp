// The debate screen's post lists: merging 2,000 live posts one by one (each with its redraw)
// and twenty older batches of 20 (one redraw each), and reloading 1,000 rows of mixed heights
// twice (the second time from the cached heights).
#include "core/models/BriskoChatMessage.h"
#include "core/session/UserStatus.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsLists.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/lists/TableView.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Everything follows from i, so runs are repeatable. Post 7 has showType 1, a text of 27 x's (20 +
// 7) and parent 6, since every seventh positive post answers the one before it. The older batches
// pass i below zero, where a C++ remainder is never positive: the i % 4 == 3 branch is not taken,
// so the cast to size_t never sees a negative length.
std::shared_ptr<BriskoChatMessage> post(int i) {
    auto m = std::make_shared<BriskoChatMessage>();
    m->index = i;
    m->idx = std::to_string(5000 + i % 300);
    m->userName = "听众";
    m->showType = i % 4 == 0 ? 0 : i % 4 == 1 ? 2 : 1;
    m->messageContent =
        i % 4 == 3 ? std::string(static_cast<size_t>(20 + i % 90), 'x') : "今天的话题很有意思，我支持红方的观点";
    m->picWidth = 200 + i % 100;
    m->picHeight = 150 + i % 200;
    m->recordTime = std::to_string(3 + i % 50);
    m->voiceURL = fmt::format("http://files/{}.mp3", i);
    m->date = fmt::format("2014-05-01 20:{:02d}:{:02d}", (i / 60) % 60, i % 60);
    m->parent = i % 7 == 0 && i > 0 ? i - 1 : 0;
    return m;
}

// The run loop is turned until runOnce returns false, so that work queued by the start is done
// here and does not fall into a caller's timing or reload count.
std::shared_ptr<BriskoChatsController> makeScreen() {
    auto screen = BriskoChatsController::initWithNibNameBundle();
    screen->view();
    screen->setVFrame({0, 64, 320, 400});
    screen->briskoDidStart();
    while (platform::RunLoop::main().runOnce()) {
    }
    return screen;
}

// Lets redraws queued on the run loop happen before the caller reads the reload count again.
void drain() {
    while (platform::RunLoop::main().runOnce()) {
    }
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Live posts one at a time: the merge alone at the 20th and the 2,000th post (mean of the 20
// posts up to each), and the whole live post (merge and redraw). Then twenty batches of 20.
void BM_MergeLivePostsAndBatches(benchmark::State& state) {
    platform::LogCapture quiet(false);
    double early = 0, late = 0, whole = 0, reloadsPerBatch = 0;
    for (auto _ : state) {
        auto screen = makeScreen();
        // The lists' accessors are const, but the merge call takes lists it can write to. Both
        // references point at the screen's own lists, so the merge changes what the screen draws,
        // and neither may be used once the screen is gone.
        auto& all = const_cast<BriskoEntryList&>(screen->lists().wholeChatEntries());
        auto& my = const_cast<BriskoEntryList&>(screen->lists().myChatEntries());
        double earlySum = 0, lateSum = 0;
        const auto start = Clock::now();
        for (int i = 0; i < 2000; ++i) {
            // Live posts take indices 100 to 2099, leaving the lower ones to the older batches.
            // The post is made before t0, so the merge figure leaves its making out.
            auto m = post(i + 100);
            const auto t0 = Clock::now();
            screen->lists().loadDataSourceWithMessageArrayAllArrayMyAndType(m, all, my, 1);
            const double us = micros(Clock::now() - t0);
            if (i < 20) earlySum += us;
            if (i >= 1980) lateSum += us;
            screen->lists().updateListUI();
        }
        // This mean also includes making each post and reading the clock. Like the other three
        // figures it is assigned, not summed, so the counters show the last iteration.
        whole = micros(Clock::now() - start) / 2000;
        early = earlySum / 20;
        late = lateSum / 20;
        size_t reloads = 0;
        for (int b = 0; b < 20; ++b) {
            // Batches step back by 20: the first has indices 99 to 118, the second 79 to 98, the
            // last -281 to -262. The reload count is read after these adds, so only reloads from
            // the closing call onward are counted.
            for (int i = 0; i < 20; ++i) screen->startAddBriskoMsg(post(99 - b * 20 + i));
            const size_t before = screen->lists().tableReloadCount();
            screen->didEndAddBriskoMsg();
            drain();
            reloads += screen->lists().tableReloadCount() - before;
        }
        reloadsPerBatch = static_cast<double>(reloads) / 20;
        // 2,000 live posts plus 20 × 20 older ones. The first batch repeats indices 100 to 118 of
        // the live posts, and the total expects those to be kept too.
        if (screen->wholeChatArray().size() != 2400) state.SkipWithError("posts lost");
        quiet.clear();
    }
    state.counters["merge_us_at_20"] = early;
    state.counters["merge_us_at_2000"] = late;
    state.counters["live_post_us"] = whole;
    state.counters["reloads_per_batch"] = reloadsPerBatch;
}
BENCHMARK(BM_MergeLivePostsAndBatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 rows of mixed heights reloaded twice: the first reload measures every text, the
// second finds them cached.
void BM_ReloadThousandRows(benchmark::State& state) {
    platform::LogCapture quiet(false);
    double first = 0, second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = makeScreen();
        auto& all = const_cast<BriskoEntryList&>(screen->lists().wholeChatEntries());
        // Rows go straight into the list, past the merge, and with the timer paused, so only the
        // two reloads are measured.
        for (int i = 0; i < 1000; ++i) all.append(post(i), nullptr);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        screen->lists().allTableView()->reloadData();
        const auto t1 = Clock::now();
        screen->lists().allTableView()->reloadData();
        const auto t2 = Clock::now();
        first += micros(t1 - t0);
        second += micros(t2 - t1);
        state.PauseTiming();
        // The reference points into the screen, so the list has to be emptied before the reset.
        // Both happen while the timer is paused, keeping the teardown out of the result.
        all.clear();
        screen.reset();
        quiet.clear();
        state.ResumeTiming();
    }
    state.counters["first_reload_us"] = first / static_cast<double>(state.iterations());
    state.counters["cached_reload_us"] = second / static_cast<double>(state.iterations());
    // A ratio of sums equals the ratio of means, as the iteration count cancels out: 9,000 µs
    // against 300 µs gives 30. A zero second sum reports 0 instead of dividing by it.
    state.counters["speedup"] = second > 0 ? first / second : 0;
}
BENCHMARK(BM_ReloadThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The user id 1000 lies outside the idx values that the posts here carry (4719 to 5299), so
    // none of them bears the current user's id.
    return benchsupport::runInPrivateDataRoot(
        argc, argv, [](const auto&) { UserStatus::getGlobalUserStatus()->setUserid("1000"); });
}
