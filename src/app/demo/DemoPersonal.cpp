#include "app/demo/DemoPersonal.h"

#include "app/demo/DemoCamera.h"
#include "app/demo/DemoPeers.h"
#include "app/demo/DemoRoom.h"
#include "app/demo/DemoViews.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/UiTesting.h"
#include "protocol/room/RoomMessages.h"
#include "room/AnchorView.h"
#include "room/RoomNotifications.h"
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
    std::string out;
    for (const auto& tile : findAll(list, "HallViewItem"))
        if (shown(tile)) out += (out.empty() ? "" : "; ") + shownTexts(tile);
    return out;
}

}  // namespace

bool DemoPersonal::run(DemoPeers& peers, DemoRoom& room, std::chrono::milliseconds timeout,
                       const std::function<bool()>& stopped, std::string& error) {
    m_lines.clear();
    const auto wait = [&](const std::function<bool()>& done, const char* what) {
        return waitToShow(done, what, timeout, stopped, error);
    };
    const auto say = [&](std::string line) { m_lines.push_back(std::move(line)); };
    auto app = AppDelegate::shared();
    auto tabs = app ? app->tabBarController() : nullptr;
    auto root = app ? app->rootViewController() : nullptr;
    if (!tabs || !root || !root->tabBarView()) {
        error = "the main window has no tab bar";
        return false;
    }
    peers.listFavorites(room.service().host(), room.service().port());

    // The personal tab, chosen on the tab bar.
    auto navigation = std::dynamic_pointer_cast<NavigationController>(
        tabs->viewControllers().at(static_cast<size_t>(IRootViewController::kPersonalTab)));
    auto personal = navigation ? navigation->topViewController() : nullptr;
    if (!personal) {
        error = "the tab bar has no personal tab";
        return false;
    }
    UiTesting::tap(root->tabBarView()->itemAtIndex(IRootViewController::kPersonalTab));
    const auto restore = [&] { UiTesting::tap(root->tabBarView()->itemAtIndex(IRootViewController::kHallTab)); };
    say("tapped 我的 on the tab bar: the personal tab");
    const auto body = personal->view();
    const auto child = [&](int tag) { return findTag(body, tag); };
    // A list shows its tiles once its "加载中..." indicator is gone.
    // The chosen list is the body's front view; it shows its tiles once its "加载中..." is gone.
    const auto inFront = [&](int tag) { return !body->subviews().empty() && body->subviews().back()->tag() == tag; };
    const auto listShows = [&](int tag) {
        return inFront(tag) && shown(child(tag)) && !tiles(child(tag)).empty() &&
               findAll(child(tag), "ProgressHUD").empty();
    };
    if (!wait([&] { return listShows(kFavoritesTag); }, "the favourite rooms")) {
        error += fmt::format(" (front {}, indicators {}, tiles \"{}\")",
                             body->subviews().empty() ? -1 : body->subviews().back()->tag(),
                             findAll(body, "ProgressHUD").size(), tiles(body));
        return restore(), false;
    }
    say(fmt::format("{} (the title bar: {}): {}", "我的收藏", shownTexts(personal->navigationItem().titleView()),
                    tiles(child(kFavoritesTag))));
    DemoCamera::snap(personal->className());

    // The segments are the title view's buttons, tagged 0 to 2.
    const auto segment = [&](int tag) {
        return findView(personal->navigationItem().titleView(),
                        [tag](const View& v) { return v.tag() == tag && dynamic_cast<const Button*>(&v) != nullptr; });
    };
    const std::string toastBefore = lastToast();
    UiTesting::tap(segment(1));
    if (!wait([&] { return inFront(kRecentTag) && (listShows(kRecentTag) || lastToast() != toastBefore); },
              "the recent visits"))
        return restore(), false;
    say(fmt::format("tapped 最近访问: {}",
                    listShows(kRecentTag) ? tiles(child(kRecentTag)) : "toast \"" + lastToast() + "\""));

    // The first favourite: the room-entry procedure pushes the room screen, which enters.
    UiTesting::tap(segment(0));
    if (!wait([&] { return listShows(kFavoritesTag); }, "the favourite rooms again")) return restore(), false;
    auto tile = std::dynamic_pointer_cast<HallViewItem>(findTag(child(kFavoritesTag), kFirstTileTag));
    if (!tile) {
        error = "the favourites show no first tile";
        return restore(), false;
    }
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kPostMessage, this, [entered](const platform::Notification& n) {
        if (n.userInfo["message"].intValue() == WM_ENTERROOM_SUCCESS) {
            entered->store(true);
            platform::RunLoop::main().wakeUp();
        }
    });
    // The screen as it is drawn: its cells laid out to their rows' height.
    if (auto window = tile->window()) window->layoutIfNeeded();
    const std::string tileText = shownTexts(tile);
    // The first row starts under the navigation bar: the tile is tapped on its visible lower part.
    const std::shared_ptr<View> target = tile->button() ? std::static_pointer_cast<View>(tile->button()) : tile;
    const auto size = target->bounds().size;
    if (!UiTesting::tapAt(target, Point{size.width / 2, size.height - 15})) {
        error = "the tap on the first favourite's tile did not reach it";
        center.removeObserversOf(this);
        return restore(), false;
    }
    std::shared_ptr<ViewController> screen;
    const bool pushed = wait(
        [&] {
            screen = navigation->topViewController();
            return screen && screen != personal && entered->load();
        },
        "the favourite room's entry");
    center.removeObserversOf(this);
    if (!pushed) return restore(), false;
    // The push slides the room screen in; the pilot waits until it shows at the window's left
    // edge (other animations, a marquee still passing, may run on).
    if (!wait(
            [&] {
                return screen->isViewLoaded() && shown(screen->view()) && screen->view()->window() != nullptr &&
                       screen->view()->convertPointToView({0, 0}, nullptr).x == 0;
            },
            "the room screen"))
        return restore(), false;
    say(fmt::format(
        "tapped the first favourite ({}): {} pushed, the room entered; its title bar: {}", tileText,
        std::dynamic_pointer_cast<AnchorView>(screen) ? "the room screen (AnchorView)" : screen->className(),
        shownTexts(screen->navigationItem().titleView())));

    // Back: the room screen goes and its room is hung up.
    auto back = screen->navigationItem().leftBarButtonItem();
    if (!back || !back->customView()) {
        error = "the room screen has no back button";
        return restore(), false;
    }
    if (auto window = back->customView()->window()) window->layoutIfNeeded();
    if (!UiTesting::tap(back->customView())) {
        error = "the tap on the room's back button did not reach it";
        return restore(), false;
    }
    if (!wait([&] { return navigation->topViewController() == personal; }, "the personal tab after the room"))
        return restore(), false;
    say(fmt::format("tapped the room's back button: the personal tab again; the room is {}",
                    UserStatus::getGlobalUserStatus()->hangupAnchorView() ? "hung up (kept connected)" : "left"));
    UiTesting::tap(segment(1));
    if (wait([&] { return listShows(kRecentTag); }, "the recent visits"))
        say(fmt::format("tapped 最近访问: {}", tiles(child(kRecentTag))));
    else
        return restore(), false;

    // The hall's hang-up bar leaves the hung-up room.
    if (UserStatus::getGlobalUserStatus()->hangupAnchorView()) {
        const auto items = root->tabBarView()->items();
        if (items.empty()) {
            error = "the tab bar has no hall item";
            return restore(), false;
        }
        if (auto window = items.front()->window()) window->layoutIfNeeded();
        if (!UiTesting::tap(items.front())) {
            error = "the tap on the tab bar's hall item did not reach it";
            return restore(), false;
        }
        const auto bar = JBInfoBarManager::sharedManager().hangupBar();
        if (!wait([&] { return bar && !bar->isHidden(); }, "the hang-up bar")) return restore(), false;
        say(fmt::format("tapped the tab bar's hall item: the hang-up bar shows {}", shownTexts(bar)));
        UiTesting::tap(bar->outBtn());
        if (!wait([] { return UserStatus::getGlobalUserStatus()->hangupAnchorView() == nullptr; }, "the room's leave"))
            return restore(), false;
        say("tapped the hang-up bar's exit: the room was left");
    }
    restore();
    return true;
}
