// The live room of `corvina --try` used through its real window (run-in-xvfb.sh), as a person
// uses it: input only through the X server, with xdotool at the places the program's view dump
// gives (tests/support/ProgramWindow.h). Each test enters the demo room from the hall and checks
// a way out or a way through: no state the room is left in locks the person in it.
#include "ProgramRun.h"
#include "support/ProgramWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using apptest::ProgramWindow;
using apptest::ShownView;
using apptest::WindowDump;
using std::chrono::seconds;

namespace {

// The program's own times stretch in a slow build.
std::chrono::milliseconds within(seconds bound) { return bound * apptest::kSlowdown; }

// The topmost view of class `cls` (holding `text`) inside the first view of class `container`.
const ShownView* inside(const WindowDump& dump, std::string_view container, std::string_view cls,
                        std::string_view text = {}) {
    const ShownView* found = nullptr;
    for (size_t i = 0; i < dump.views.size(); ++i) {
        if (dump.views[i].cls != container) continue;
        for (size_t k = i + 1; k < dump.views.size() && dump.views[k].depth > dump.views[i].depth; ++k)
            if (dump.views[k].cls == cls && (text.empty() || dump.views[k].holds(text))) found = &dump.views[k];
        break;
    }
    return found;
}

class RoomWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // (A short name: the web engine's sockets live under the home, within a socket path's length.)
        folder = fs::path(std::getenv("CORVINA_HOME")) / "room";
        fs::remove_all(folder);
        fs::create_directories(folder / "user");
        std::string error;
        // A home of its own; anything that would leave the machine meets a closed loopback port.
        ASSERT_TRUE(program.start(apptest::program(), {"--try", "--verbose"},
                                  {{"CORVINA_HOME", ""},
                                   {"HOME", (folder / "user").string()},
                                   {"http_proxy", "http://127.0.0.1:9/"},
                                   {"https_proxy", "http://127.0.0.1:9/"},
                                   {"no_proxy", "127.0.0.1"}},
                                  folder / "run", error))
            << error;
    }
    void TearDown() override {
        if (HasFailure()) {
            std::printf("-- the program's console:\n%s\n", program.console().c_str());
            if (program.last()) std::printf("-- the last view dump:\n%s\n", program.last()->text.c_str());
        }
        if (program.closeWindow()) program.waitExit(within(seconds(10)) + apptest::kExitScan);
        if (!HasFailure()) fs::remove_all(folder);
    }

    // Waits (within `bound`) for a dump where `holds`; fails naming `what` otherwise.
    std::optional<WindowDump> waitFor(const char* what, const std::function<bool(const WindowDump&)>& holds,
                                      seconds bound = seconds(20)) {
        auto dump = program.until(holds, within(bound));
        if (!dump) ADD_FAILURE() << "waited in vain for " << what;
        return dump;
    }
    // Clicks the topmost view `find` gives once one shows; false (a failure) when none did.
    bool clickOn(const char* what, const std::function<const ShownView*(const WindowDump&)>& find,
                 seconds bound = seconds(20)) {
        const auto dump = waitFor(
            what, [&](const WindowDump& d) { return find(d) != nullptr; }, bound);
        return dump && program.click(*find(*dump));
    }
    bool clickOn(const char* cls, const char* text, seconds bound = seconds(20)) {
        return clickOn(
            text, [=](const WindowDump& d) { return d.find(cls, text); }, bound);
    }

    // The signed-in hall, then the demo room from its grid: the host on video.
    bool enterRoom() {
        if (!waitFor(
                "the signed-in hall",
                [](const WindowDump& d) {
                    return d.front == "HallViewControl" && inside(d, "NavigationBar", "Label", "演示用户") &&
                           !d.shows("Toast") && !d.shows("AlertView");
                },
                seconds(60)))
            return false;
        return clickOn("Button", "演艺") && clickOn("Label", "演示房间") &&
               waitFor(
                   "the host on video", [](const WindowDump& d) { return d.front == "AnchorView" && d.frames > 0; },
                   seconds(30));
    }

    // Escape, once, then the screen in front within a few seconds: whether it became `screen`.
    bool escapeLeadsTo(const char* screen) {
        if (!program.keys({"Escape"})) return false;
        return program.until([screen](const WindowDump& d) { return d.front == screen; }, within(seconds(5)))
            .has_value();
    }

    fs::path folder;
    ProgramWindow program;
};

// Room → 辩论 → the + over the microphone → the picture button → 拍照 → "相机不可用" → 确定: the
// room's way back still leads out of it (Escape, as its back button).
TEST_F(RoomWindow, AMissingCameraLeavesTheRoomItsWayBack) {
    ASSERT_TRUE(enterRoom());
    ASSERT_TRUE(clickOn("Button", "辩论"));
    // The debate's posts (a photo needs one before it).
    ASSERT_TRUE(waitFor("the debate's posts", [](const WindowDump& d) { return d.shows("BriskoChatsCell"); }));
    // The + over the microphone: the expanding bar's own button (its last).
    ASSERT_TRUE(clickOn("the debate's +", [](const WindowDump& d) -> const ShownView* {
        const ShownView* bar = d.find("ExpandingButtonBar");
        if (bar == nullptr) return nullptr;
        const ShownView* last = nullptr;
        for (const ShownView* v = bar + 1; v < d.views.data() + d.views.size() && v->depth > bar->depth; ++v)
            if (v->cls == "Button" && v->depth == bar->depth + 1) last = v;
        return last;
    }));
    ASSERT_TRUE(clickOn("ImageView", "bkMenuImage"));
    ASSERT_TRUE(clickOn("AlertButton", "拍照"));
    ASSERT_TRUE(waitFor("the camera's absence", [](const WindowDump& d) { return d.find("AlertView", "相机不可用"); }));
    ASSERT_TRUE(clickOn("AlertButton", "确定"));
    ASSERT_TRUE(waitFor("the alert gone", [](const WindowDump& d) { return !d.shows("AlertView"); }));
    EXPECT_TRUE(escapeLeadsTo("HallViewControl"));
}

}  // namespace
