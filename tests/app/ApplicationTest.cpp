// `corvina` without --demo: the application against the web address given, each screen
// printed as it appears, ended by a signal through its terminate with exit status 0.
#include "ProgramRun.h"

#include "app/Interrupts.h"
#include "peers/base/RefusingPort.h"
#include "peers/web/AccountRoutes.h"
#include "peers/web/RoomListRoutes.h"
#include "peers/web/ServiceWebPeer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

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

struct SignalledRun {
    apptest::ProgramResult result;
    bool asked = false;  // the configuration was asked for
};

// Runs the application with `arguments` against `web` (its home `userHome`, its temporary files
// in `box`) until it has shown its first screen and asked for the configuration, then sends it
// `signal`.
SignalledRun runUntilConfigured(std::vector<std::string> arguments, const fs::path& box, const fs::path& userHome,
                                int signal, peers::ServiceWebPeer& web) {
    std::promise<int> started;
    std::promise<void> shown;  // the first screen was printed
    bool told = false;
    bool screen = false;
    SignalledRun out;
    apptest::ProgramRun run;
    run.arguments = std::move(arguments);
    run.env = apptest::boxedEnvironment(userHome, box);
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
        out.asked = web.waitPath(peers::ServiceWebPeer::kBaseConfigPath, std::chrono::seconds(30)).has_value();
        ::kill(pid, signal);
    });
    out.result = run.run();
    if (!told) started.set_value(0);  // no line at all: nothing to signal
    signaller.join();
    return out;
}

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
    std::vector<std::string> arguments = {"--web", web.baseUrl(), "--offmsg", "localhost:6001"};
    if (c.home) arguments.insert(arguments.end(), {"--home", root.string()});
    const SignalledRun run = runUntilConfigured(arguments, box, userHome, c.signal, web);
    EXPECT_TRUE(run.asked) << "the configuration was not asked for at " << web.baseUrl();
    const apptest::ProgramResult& r = run.result;

    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // No thread outlived the run (the program reports any on standard error).
    EXPECT_EQ(r.err, "");
    // The service answered: nothing says otherwise.
    EXPECT_EQ(r.out.find("cannot be reached"), std::string::npos) << r.out;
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

// The files and folders the program writes in its data root are its own: a link in the place
// of the log, of the sound library's log, of the store's folder or of the configuration's (to a
// file or folder elsewhere, as a system file would be) is set aside, and what it points at
// keeps its bytes and its mode. A web reply of 3 MB goes into the log by its size and head.
TEST(Application, LinksInTheDataRootAreSetAsideAndWhatTheyPointAtIsUntouched) {
    const fs::path box = freshFolder("links");
    const fs::path userHome = box / "user";
    const fs::path root = box / "root";
    const fs::path outside = box / "system";
    fs::create_directories(userHome);
    fs::create_directories(root / "Library" / "Caches");
    fs::create_directories(outside / "folder");
    std::ofstream(outside / "system.log") << "the system's log\n";
    std::ofstream(outside / "openal.conf") << "the system's settings\n";
    std::ofstream(outside / "folder" / "kept") << "kept\n";
    const auto open = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    const auto openFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(outside / "system.log", open);
    fs::permissions(outside / "openal.conf", open);
    fs::permissions(outside / "folder", openFolder);
    fs::create_symlink(outside / "system.log", root / "corvina.log");
    fs::create_symlink(outside / "openal.conf", root / "openal.log");
    fs::create_directory_symlink(outside / "folder", root / "Library" / "Caches" / "Corvina");
    // The folder of the configuration files the program keeps.
    fs::create_directories(outside / "config");
    fs::create_directory_symlink(outside / "config", root / "Library" / "Caches" / "ZodaDizu");

    peers::ServiceWebPeer web;
    web.setBaseConfig(peers::ServiceWebPeer::baseConfigXml({{"127.0.0.1", "1"}}));
    // A reply of 3 MB, which the log names by its size and its head only.
    const std::string reply = "{\"ischeck\":\"0\",\"padding\":\"" + std::string(3 * 1024 * 1024, 'p') + "\"}";
    web.route("/bkurl/baseconfig.aspx", peers::WebReply::json(reply));
    const SignalledRun run = runUntilConfigured(
        {"--web", web.baseUrl(), "--offmsg", "localhost:6001", "--home", root.string()}, box, userHome, SIGTERM, web);
    ASSERT_TRUE(run.result.exited) << run.result.out;
    EXPECT_EQ(run.result.status, 0) << run.result.out << run.result.err;

    const auto text = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto mode = [](const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; };
    EXPECT_EQ(text(outside / "system.log"), "the system's log\n");
    EXPECT_EQ(text(outside / "openal.conf"), "the system's settings\n");
    EXPECT_EQ(mode(outside / "system.log"), open);
    EXPECT_EQ(mode(outside / "openal.conf"), open);
    EXPECT_EQ(mode(outside / "folder"), openFolder);
    std::vector<std::string> inFolder;
    for (const auto& e : fs::directory_iterator(outside / "folder")) inFolder.push_back(e.path().filename().string());
    EXPECT_EQ(inFolder, std::vector<std::string>{"kept"});
    EXPECT_TRUE(fs::is_empty(outside / "config"));

    for (const char* name : {"corvina.log", "openal.log"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / name)));
        EXPECT_EQ(mode(root / name), fs::perms::owner_read | fs::perms::owner_write);
    }
    const std::string log = text(root / "corvina.log");
    EXPECT_NE(log.find("corvina: started"), std::string::npos);
    EXPECT_NE(log.find("loadChcekInfo: {\"ischeck\""), std::string::npos);
    size_t longest = 0;
    for (size_t at = 0, end; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        longest = std::max(longest, end - at);
    }
    EXPECT_LT(longest, 2000u);
    EXPECT_LT(log.size(), 1024u * 1024u);
    const fs::path store = root / "Library" / "Caches" / "Corvina";
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(store)));
    if (fs::exists(store)) {
        EXPECT_EQ(mode(store), fs::perms::owner_all);
    }
    // The links themselves are kept beside, renamed.
    int aside = 0;
    for (const fs::path& folder : {root, root / "Library" / "Caches"})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().find(".aside-") != std::string::npos && fs::is_symlink(e.symlink_status()))
                ++aside;
    EXPECT_EQ(aside, 4);
}

// With the service out of reach (its web root refuses every connection) the console says so once,
// however many of the screens' requests fail after the first; the run still ends cleanly.
TEST(Application, SaysOnceThatTheServiceCannotBeReached) {
    const fs::path box = freshFolder("unreachable");
    const fs::path root = box / "root";
    const peers::RefusingPort nothing;
    ASSERT_NE(nothing.port(), 0);
    const std::string web = fmt::format("http://127.0.0.1:{}/", nothing.port());

    // Ended once the log shows that several requests after the first failed the same way.
    const auto failures = [&] {
        std::ifstream in(root / "corvina.log");
        int count = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("Couldn't connect") != std::string::npos) ++count;
        return count;
    };
    std::promise<int> started;
    bool told = false;
    apptest::ProgramRun run;
    run.arguments = {"--web", web, "--offmsg", "127.0.0.1:9", "--home", root.string(), "--headless"};
    run.env = apptest::boxedEnvironment(box, box);
    run.bound = std::chrono::seconds(60);
    run.onOutLine = [&](const std::string&, int pid) {
        if (!told) started.set_value(pid);
        told = true;
    };
    std::thread signaller([&, future = started.get_future()]() mutable {
        const int pid = future.get();
        if (pid == 0) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (failures() < 3 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_GE(failures(), 3) << "the screens' requests did not fail as they should";
        ::kill(pid, SIGINT);
    });
    const apptest::ProgramResult r = run.run();
    if (!told) started.set_value(0);
    signaller.join();

    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string said = "corvina: the service cannot be reached at " + web + " (";
    const size_t first = r.out.find(said);
    EXPECT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot be reached", first + said.size()), std::string::npos) << r.out;
}

// A fresh data root against a service that hands out a trial account: the account's offer waits
// for a tap, and without a window nothing shows it, so the console says so and what answers it.
TEST(Application, SaysWhenASignInWaitsOnThePerson) {
    const fs::path box = freshFolder("waiting");
    peers::ServiceWebPeer web;
    web.setBaseConfig(peers::ServiceWebPeer::baseConfigXml({{"127.0.0.1", "1"}}));
    // The hall signs in once its first room list has come.
    peers::RoomListRoutes directory(web);
    directory.setRoomClasses({{1, "热门", "", 1}});
    directory.setRooms({{100, "房间", "", "127.0.0.1", "127.0.0.1", "9", 500, 3, 1}});
    peers::AccountRoutes trial(web);
    trial.setAccount({"20001234", "trial-pw", "体验用户"});
    std::promise<int> started;
    std::promise<void> waiting;
    bool told = false, said = false;
    apptest::ProgramRun run;
    run.arguments = {"--web",  web.baseUrl(),           "--offmsg",  "127.0.0.1:9",
                     "--home", (box / "root").string(), "--headless"};
    run.env = apptest::boxedEnvironment(box, box);
    run.bound = std::chrono::seconds(60);
    run.onOutLine = [&](const std::string& line, int pid) {
        if (!told) started.set_value(pid);
        told = true;
        if (!said && line.rfind("sign-in: waits on you", 0) == 0) {
            said = true;
            waiting.set_value();
        }
    };
    std::thread signaller([&, future = started.get_future(), offered = waiting.get_future()]() mutable {
        const int pid = future.get();
        if (pid == 0) return;
        // Sent either way, so that a run that never says it still ends (and the test fails).
        offered.wait_for(std::chrono::seconds(30));
        ::kill(pid, SIGINT);
    });
    const apptest::ProgramResult r = run.run();
    if (!told) started.set_value(0);
    signaller.join();

    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\nsign-in: waits on you: the service handed out the trial account 20001234 (体验用户); only "
                         "its offer in a window answers it (使用新帐号 signs in with it): start this corvina with a "
                         "display\n"),
              std::string::npos)
        << r.out;
}

// SIGTERM ends the program within a second whatever it does: here its main thread waits on
// the disk (its stored settings are a pipe nobody writes into, read at the launch while the
// launch's check of the service is out). The wind-down cannot run there, so the program quits
// at once when the second has passed.
TEST(Application, SigtermEndsABusyProgramWithinASecond) {
    const fs::path box = freshFolder("busy");
    peers::ServiceWebPeer web;
    web.setBaseConfig(peers::ServiceWebPeer::baseConfigXml({{"127.0.0.1", "1"}}));
    const std::string check = "/bkurl/baseconfig.aspx";
    web.injectDelay(check, std::chrono::seconds(30));
    const fs::path settings = box / "root" / "Library" / "Preferences";
    fs::create_directories(settings);
    ASSERT_EQ(::mkfifo((settings / "corvina.plist").c_str(), 0600), 0);
    std::chrono::steady_clock::time_point sentAt;
    std::promise<int> started;
    bool told = false;
    apptest::ProgramRun run;
    run.arguments = {"--web", web.baseUrl(), "--offmsg", "localhost:6001", "--home", (box / "root").string()};
    run.env = apptest::boxedEnvironment(box, box);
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
    EXPECT_GE(took, Interrupts::kWindDownBound * 9 / 10);  // the wind-down had its time
    EXPECT_LT(took,
              Interrupts::kWindDownBound + std::chrono::milliseconds(500 * apptest::kSlowdown) + apptest::kExitScan);
}

}  // namespace
