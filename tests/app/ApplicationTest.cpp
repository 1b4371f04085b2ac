// `corvina` without --demo: the application against the web address given, each screen
// printed as it appears, ended by a signal through its terminate with exit status 0.
#include "ProgramRun.h"

#include "peers/web/ServiceWebPeer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path freshFolder(const std::string& name) {
    const fs::path dir = fs::path(std::getenv("CORVINA_HOME")) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct SignalCase {
    const char* name;
    int signal;
    bool home;  // --home given; else the default data root under HOME
};

class PlainRun : public ::testing::TestWithParam<SignalCase> {};

// The configuration comes from the loopback web peer named by --web, the offline-message
// server is the one named by --offmsg; once the configuration has been asked for, the signal
// ends the run.
TEST_P(PlainRun, ReachesTheConfigurationAtWebAndEndsCleanlyOnTheSignal) {
    const SignalCase& c = GetParam();
    const fs::path box = freshFolder(std::string("plain-") + c.name);
    const fs::path userHome = box / "user";
    const fs::path root = c.home ? box / "root" : userHome / ".local" / "share" / "corvina";
    fs::create_directories(userHome);
    if (c.home) {
        // A root an earlier run left open to others: the start makes it private again.
        fs::create_directories(root / "Library" / "Caches");
        std::ofstream(root / "corvina.log") << "earlier\n";
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(root / "corvina.log", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                  fs::perms::others_read);
    }
    peers::ServiceWebPeer web;
    web.setBaseConfig(peers::ServiceWebPeer::baseConfigXml({{"127.0.0.1", "1"}}));

    std::promise<int> started;
    std::promise<void> shown;  // the first screen was printed
    bool told = false;
    bool screen = false;
    apptest::ProgramRun run;
    run.arguments = {"--web", web.baseUrl(), "--offmsg", "localhost:6001"};
    if (c.home) run.arguments.insert(run.arguments.end(), {"--home", root.string()});
    // The service's other hosts (pictures, statistics) stay the built-in ones: a proxy on a
    // closed loopback port refuses them at once, so that no request leaves the machine and
    // none waits on a name lookup.
    run.env = {{"CORVINA_HOME", ""},
               {"HOME", userHome.string()},
               {"TMPDIR", box.string()},
               {"http_proxy", "http://127.0.0.1:9/"},
               {"https_proxy", "http://127.0.0.1:9/"},
               {"no_proxy", "127.0.0.1"}};
    run.bound = std::chrono::seconds(60);
    run.onOutLine = [&](const std::string& line, int pid) {
        if (!told) started.set_value(pid);
        told = true;
        if (!screen && line.rfind("screen 1: ", 0) == 0) {
            shown.set_value();
            screen = true;
        }
    };
    std::thread signaller([&, future = started.get_future(), first = shown.get_future()]() mutable {
        const int pid = future.get();
        if (pid == 0) return;
        first.wait_for(std::chrono::seconds(30));
        // Sent either way, so that a run that never asks still ends (and the test fails).
        const bool asked = web.waitPath(peers::ServiceWebPeer::kBaseConfigPath, std::chrono::seconds(30)).has_value();
        EXPECT_TRUE(asked) << "the configuration was not asked for at " << web.baseUrl();
        ::kill(pid, c.signal);
    });
    const apptest::ProgramResult r = run.run();
    if (!told) started.set_value(0);  // no line at all: nothing to signal
    signaller.join();

    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // No thread outlived the run (the program reports any on standard error).
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("corvina: the application against " + web.baseUrl()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("offline messages: localhost:6001\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("data root: " + root.string() + "\n"), std::string::npos) << r.out;
    // The first screen, the hall, with its view tree condensed.
    EXPECT_NE(r.out.find("screen 1: HallViewControl\n  View\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(c.signal == SIGINT ? "SIGINT" : "SIGTERM") + ": the application terminates"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(root / "corvina.log"));
    // The data root and the store's folder are the user's alone, the log and the store too.
    const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(root), fs::perms::owner_all);
    EXPECT_EQ(mode(root / "corvina.log"), fs::perms::owner_read | fs::perms::owner_write);
    const fs::path store = root / "Library" / "Caches" / "Corvina";
    if (fs::exists(store / "corvina.db")) {
        EXPECT_EQ(mode(store), fs::perms::owner_all);
        EXPECT_EQ(mode(store / "corvina.db"), fs::perms::owner_read | fs::perms::owner_write);
    }
}

INSTANTIATE_TEST_SUITE_P(Application, PlainRun,
                         ::testing::Values(SignalCase{"SigintWithHome", SIGINT, true},
                                           SignalCase{"SigtermDefaultRoot", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGTERM ends the program within a second whatever it does: here its main thread waits on
// the launch's check of the service (answered only after 30 s). The wind-down cannot run
// there, so the program quits at once when the second has passed.
TEST(Application, SigtermEndsABusyProgramWithinASecond) {
    const fs::path box = freshFolder("busy");
    peers::ServiceWebPeer web;
    web.setBaseConfig(peers::ServiceWebPeer::baseConfigXml({{"127.0.0.1", "1"}}));
    const std::string check = "/bkurl/baseconfig.aspx";
    web.injectDelay(check, std::chrono::seconds(30));
    std::chrono::steady_clock::time_point sentAt;
    std::promise<int> started;
    bool told = false;
    apptest::ProgramRun run;
    run.arguments = {"--web", web.baseUrl(), "--offmsg", "localhost:6001", "--home", (box / "root").string()};
    run.env = {{"CORVINA_HOME", ""},
               {"HOME", box.string()},
               {"TMPDIR", box.string()},
               {"http_proxy", "http://127.0.0.1:9/"},
               {"https_proxy", "http://127.0.0.1:9/"},
               {"no_proxy", "127.0.0.1"}};
    run.bound = std::chrono::seconds(60);
    run.onOutLine = [&](const std::string&, int pid) {
        if (!told) started.set_value(pid);
        told = true;
    };
    std::thread signaller([&, future = started.get_future()]() mutable {
        const int pid = future.get();
        if (pid == 0) return;
        const bool asked = web.waitPath(check, std::chrono::seconds(30)).has_value();
        EXPECT_TRUE(asked) << "the launch's check was not asked for";
        sentAt = std::chrono::steady_clock::now();
        ::kill(pid, SIGTERM);
    });
    const apptest::ProgramResult r = run.run();
    const auto ended = std::chrono::steady_clock::now();
    if (!told) started.set_value(0);
    signaller.join();

    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.out << r.err;
    EXPECT_NE(r.out.find("did not wind down in time; quitting at once"), std::string::npos) << r.out;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - sentAt);
    EXPECT_GE(took.count(), 900);  // the wind-down had its second
    EXPECT_LT(took.count(), 1500 * apptest::kSlowdown);
}

}  // namespace
