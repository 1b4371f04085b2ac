// The program's command line: what each form prints, where, and the exit status.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

enum class Stream { None, Out, Err };

// One row of the table is one run of the program. A status of 2 also switches on the checks for a
// rejected command line, so a row with that status has to expect its text on standard error.
struct OptionCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    int status;
    Stream text;  // where the text goes; the other stream stays empty
    // Looked for as a substring: "corvina 0." accepts whatever follows the dot.
    const char* contains;
};

constexpr const char* kUsage = "Usage: corvina [--home DIR] [--web URL]";

class OptionTable : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTable, ExitStatusAndWhereTheTextGoes) {
    const OptionCase& c = GetParam();
    // CORVINA_HOME must be set when the test starts, because a path cannot be built from a null
    // pointer.
    const std::filesystem::path root = std::getenv("CORVINA_HOME");
    apptest::ProgramRun run;
    run.arguments = c.arguments;
    run.workingDir = root;
    // The program's home is a folder below the test's own, and its temporary files go to the root,
    // so the two checks at the end know where traces of a run would appear.
    run.env = {{"CORVINA_HOME", (root / "home").string()}, {"TMPDIR", root.string()}};
    run.bound = std::chrono::seconds(30);
    const apptest::ProgramResult r = run.run();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string& text = c.text == Stream::Out ? r.out : r.err;
    const std::string& other = c.text == Stream::Out ? r.err : r.out;
    EXPECT_NE(text.find(c.contains), std::string::npos) << text;
    EXPECT_EQ(other, "");
    // A rejected command line is told in one line, which says how to see the options.
    if (c.status == 2) {
        // The first newline must be the last character: "ab\n" has size 3 and its newline at 2.
        // Empty text would pass too, since npos equals size_t 0 minus 1, but the search for the
        // expected text has already failed by then.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find("(corvina --help lists the options)"), std::string::npos) << r.err;
    }
    // Nothing was run: no data root, no output folder.
    EXPECT_FALSE(std::filesystem::exists(root / "home"));
    // Both folders must also be absent beforehand, as one left under the same root by an earlier
    // run fails the case.
    EXPECT_FALSE(std::filesystem::exists(root / "corvina-demo"));
}

// Port 0 and port 65536, one above the largest 16-bit number, test both ends of the range. Rows
// that put --demo first show that a later --help or mistake still decides the outcome.
INSTANTIATE_TEST_SUITE_P(
    Forms, OptionTable,
    ::testing::Values(
        OptionCase{"Help", {"--help"}, 0, Stream::Out, kUsage},
        OptionCase{"HelpWithDemo", {"--demo", "--help"}, 0, Stream::Out, kUsage},
        OptionCase{"Version", {"--version"}, 0, Stream::Out, "corvina 0."},
        OptionCase{"Unknown", {"--bogus"}, 2, Stream::Err, "unknown option --bogus"},
        OptionCase{"UnknownAfterDemo", {"--demo", "--bogus"}, 2, Stream::Err, "unknown option --bogus"},
        OptionCase{"StrayArgument", {"--demo", "now"}, 2, Stream::Err, "unexpected argument now"},
        OptionCase{"ValueMissing", {"--demo", "--out"}, 2, Stream::Err, "--out needs a folder"},
        OptionCase{"ValueEmpty", {"--demo", "--home="}, 2, Stream::Err, "--home needs a folder"},
        OptionCase{"ValueOnFlag", {"--demo", "--verbose=yes"}, 2, Stream::Err, "takes no value"},
        OptionCase{"WebMissing", {"--web"}, 2, Stream::Err, "--web needs an address"},
        OptionCase{"WebNotAnAddress",
                   {"--web", "config.corvina.cn"},
                   2,
                   Stream::Err,
                   "--web needs an http:// or https:// address"},
        OptionCase{
            "WebWithoutHost", {"--web=http:///bkurl/"}, 2, Stream::Err, "--web needs an http:// or https:// address"},
        OptionCase{
            "WebWithDemo", {"--demo", "--web", "http://127.0.0.1:1/"}, 2, Stream::Err, "--web does not go with --demo"},
        OptionCase{"OffmsgMissing", {"--offmsg"}, 2, Stream::Err, "--offmsg needs an address"},
        OptionCase{"OffmsgPortZero",
                   {"--offmsg", "localhost:0"},
                   2,
                   Stream::Err,
                   "--offmsg needs a host name or IPv4 address"},
        OptionCase{"OffmsgPortTooBig",
                   {"--offmsg=10.0.0.1:65536"},
                   2,
                   Stream::Err,
                   "--offmsg needs a host name or IPv4 address"},
        OptionCase{"OffmsgNoHost", {"--offmsg", ":6000"}, 2, Stream::Err, "--offmsg needs a host name or IPv4 address"},
        OptionCase{
            "OffmsgWithDemo", {"--demo", "--offmsg", "localhost"}, 2, Stream::Err, "--offmsg does not go with --demo"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

}  // namespace
