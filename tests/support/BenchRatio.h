#pragma once
// Ratios of a benchmark to its anchor, printed after the run: a case of ours measured in the
// same binary as the bare library doing the same work, so a regression shows as a ratio.
//
//   benchsupport::ratio("BM_FilterLine/1000", "BM_AnchorFindOneWord");
//   ...
//   int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv); }
//
// prints, after the table, one line per pair whose two names both ran:
//   ratio BM_FilterLine/1000 ÷ BM_AnchorFindOneWord = 1.84
// A name is the benchmark's full name as the table shows it (the median of repetitions is
// taken where there are repetitions).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// How many seconds a benchmark that streams media in real time streams: `full`, or 3 when
// CORVINA_BENCH_QUICK is set (CI's one short run of every benchmark, which only checks that
// each still runs; the figures need the full length).
// Set once a stream has been shortened, so the ratios say they come from a run too short to judge.
inline bool& streamShortened() {
    static bool shortened = false;
    return shortened;
}

inline int streamSeconds(int full) {
    const char* quick = std::getenv("CORVINA_BENCH_QUICK");
    const int seconds = quick != nullptr && *quick != '\0' && *quick != '0' ? std::min(full, 3) : full;
    if (seconds < full) streamShortened() = true;
    return seconds;
}

inline std::vector<std::pair<std::string, std::string>>& ratioPairs() {
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

// Registers a pair; usable at namespace scope: `static const bool r = ratio(a, b);`.
inline bool ratio(std::string name, std::string anchor) {
    ratioPairs().emplace_back(std::move(name), std::move(anchor));
    return true;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration) {
                // The first repetition stands until a median arrives.
                m_times.emplace(run.run_name.str(), run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, anchor] : ratioPairs()) {
            const auto a = m_times.find(name);
            const auto b = m_times.find(anchor);
            if (a == m_times.end() || b == m_times.end() || b->second <= 0) continue;
            std::printf("ratio %s ÷ %s = %.2f%s\n", name.c_str(), anchor.c_str(), a->second / b->second,
                        streamShortened() ? " (streams cut short by CORVINA_BENCH_QUICK: a check that it runs, "
                                            "not the figure)"
                                          : "");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_times;
};

// A benchmark main that prints the registered ratios at the end.
inline int runWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
