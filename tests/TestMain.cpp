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
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(root, ec);
    return rc;
}
