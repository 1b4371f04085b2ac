// Entry point of every test program: each run gets a fresh, private data root
// (CORVINA_HOME) that is removed afterwards, so no test sees another's files. A death test's
// child process keeps the root of the run that started it.
#include "support/DataRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).find("gtest_internal_run_death_test") != std::string_view::npos)
            deathTestChild = true;
    }
    std::unique_ptr<testsupport::ScopedDataRoot> root;
    if (!deathTestChild || std::getenv("CORVINA_HOME") == nullptr) {
        root = std::make_unique<testsupport::ScopedDataRoot>();
        if (root->path().empty()) return 2;
    }
    // Mesa's software renderer draws on the calling thread: GL tests stay deterministic and
    // LeakSanitizer's exit scan does not trip over the renderer's worker threads.
    ::setenv("LP_NUM_THREADS", "0", 0);
    // Mesa keeps its shader cache in the build folder (the one holding CMakeCache.txt above
    // this program), not in the user's home.
    std::error_code ec;
    for (fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path(); !ec && !dir.empty();
         dir = dir.parent_path()) {
        if (fs::exists(dir / "CMakeCache.txt")) {
            ::setenv("MESA_SHADER_CACHE_DIR", (dir / "mesa-shader-cache").c_str(), 0);
            break;
        }
        if (dir == dir.root_path()) {
            ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
            break;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
