// Entry point of every test program: each run gets a fresh, private data root
// (CORVINA_HOME) that is removed afterwards, so no test sees another's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "corvina-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) return 2;
    const fs::path root(made);
    ::setenv("CORVINA_HOME", made, 1);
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
    const int rc = RUN_ALL_TESTS();
    fs::remove_all(root, ec);
    return rc;
}
