/*
 * Puts a freshly made more screen in a window of its own, reads its rows through the table's data
 * source methods, opens the about page from it and waits for the answer to the version check. Each
 * stage leaves a line in m_lines, and picture() saves the two screens on the way. The windows
 * listed at the start are hidden first and come back through the restore lambda, which the later
 * exits call before returning. The main run loop is turned by hand between the steps.
 */
#include "app/DemoMore.h"

#include "personal/AboutMe.h"
#include "personal/MoreControl.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/UiTesting.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenRegistry.h"

#include <fmt/format.h>

#include <fstream>

using namespace platform::ui;

// Saves the current screen as a PNG and its view tree as text under one stem: with m_pictures at 0
// and the name AboutMe that is screen-more-0-AboutMe. The number moves on only when the PNG was
// written, so a failed picture leaves no text file and no gap.
void DemoMore::picture(const std::filesystem::path& out, const std::string& name) {
    const std::string stem = fmt::format("screen-more-{}-{}", m_pictures, name);
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (!UiTesting::writePng(out / (stem + ".png"))) return;
    std::ofstream(out / (stem + ".txt")) << UiTesting::dumpTree();
    ++m_pictures;
}

bool DemoMore::run(const std::filesystem::path& out, std::chrono::milliseconds timeout,
                   const std::function<bool()>& stopped, std::string& error) {
    m_lines.clear();
    auto& loop = platform::RunLoop::main();
    auto more = std::dynamic_pointer_cast<MoreControl>(ScreenRegistry::makeViewController("MoreControl"));
    if (!more) {
        error = "no more tab is registered";
        return false;
    }
    // The windows shown now step aside while the more tab shows.
    auto app = AppDelegate::shared();
    auto& application = Application::sharedApplication();
    // Taken before the new window exists: makeKeyAndVisible below changes the key window, and the
    // list must not include the new one.
    const auto keyWindow = application.keyWindow();
    const auto shown = application.windows();
    for (const auto& w : shown) w->setHidden(true);
    const auto restore = [&] {
        for (const auto& w : shown) w->setHidden(false);
        if (keyWindow) keyWindow->makeKeyAndVisible();
    };
    auto window = Window::make(Screen::mainScreen().bounds());
    auto navigation = NavigationController::initWithRootViewController(more);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    loop.runOnce();

    auto& table = *more->moreTable();
    std::string rows;
    for (int s = 0; s < more->numberOfSectionsInTableView(table); ++s) {
        for (int r = 0; r < more->tableViewNumberOfRowsInSection(table, s); ++r) {
            auto cell = more->tableViewCellForRowAtIndexPath(table, IndexPath::indexPathForRowInSection(r, s));
            std::string title = cell->textLabel()->text();
            // A row with an empty title is shown as the login button's title in brackets. Rows A
            // and B, the second with detail x, give "A | B x".
            if (title.empty()) title = "[" + more->loginButton()->titleForState(ControlStates::Normal) + "]";
            const std::string detail = cell->detailTextLabel()->text();
            rows += (rows.empty() ? "" : " | ") + title + (detail.empty() ? "" : " " + detail);
        }
    }
    m_lines.push_back(fmt::format("{}: {}", more->navigationItem().title(), rows));
    picture(out, more->className());

    // The arguments are row, then section: this picks the third row of the second section.
    more->tableViewDidSelectRowAtIndexPath(table, IndexPath::indexPathForRowInSection(2, 1));
    loop.runOnce();
    auto about = std::dynamic_pointer_cast<AboutMe>(navigation->topViewController());
    if (!about) {
        error = "the about row opened no about page";
        restore();
        return false;
    }
    m_lines.push_back(fmt::format("关于 → {}: {} {}, version check against the web server", about->navigationItem().title(),
                                  about->appNameText()->text(), about->versionText()->text()));
    about->checkNewVersion();
    std::shared_ptr<AlertView> alert;
    // Ends on an alert, a stop or the timeout. Without an alert, a stop leaves error untouched, so
    // only the timeout sets a reason.
    loop.runUntil(
        [&] {
            alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
            return alert != nullptr || stopped();
        },
        timeout);
    if (!alert) {
        if (!stopped()) error = "the version check showed no answer";
        restore();
        return false;
    }
    picture(out, about->className());
    m_lines.push_back(fmt::format("answer: {} / {}", alert->title(), alert->message()));
    // With a negative cancel index, button 0 is tapped instead.
    alert->tapButtonAtIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0);
    navigation->popToRootViewControllerAnimated(false);
    loop.runOnce();
    // The main window again, with the tab bar the about row hid.
    window->setHidden(true);
    if (app && app->tabBarController()) {
        for (const auto& v : app->tabBarController()->view()->subviews())
            if (std::dynamic_pointer_cast<TabBar>(v)) v->setHidden(false);
    }
    restore();
    return true;
}
