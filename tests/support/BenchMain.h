#pragma once
// The main of a benchmark program (header only; the benchmarks under bench/ include it, the
// test programs do not): CORVINA_HOME is set to a fresh temporary folder, `prepare` runs with
// that folder (the state the benchmarks read: a signed-in user, rows in the store), the
// benchmarks chosen on the command line run, and the folder is removed with everything in it.

#include "support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace benchsupport {

// main's exit status: 0, or 2 when no temporary folder could be made.
inline int runInPrivateDataRoot(int argc, char** argv,
                                const std::function<void(const std::filesystem::path& root)>& prepare = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvina-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 2;
    ::setenv("CORVINA_HOME", pattern.c_str(), 1);
    if (prepare) prepare(pattern);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;  // prints the ratios registered with ratio()
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}

}  // namespace benchsupport
