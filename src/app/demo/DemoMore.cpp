/*
 * Works the more tab inside the live main window: it taps the tab, records the rows, selects one,
 * and hands whatever then tops the navigation stack to the version check. Waiting is done by
 * running the main loop until an alert shows, the caller stops the step or time runs out. Failures
 * found before the tap return at once with nothing to undo; after it, the stack is popped and the
 * hall tab tapped again whether or not the check succeeded.
 */
#include "app/demo/DemoMore.h"

#include "app/demo/DemoCamera.h"
#include "shell/IRootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include "personal/AboutMe.h"
#include "personal/MoreControl.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenRegistry.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// The more tab's rows as its table shows them, " | " between them (asking the data source again
// would make a second cell and move the log-in button out of the shown one).
std::string shownRows(MoreControl& more) {
    auto& table = *more.moreTable();
    std::string rows;
    for (int s = 0; s < more.numberOfSectionsInTableView(table); ++s) {
        for (int r = 0; r < more.tableViewNumberOfRowsInSection(table, s); ++r) {
            auto cell = table.cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(r, s));
            // A row the table has no cell for is left out of the text.
            if (!cell) continue;
            std::string title = cell->textLabel()->text();
            // A cell without a title is taken for the one holding the log-in button, whose current
            // title is shown in brackets instead.
            if (title.empty()) title = "[" + more.loginButton()->titleForState(ControlStates::Normal) + "]";
            const std::string detail = cell->detailTextLabel()->text();
            // The separator goes before every row but the first, and a detail follows its title
            // after a space: title A with detail 1, then title B without one, gives "A 1 | B".
            rows += (rows.empty() ? "" : " | ") + title + (detail.empty() ? "" : " " + detail);
        }
    }
    return rows;
}

// On the about page (`screen`, when it is one), the version check against the web server and
// its answer, which is then closed; false (with the reason) when either did not come.
bool checkVersion(const std::shared_ptr<ViewController>& screen, std::chrono::milliseconds timeout,
                  const std::function<bool()>& stopped, std::string& error, std::vector<std::string>& lines) {
    // The cast gives null both for no screen and for one of another class, so the one test below
    // covers both.
    auto about = std::dynamic_pointer_cast<AboutMe>(screen);
    if (!about) {
        error = "the about row opened no about page";
        return false;
    }
    lines.push_back(fmt::format("关于 → {}: {} {}, version check against the web server",
                                about->navigationItem().title(), about->appNameText()->text(),
                                about->versionText()->text()));
    about->checkNewVersion();
    std::shared_ptr<AlertView> alert;
    platform::RunLoop::main().runUntil(
        [&] {
            alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
            return alert != nullptr || stopped();
        },
        timeout);
    // A stop returns false with the error left untouched, so the caller can tell it from a
    // timeout. An alert that is already up counts as the answer even if the stop came in the same
    // turn.
    if (!alert) {
        if (!stopped()) error = "the version check showed no answer";
        return false;
    }
    DemoCamera::snap(about->className());
    lines.push_back(fmt::format("answer: {} / {}", alert->title(), alert->message()));
    // The answer is closed so that it does not stay on top for later steps. A negative cancel
    // index means there is no cancel button, and the first button is tapped: -1 taps 0, while 1
    // taps 1.
    alert->tapButtonAtIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0);
    return true;
}

}  // namespace

bool DemoMore::run(std::chrono::milliseconds timeout, const std::function<bool()>& stopped, std::string& error) {
    m_lines.clear();
    auto& loop = platform::RunLoop::main();
    // The more tab, chosen on the tab bar.
    auto app = AppDelegate::shared();
    auto root = app ? app->rootViewController() : nullptr;
    auto tabs = app ? app->tabBarController() : nullptr;
    if (!root || !tabs || !root->tabBarView()) {
        error = "the main window has no tab bar";
        return false;
    }
    auto navigation = std::dynamic_pointer_cast<NavigationController>(
        tabs->viewControllers().at(static_cast<size_t>(IRootViewController::kMoreTab)));
    // The top of the stack is examined, so the tab has to be at its more screen when the step
    // starts; with another screen pushed over it the step fails here.
    auto more = navigation ? std::dynamic_pointer_cast<MoreControl>(navigation->topViewController()) : nullptr;
    if (!more) {
        error = "the tab bar has no more tab";
        return false;
    }
    UiTesting::tap(root->tabBarView()->itemAtIndex(IRootViewController::kMoreTab));
    // Pops the about page before leaving the tab, so the more screen is on top again the next time
    // the step runs.
    const auto restore = [&] {
        navigation->popToRootViewControllerAnimated(false);
        UiTesting::tap(root->tabBarView()->itemAtIndex(IRootViewController::kHallTab));
    };
    loop.runOnce();

    auto& table = *more->moreTable();
    m_lines.push_back(fmt::format("{}: {}", more->navigationItem().title(), shownRows(*more)));
    DemoCamera::snap(more->className());

    // The row comes first and the section second, so this is the third row of the second section.
    // Reordering the more tab's rows means changing these numbers too.
    more->tableViewDidSelectRowAtIndexPath(table, IndexPath::indexPathForRowInSection(2, 1));
    loop.runOnce();
    const bool checked = checkVersion(navigation->topViewController(), timeout, stopped, error, m_lines);
    restore();
    return checked;
}
