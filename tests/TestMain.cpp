// Entry point of every test program: each run gets a fresh, private data root
// (CORVINA_HOME) that is removed afterwards, so no test sees another's files.
#include "support/DataRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testsupport::ScopedDataRoot root;
    if (root.path().empty()) return 2;
    // Mesa's software renderer draws on the calling thread: GL tests stay deterministic and
    // LeakSanitizer's exit scan does not trip over the renderer's worker threads.
    ::setenv("LP_NUM_THREADS", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
