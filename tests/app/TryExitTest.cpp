// `corvina --try` closed while the game lobby shows, a game chosen in it (its connection to the game server reading
// and writing), through its real window in an X server of its own: the program ends with status 0 and leaves no thread
// running at its exit (it would say so on its standard error). Input only through the X server, at the places the
// view dump gives (tests/support/ProgramWindow.h); the lobby's own page is WebKit's, so its first game is clicked where
// the try's lobby page lays it out, and the program's log tells that the page connected and that the choice was sent.
#include "TryWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using apptest::ProgramWindow;
using apptest::ShownView;
using apptest::WindowDump;
using std::chrono::seconds;

namespace {

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TryExit, ClosedOverTheGameLobbyWithAGameChosenLeavesNoThread) {
    const fs::path folder = fs::path(std::getenv("CORVINA_HOME")) / "try-exit";
    fs::remove_all(folder);
    fs::create_directories(folder / "user");
    const fs::path root = folder / "root";
    const fs::path log = root / "corvina.log";
    ProgramWindow program;
    std::string error;
    ASSERT_TRUE(program.start(apptest::program(), {"--try", "--home", root.string()}, apptest::homeOf(folder),
                              folder / "run", error))
        << error;
    // The hall, its banner of the game centre shown and nothing over it.
    const auto hall = program.until(
        [](const WindowDump& d) {
            return d.front == "HallViewControl" && d.windows.size() == 1 && d.find("Carousel") != nullptr;
        },
        apptest::within(seconds(60)));
    ASSERT_TRUE(hall) << program.console();
    ASSERT_TRUE(program.click(*hall->find("Carousel")));
    const auto lobby = program.until(
        [](const WindowDump& d) { return d.front == "HPlatformViewController" && d.find("WebView") != nullptr; },
        apptest::within(seconds(30)));
    ASSERT_TRUE(lobby) << program.console();
    ASSERT_TRUE(program.until(
        [&](const WindowDump&) { return fileText(log).find("HPlatform: connectSocket") != std::string::npos; },
        apptest::within(seconds(30))))
        << fileText(log);
    // The first game's entry: 94 to 154 of the page's 320 points across, below the lobby's bar and its note.
    const ShownView& page = *lobby->find("WebView");
    ShownView firstGame = page;
    const double scale = page.width / 320.0;
    firstGame.y = page.y + static_cast<int>(94 * scale);
    firstGame.height = static_cast<int>(60 * scale);
    // Clicked until the choice goes to the game server (a click before the page heard of its connection does nothing).
    const auto sent = [&] { return fileText(log).find("HPlatform: sendData") != std::string::npos; };
    for (int click = 0; click < 10 && !sent(); ++click) {
        ASSERT_TRUE(program.click(firstGame));
        (void)program.until([&](const WindowDump&) { return sent(); }, apptest::within(seconds(3)));
    }
    ASSERT_TRUE(sent()) << fileText(log);

    ASSERT_TRUE(program.closeWindow());
    const auto status = program.waitExit(apptest::within(seconds(10)) + apptest::kExitScan);
    ASSERT_TRUE(status.has_value()) << "still running after the window was closed";
    EXPECT_EQ(*status, 0) << program.console();
    EXPECT_EQ(program.console().find("threads still running"), std::string::npos) << program.console();
    fs::remove_all(folder);
}

}  // namespace
