// Entry point of every test program: each run, and within it each case, gets a fresh,
// private data root (CORVINA_HOME) that is removed afterwards, so no case sees another's files
// or store rows, whichever order the cases run in. A death test's child
// process keeps the root of the case that started it.
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/UserDefaults.h"
#include "support/DataRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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

// CTest runs each program whole in a shuffled order: when a run fails, says how to run the same
// order again (the seed is the one GoogleTest drew, or GTEST_RANDOM_SEED).
class ReplayHint : public ::testing::EmptyTestEventListener {
public:
    explicit ReplayHint(std::string program) : m_program(std::move(program)) {}

private:
    // GoogleTest moves its seed on at the end of each iteration: the order's seed is the one in
    // force when the run starts.
    void OnTestIterationStart(const ::testing::UnitTest& run, int) override { m_seed = run.random_seed(); }
    void OnTestProgramEnd(const ::testing::UnitTest& run) override {
        if (run.Passed() || !GTEST_FLAG_GET(shuffle)) return;
        std::printf("replay this order: %s --gtest_shuffle --gtest_random_seed=%d\n", m_program.c_str(), m_seed);
        std::fflush(stdout);
    }

    std::string m_program;
    int m_seed = 0;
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
    if (!deathTestChild) {
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        listeners.Append(new CaseDataRoot);
        listeners.Append(new ReplayHint(argv[0]));
    }
    const int result = RUN_ALL_TESTS();
    // As the program's own end does: the connections, the queues' workers and the web
    // transfer thread end and are joined (none is left running at exit).
    platform::ProgramEnd::run(testsupport::kWaitBound);
    return result;
}
