// Entry point of every test program: each run, and within it each case, gets a fresh,
// private data root (CORVINA_HOME) that is removed afterwards, so no case sees another's files
// or store rows, whether ctest runs it alone or the program runs whole. A death test's child
// process keeps the root of the case that started it.
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/UserDefaults.h"
#include "support/DataRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// Gives each case a data root of its own for as long as it runs, fixture included. The user
// defaults, which keep their file's path once loaded, load again from the root in force.
class CaseDataRoot : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        m_root = std::make_unique<testsupport::ScopedDataRoot>();
        platform::UserDefaults::standard().reloadFromDisk();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        m_root.reset();
        platform::UserDefaults::standard().reloadFromDisk();
    }

    std::unique_ptr<testsupport::ScopedDataRoot> m_root;
};

}  // namespace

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
    // No shader cache on disk: nothing is written outside the data root, and no cache-writer
    // thread is still running when LeakSanitizer stops the process at exit.
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (!deathTestChild) ::testing::UnitTest::GetInstance()->listeners().Append(new CaseDataRoot);
    const int result = RUN_ALL_TESTS();
    // As the program's own end does: the connections, the queues' workers and the web
    // transfer thread end and are joined (none is left running at exit).
    platform::ProgramEnd::run(testsupport::kWaitBound);
    return result;
}
