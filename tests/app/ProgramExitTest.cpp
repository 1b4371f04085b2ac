// Every way the program ends leaves no thread of its own running at its exit (it would say so on
// standard error, "corvina: N threads still running at exit"): a run that stops at once because
// its data root or its output folder cannot be used, and the try's service alone, ended by SIGINT.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kThreadsLeft = "threads still running";

fs::path emptyBox(const std::string& name) {
    const fs::path dir = fs::path(std::getenv("CORVINA_HOME")) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct EarlyExit {
    const char* name;
    std::vector<std::string> arguments;  // "FILE" stands for a plain file's path
    const char* says;                    // standard error's one line, after "corvina: cannot use FILE as "
};

void PrintTo(const EarlyExit& c, std::ostream* os) { *os << c.name; }

class EarlyExits : public ::testing::TestWithParam<EarlyExit> {};

// The program has started its workers (the pictures are decoded in the background from the
// start) before it finds that it cannot go on.
TEST_P(EarlyExits, EndWithTheirReasonAndNoThreadLeft) {
    const EarlyExit& c = GetParam();
    const fs::path box = emptyBox(std::string("early-") + c.name);
    const fs::path file = box / "a-file";
    std::ofstream(file) << "not a folder\n";
    apptest::ProgramRun run;
    for (const std::string& argument : c.arguments)
        run.arguments.push_back(argument == "FILE" ? file.string() : argument);
    run.workingDir = box;
    run.env = apptest::boxedEnvironment(box, box);
    run.bound = std::chrono::seconds(60 * apptest::kSlowdown);
    const apptest::ProgramResult r = run.run();
    ASSERT_TRUE(r.exited) << r.out << r.err;
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // One line says why, once; nothing on the console names a path inside the file.
    EXPECT_EQ(r.err, "corvina: cannot use " + file.string() + " as " + c.says + "\n");
    EXPECT_EQ(r.out.find(file.string() + "/"), std::string::npos) << r.out;
    fs::remove_all(box);
}

INSTANTIATE_TEST_SUITE_P(
    Program, EarlyExits,
    ::testing::Values(
        EarlyExit{"TryHomeIsAFile", {"--try", "--headless", "--home", "FILE"}, "the data root: not a folder"},
        EarlyExit{"RunHomeIsAFile",
                  {"--web", "http://127.0.0.1:9/", "--offmsg", "127.0.0.1:9", "--home", "FILE"},
                  "the data root: not a folder"},
        EarlyExit{"DemoHomeIsAFile", {"--demo", "--home", "FILE"}, "the data root: not a folder"},
        EarlyExit{"DemoOutIsAFile", {"--demo", "--out", "FILE"}, "the demo's output folder: not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// `corvina --try --headless` serves until SIGINT; the workers its service and the program's
// start set going are ended with it.
TEST(HeadlessTry, EndedBySigintLeavesNoThread) {
    const fs::path box = emptyBox("headless-try");
    apptest::ProgramRun run;
    run.arguments = {"--try", "--headless", "--home", (box / "root").string()};
    run.workingDir = box;
    run.env = apptest::boxedEnvironment(box, box);
    run.bound = std::chrono::seconds(60 * apptest::kSlowdown);
    bool serving = false;
    run.onOutLine = [&](const std::string& line, int pid) {
        if (!serving && line.rfind("headless: the service alone, until SIGINT", 0) == 0) {
            serving = true;
            ::kill(pid, SIGINT);
        }
    };
    const apptest::ProgramResult r = run.run();
    ASSERT_TRUE(serving) << r.out << r.err;
    ASSERT_TRUE(r.exited) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("SIGINT: the service ends"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(kThreadsLeft), std::string::npos) << r.err;
    fs::remove_all(box);
}

}  // namespace
