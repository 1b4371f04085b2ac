#pragma once
// `corvina --try` used through its real window, in an X server of its own (run-in-xvfb.sh), as a
// person uses it: input only through the X server, at the places the program's view dump gives
// (tests/support/ProgramWindow.h). The fixture the window tests of the try start from.

#include "ProgramRun.h"
#include "support/ProgramWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// The program's own times stretch in a slow build.
inline std::chrono::milliseconds within(std::chrono::seconds bound) { return bound * kSlowdown; }

// Nothing over the screens: no toast, no alert, no sheet.
bool clear(const WindowDump& dump);

// The environment of a program whose home is `folder`/user: anything that would leave the
// machine meets a closed loopback port.
std::map<std::string, std::string> homeOf(const std::filesystem::path& folder);

class TryWindow : public ::testing::Test {
protected:
    // Starts `corvina` with `arguments` in the folder `name` of $CORVINA_HOME (made anew; keep
    // the name short: the web engine's sockets live under the home, within a socket path's
    // length), its home and its run's files in there.
    void start(const std::string& name, const std::vector<std::string>& arguments = {"--try", "--verbose"});
    // After a failure, the program's console and its last view dump; then the window is closed
    // and the folder removed (kept after a failure).
    void TearDown() override;

    // Waits (within `bound`) for a dump where `holds`; fails naming `what` otherwise.
    std::optional<WindowDump> waitFor(const char* what, const std::function<bool(const WindowDump&)>& holds,
                                      std::chrono::seconds bound = std::chrono::seconds(20));
    // Clicks the topmost view `find` gives once one shows; false (a failure) when none did.
    bool clickOn(const char* what, const std::function<const ShownView*(const WindowDump&)>& find,
                 std::chrono::seconds bound = std::chrono::seconds(20));
    bool clickOn(const char* cls, const char* text, std::chrono::seconds bound = std::chrono::seconds(20));
    // Clicks the tab of the bottom bar named `tab`.
    bool clickTab(const char* tab);
    // Clicks the button that opens the side menu: the navigation bar's leftmost.
    bool clickMenuButton();
    // Waits for the hall once it has signed the returning user in, with nothing over it.
    bool signedInHall();

    std::filesystem::path folder;
    ProgramWindow program;
};

}  // namespace apptest
