// A client stays open all day: `corvina --try` in its window (an X server of its own, as the
// desktop benchmarks run), the demo room entered as a person enters it (clicks through the X
// server where the program's view dump says), then left alone with the room live for 30 minutes
// (one with CORVINA_BENCH_QUICK). Every minute: the program's resident memory, threads, open
// files, and the host's video frames and public chat lines that arrived in that minute. It fails
// when the memory at the end lies more than 10 % above the memory after the first sixth of the
// run (5 minutes), when the threads or the open files grew (the fewest of the last sixth above
// the most of the first), or when a minute brought no frame or no line. The curve goes to
// standard error, one line a minute. The one-minute run keeps the program from rotting (it must
// enter the room, stay live and end cleanly) and prints the same figures, but does not judge the
// growth: its reference lies before the room's first world prop and the pictures it loads once,
// and its periods of ten seconds need not each bring a chat line, only the whole run.

#include "support/ProgramWindow.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using apptest::ProgramWindow;
using apptest::WindowDump;

namespace {

bool quick() {
    const char* value = std::getenv("CORVINA_BENCH_QUICK");
    return value != nullptr && *value != '\0' && *value != '0';
}

struct Sample {
    double minutes = 0;
    long rssKb = 0;
    int threads = 0;
    int files = 0;
    int64_t frames = 0;  // so far
    int64_t lines = 0;   // so far
};

// Clicks the topmost `cls` view holding `text` once it shows and has stood still for a second
// (the hall's banner, loading late, moves what lies below it), within 30 s.
bool clickOn(ProgramWindow& program, const char* cls, const char* text) {
    std::optional<std::array<int, 4>> last;
    auto since = std::chrono::steady_clock::now();
    const auto dump = program.until(
        [&](const WindowDump& d) {
            const auto* view = d.find(cls, text);
            const auto now = std::chrono::steady_clock::now();
            if (view == nullptr) {
                last.reset();
                return false;
            }
            const std::array<int, 4> place{view->x, view->y, view->width, view->height};
            if (last != place) {
                last = place;
                since = now;
            }
            return now - since >= std::chrono::seconds(1);
        },
        std::chrono::seconds(30));
    return dump && program.click(*dump->find(cls, text));
}

void BM_TrySoak(benchmark::State& state) {
    const auto length = quick() ? std::chrono::minutes(1) : std::chrono::minutes(30);
    const auto every = quick() ? std::chrono::seconds(10) : std::chrono::seconds(60);
    const fs::path folder = fs::temp_directory_path() / ("corvina-try-soak-" + std::to_string(::getpid()));
    for (auto _ : state) {
        ProgramWindow program;
        std::string error;
        fs::create_directories(folder / "user");
        if (!program.start(CORVINA_PROGRAM, {"--try"}, {{"CORVINA_HOME", ""}, {"HOME", (folder / "user").string()}},
                           folder / "run", error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Into the demo room, as the journey test goes.
        const bool entered =
            program.until([](const WindowDump& d) { return d.front == "HallViewControl"; }, std::chrono::seconds(60)) &&
            clickOn(program, "Button", "演艺") && clickOn(program, "Label", "演示房间") &&
            program.until([](const WindowDump& d) { return d.front == "AnchorView" && d.frames > 0; },
                          std::chrono::seconds(60));
        if (!entered) {
            std::fprintf(stderr, "%s\n", program.console().c_str());
            state.SkipWithError("the demo room could not be entered");
            break;
        }
        std::vector<Sample> samples;
        const auto start = std::chrono::steady_clock::now();
        std::fprintf(stderr, "minutes  rss-MB  threads  files  frames/period  lines/period\n");
        for (auto next = start; next <= start + length; next += every) {
            std::this_thread::sleep_until(next);
            const auto dump = program.dump();
            if (!dump || dump->front != "AnchorView") {
                state.SkipWithError("the program left the room or stopped answering");
                break;
            }
            Sample s;
            s.minutes = std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - start).count();
            s.rssKb = program.residentKb();
            s.threads = program.threads();
            s.files = program.openFiles();
            s.frames = dump->frames;
            s.lines = dump->lines;
            const Sample previous = samples.empty() ? s : samples.back();
            std::fprintf(stderr, "%7.1f  %6.1f  %7d  %5d  %13lld  %12lld\n", s.minutes, s.rssKb / 1024.0, s.threads,
                         s.files, static_cast<long long>(s.frames - previous.frames),
                         static_cast<long long>(s.lines - previous.lines));
            samples.push_back(s);
        }
        program.closeWindow();
        const auto status = program.waitExit(std::chrono::seconds(10));
        if (state.error_occurred()) break;
        if (!status || *status != 0) {
            state.SkipWithError("the program did not end cleanly when its window closed");
            break;
        }
        // The reference: a sixth into the run (5 minutes of 30), when the room has settled.
        const Sample& reference = samples[samples.size() / 6];
        const Sample& last = samples.back();
        const double growth = 100.0 * (last.rssKb - reference.rssKb) / std::max(1L, reference.rssKb);
        // Threads and files grow when the fewest of the last sixth of the run are more than the
        // most of the settled first sixth (from its second sample on): a worker that comes and
        // goes, one more in some minutes than in others, is no growth.
        int earlyThreads = 0, earlyFiles = 0;
        for (size_t i = std::min<size_t>(1, samples.size() - 1); i <= samples.size() / 6; ++i) {
            earlyThreads = std::max(earlyThreads, samples[i].threads);
            earlyFiles = std::max(earlyFiles, samples[i].files);
        }
        int lateThreads = samples.back().threads, lateFiles = samples.back().files;
        for (size_t i = samples.size() - samples.size() / 6 - 1; i < samples.size(); ++i) {
            lateThreads = std::min(lateThreads, samples[i].threads);
            lateFiles = std::min(lateFiles, samples[i].files);
        }
        bool everyPeriod = true;
        for (size_t i = 1; i < samples.size(); ++i)
            everyPeriod = everyPeriod && samples[i].frames > samples[i - 1].frames &&
                          (samples[i].lines > samples[i - 1].lines || (quick() && last.lines > samples[0].lines));
        state.counters["rss_ref_MB"] = reference.rssKb / 1024.0;
        state.counters["rss_end_MB"] = last.rssKb / 1024.0;
        state.counters["rss_growth_pct"] = growth;
        state.counters["threads_early_max"] = earlyThreads;
        state.counters["threads_late_min"] = lateThreads;
        state.counters["files_early_max"] = earlyFiles;
        state.counters["files_late_min"] = lateFiles;
        std::fprintf(stderr, "memory at the end ÷ memory after a sixth of the run = %.3f\n",
                     static_cast<double>(last.rssKb) / std::max(1L, reference.rssKb));
        if (!quick() && growth > 10)
            state.SkipWithError("the memory grew by more than 10 %");
        else if (!quick() && (lateThreads > earlyThreads || lateFiles > earlyFiles))
            state.SkipWithError("the threads or the open files grew");
        else if (!everyPeriod)
            state.SkipWithError("a period brought no video frame or no chat line");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_TrySoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
