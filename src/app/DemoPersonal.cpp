/*
 * Walks through the personal tab as a user would: it adds the tab to the tab bar, lists the
 * favourite rooms, looks at the recent visits, enters the first favourite, goes back and, if the
 * room was only hung up, leaves it through the hang-up bar. Each step taps a view and then calls
 * wait(), which turns the main run loop until the expected state shows, so the next step can rely
 * on it. What was seen goes into m_lines. Once the tab is added, the exits run restore() to put
 * the earlier tabs back.
 */
#include "app/DemoPersonal.h"

#include "app/DemoPeers.h"
#include "app/DemoRoom.h"
#include "app/DemoViews.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/UiTesting.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "protocol/room/RoomMessages.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "shell/views/HallViewItem.h"

#include <fmt/format.h>

#include <atomic>
#include <memory>

using namespace platform::ui;
using namespace demoviews;

namespace {

constexpr int kFavoritesTag = 10;  // the personal tab's children: 10 favourites, 11 recent visits
constexpr int kRecentTag = 11;
constexpr int kFirstTileTag = 1001;

// The room tiles a list shows, row by row: "<title> (<texts>)".
std::string tiles(const std::shared_ptr<View>& list) {
    // Hidden tiles are left out, so the result is empty when no tile shows; listShows below uses
    // that to tell a filled list from an empty one.
    std::string out;
    for (const auto& tile : findAll(list, "HallViewItem"))
        if (shown(tile)) out += (out.empty() ? "" : "; ") + shownTexts(tile);
    return out;
}

}  // namespace

bool DemoPersonal::run(DemoPeers& peers, DemoRoom& room, std::chrono::milliseconds timeout,
                       const std::function<bool()>& stopped, std::string& error) {
    m_lines.clear();
    auto& loop = platform::RunLoop::main();
    // True only when done() held before the timeout and no stop was asked for; a stop wins even if
    // done() holds too. A timeout fills error, while a stop leaves it as it was. The seconds in
    // the message are cut to whole ones, so 2500 ms reads as 2.
    const auto wait = [&](const std::function<bool()>& done, const char* what) {
        if (loop.runUntil([&] { return done() || stopped(); }, timeout) && !stopped()) return true;
        if (!stopped()) error = fmt::format("{} did not show within {} seconds", what,
                                            std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
        return false;
    };
    const auto say = [&](std::string line) { m_lines.push_back(std::move(line)); };
    auto app = AppDelegate::shared();
    auto tabs = app ? app->tabBarController() : nullptr;
    auto root = app ? app->rootViewController() : nullptr;
    if (!tabs || !root || !root->tabBarView()) {
        error = "the main window has no tab bar";
        return false;
    }
    // The favourites are given the loopback room's host and port before the personal tab is made,
    // so that the tab's first tile can lead to that room.
    peers.listFavorites(room.service().host(), room.service().port());

    // The shell's tab screens are made by name inside a navigation controller.
    auto personal = ScreenRegistry::makeViewController("PerInformationControl");
    if (!personal) {
        error = "no personal tab is registered";
        return false;
    }
    // A copy of the tab list without the personal tab; restore() hands it back as it was.
    const auto before = tabs->viewControllers();
    auto navigation = NavigationController::initWithRootViewController(personal);
    auto controllers = before;
    controllers.push_back(navigation);
    tabs->setViewControllersAnimated(controllers);
    // The added tab is the last one: with four tabs before, the list holds five and index 4 is
    // chosen.
    tabs->setSelectedIndex(controllers.size() - 1);
    if (auto window = tabs->view()->window()) window->makeKeyAndVisible();
    const auto restore = [&] {
        tabs->setViewControllersAnimated(before);
        tabs->setSelectedIndex(0);
    };
    say("no tab or menu row leads to the personal tab: it is added to the tab bar as the shell adds its tab screens, and "
        "chosen");
    const auto body = personal->view();
    const auto child = [&](int tag) { return findTag(body, tag); };
    const auto listShows = [&](int tag) { return shown(child(tag)) && !tiles(child(tag)).empty(); };
    // The comma runs restore() first and then returns false; the later failures use the same form.
    if (!wait([&] { return listShows(kFavoritesTag); }, "the favourite rooms")) return restore(), false;
    say(fmt::format("{} (the title bar: {}): {}", "我的收藏", shownTexts(personal->navigationItem().titleView()),
                    tiles(child(kFavoritesTag))));

    // The segments are the title view's buttons, tagged 0 to 2.
    const auto segment = [&](int tag) { return findTag(personal->navigationItem().titleView(), tag); };
    // Read before the tap, so that a toast raised by the tap can be told from one left by an
    // earlier step.
    const std::string toastBefore = lastToast();
    UiTesting::tap(segment(1));
    // No room has been entered through this tab yet, so the recent list may have nothing to show;
    // a new toast is accepted in place of tiles.
    if (!wait([&] { return shown(child(kRecentTag)) && (listShows(kRecentTag) || lastToast() != toastBefore); },
              "the recent visits"))
        return restore(), false;
    say(fmt::format("tapped 最近访问: {}", listShows(kRecentTag) ? tiles(child(kRecentTag)) : "toast \"" + lastToast() + "\""));

    // The first favourite: the room-entry procedure pushes the room screen, which enters.
    UiTesting::tap(segment(0));
    if (!wait([&] { return listShows(kFavoritesTag); }, "the favourite rooms again")) return restore(), false;
    auto tile = std::dynamic_pointer_cast<HallViewItem>(findTag(child(kFavoritesTag), kFirstTileTag));
    if (!tile) {
        error = "the favourites show no first tile";
        return restore(), false;
    }
    // Shared with the observer by value, so the flag outlives this call if a notification still
    // holds it. It is atomic, and the observer wakes the main loop, so the report may come from
    // another thread and wait() still tests it promptly.
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Added before the tap so the entry report cannot be missed, and removed right after the wait,
    // before the failure return.
    center.addObserver("PostMessage", this, [entered](const platform::Notification& n) {
        if (n.userInfo["message"].intValue() == WM_ENTERROOM_SUCCESS) {
            entered->store(true);
            platform::RunLoop::main().wakeUp();
        }
    });
    const std::string tileText = shownTexts(tile);
    // A tile with a button of its own is tapped there; otherwise the tile view takes the tap.
    UiTesting::tap(tile->button() ? std::static_pointer_cast<View>(tile->button()) : tile);
    std::shared_ptr<ViewController> screen;
    // Both signs are needed, in either order: another screen on top of the stack, and the report
    // that the room was entered. A pushed screen alone does not prove that the server let the user
    // in.
    const bool pushed = wait(
        [&] {
            screen = navigation->topViewController();
            return screen && screen != personal && entered->load();
        },
        "the favourite room's entry");
    center.removeObserversOf(this);
    if (!pushed) return restore(), false;
    loop.runOnce();
    say(fmt::format("tapped the first favourite ({}): {} pushed, the room entered; its title bar: {}", tileText,
                    screen->className(), shownTexts(screen->navigationItem().titleView())));

    // Back: the room screen goes and its room is hung up.
    auto back = screen->navigationItem().leftBarButtonItem();
    // The tap needs a view to land on, so a back item without a custom view counts as missing.
    if (!back || !back->customView()) {
        error = "the room screen has no back button";
        return restore(), false;
    }
    UiTesting::tap(back->customView());
    if (!wait([&] { return navigation->topViewController() == personal; }, "the personal tab after the room"))
        return restore(), false;
    // A hang-up view held in the global user status means that the room is still connected in the
    // background; without one the room has been left.
    say(fmt::format("tapped the room's back button: the personal tab again; the room is {}",
                    UserStatus::getGlobalUserStatus()->hangupAnchorView() ? "hung up (kept connected)" : "left"));
    UiTesting::tap(segment(1));
    // Unlike the first look at this list, a toast is not enough now: the room just entered has to
    // appear as a tile.
    if (wait([&] { return listShows(kRecentTag); }, "the recent visits"))
        say(fmt::format("tapped 最近访问: {}", tiles(child(kRecentTag))));
    else return restore(), false;

    // The hall's hang-up bar leaves the hung-up room.
    if (UserStatus::getGlobalUserStatus()->hangupAnchorView()) {
        // With no hung-up room this part is skipped and the run still succeeds.
        const auto items = root->tabBarView()->items();
        if (items.empty()) {
            error = "the tab bar has no hall item";
            return restore(), false;
        }
        UiTesting::tap(items.front());
        const auto bar = JBInfoBarManager::sharedManager().hangupBar();
        // The bar may be null, so the condition tests it first; once the wait succeeds, the bar
        // can be used below without another check.
        if (!wait([&] { return bar && !bar->isHidden(); }, "the hang-up bar")) return restore(), false;
        say(fmt::format("tapped the tab bar's hall item: the hang-up bar shows {}", shownTexts(bar)));
        UiTesting::tap(bar->outBtn());
        // The exit is finished only when the user status no longer holds the hang-up view.
        if (!wait([] { return UserStatus::getGlobalUserStatus()->hangupAnchorView() == nullptr; }, "the room's leave"))
            return restore(), false;
        say("tapped the hang-up bar's exit: the room was left");
    }
    restore();
    return true;
}
