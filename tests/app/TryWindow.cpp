/*
 * Drives the program through its window for the tests built on the fixture. A test first calls
 * start, which gives the program a fresh folder, then the click and wait helpers, which all go
 * through waitFor and so poll view dumps until a condition holds or the time is up. TearDown ends
 * the run, and a failure recorded anywhere decides what it prints and keeps.
 */
#include "TryWindow.h"

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;
using std::chrono::seconds;

namespace apptest {

bool clear(const WindowDump& d) {
    return !d.shows("Toast") && !d.shows("AlertView") && !d.shows("ActionSheet") && !d.shows("WDActionSheet");
}

std::map<std::string, std::string> homeOf(const fs::path& folder) { return boxedEnvironment(folder / "user"); }

void TryWindow::start(const std::string& name, const std::vector<std::string>& arguments) {
    folder = fs::path(std::getenv("CORVINA_HOME")) / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "user");
    std::string error;
    // A failed ASSERT leaves only this method, so the calling test runs on unless it checks for
    // the failure itself.
    ASSERT_TRUE(program.start(apptest::program(), arguments, homeOf(folder), folder / "run", error)) << error;
}

void TryWindow::TearDown() {
    if (HasFailure()) {
        std::printf("-- the program's console:\n%s\n", program.console().c_str());
        if (program.last()) std::printf("-- the last view dump:\n%s\n", program.last()->text.c_str());
    }
    // The program must be gone before its folder is removed, or it could still be writing there.
    if (program.closeWindow()) program.waitExit(within(seconds(10)) + kExitScan);
    if (!HasFailure() && !folder.empty()) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

std::optional<WindowDump> TryWindow::waitFor(const char* what, const std::function<bool(const WindowDump&)>& holds,
                                             seconds bound) {
    auto dump = program.until(holds, within(bound));
    if (!dump) ADD_FAILURE() << "waited in vain for " << what;
    return dump;
}

bool TryWindow::clickOn(const char* what, const std::function<const ShownView*(const WindowDump&)>& find,
                        seconds bound) {
    const auto dump = waitFor(
        what, [&](const WindowDump& d) { return find(d) != nullptr; }, bound);
    // The view pointer leads into the dump, so the dump is held here until the click is done. The
    // finder runs twice on it and must give the same answer both times.
    return dump && program.click(*find(*dump));
}

bool TryWindow::clickOn(const char* cls, const char* text, seconds bound) {
    return clickOn(
        text, [=](const WindowDump& d) { return d.find(cls, text); }, bound);
}

bool TryWindow::clickMenuButton() {
    return clickOn("the menu button", [](const WindowDump& d) -> const ShownView* {
        const ShownView* bar = d.find("NavigationBar");
        if (bar == nullptr) return nullptr;
        const ShownView* left = nullptr;
        // Views lie in one flat list, each followed by its descendants at greater depth. With the
        // bar at depth 3 and then 4, 5, 4, 3, the walk takes three views and stops at the second
        // 3. Of buttons with equal x the first stays.
        for (const ShownView* v = bar + 1; v < d.views.data() + d.views.size() && v->depth > bar->depth; ++v)
            if (v->cls == "Button" && (left == nullptr || v->x < left->x)) left = v;
        return left;
    });
}

bool TryWindow::clickTab(const char* tab) {
    return clickOn(tab, [tab](const WindowDump& d) { return d.inside("SSCustomTabBarView", "Label", tab); });
}

bool TryWindow::signedInHall() {
    return waitFor(
               "the signed-in hall",
               [](const WindowDump& d) {
                   return d.front == "HallViewControl" && d.inside("NavigationBar", "Label", "演示用户") && clear(d);
               },
               seconds(60))
        .has_value();
}

}  // namespace apptest
