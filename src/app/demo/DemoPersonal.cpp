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
#include "room/road/RoomNotifications.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"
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

// The personal tab as the pilot goes through it: how it waits and tells, the tab bar, the tab's
// navigation stack and its screen.
struct Tab {
    std::function<bool(const std::function<bool()>&, const char*)> wait;
    std::vector<std::string>& lines;
    std::string& error;
    std::shared_ptr<IRootViewController> root;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<ViewController> personal;
    std::shared_ptr<View> body;

    void say(std::string line) const { lines.push_back(std::move(line)); }
    std::shared_ptr<View> child(int tag) const { return findTag(body, tag); }
    // The chosen list is the body's front view; it shows its tiles once its "加载中..." is gone.
    bool inFront(int tag) const { return !body->subviews().empty() && body->subviews().back()->tag() == tag; }
    bool listShows(int tag) const {
        return inFront(tag) && shown(child(tag)) && !tiles(child(tag)).empty() &&
               findAll(child(tag), "ProgressHUD").empty();
    }
    // The segments are the title view's buttons, tagged 0 to 2.
    std::shared_ptr<View> segment(int tag) const {
        return findView(personal->navigationItem().titleView(),
                        [tag](const View& v) { return v.tag() == tag && dynamic_cast<const Button*>(&v) != nullptr; });
    }
};

// The favourite rooms as the tab opens, then the recent visits.
bool readLists(const Tab& tab) {
    if (!tab.wait([&] { return tab.listShows(kFavoritesTag); }, "the favourite rooms")) {
        tab.error += fmt::format(" (front {}, indicators {}, tiles \"{}\")",
                                 tab.body->subviews().empty() ? -1 : tab.body->subviews().back()->tag(),
                                 findAll(tab.body, "ProgressHUD").size(), tiles(tab.body));
        return false;
    }
    tab.say(fmt::format("{} (the title bar: {}): {}", texts::kMyFavourites,
                        shownTexts(tab.personal->navigationItem().titleView()), tiles(tab.child(kFavoritesTag))));
    DemoCamera::snap(tab.personal->className());
    const std::string toastBefore = lastToast();
    UiTesting::tap(tab.segment(1));
    if (!tab.wait([&] { return tab.inFront(kRecentTag) && (tab.listShows(kRecentTag) || lastToast() != toastBefore); },
                  "the recent visits"))
        return false;
    tab.say(fmt::format("tapped 最近访问: {}",
                        tab.listShows(kRecentTag) ? tiles(tab.child(kRecentTag)) : "toast \"" + lastToast() + "\""));
    return true;
}

// Whether a pushed screen shows at the window's left edge.
bool slidIn(ViewController& screen) {
    return screen.isViewLoaded() && shown(screen.view()) && screen.view()->window() != nullptr &&
           screen.view()->convertPointToView({0, 0}, nullptr).x == 0;
}

// The first favourite tapped: the room-entry procedure pushes the room screen, which enters
// the room; the screen pushed (null when it did not come).
std::shared_ptr<ViewController> enterFirstFavourite(const Tab& tab, const void* observer) {
    UiTesting::tap(tab.segment(0));
    if (!tab.wait([&] { return tab.listShows(kFavoritesTag); }, "the favourite rooms again")) return nullptr;
    auto tile = std::dynamic_pointer_cast<HallViewItem>(findTag(tab.child(kFavoritesTag), kFirstTileTag));
    if (!tile) {
        tab.error = "the favourites show no first tile";
        return nullptr;
    }
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kPostMessage, observer, [entered](const platform::Notification& n) {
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
        tab.error = "the tap on the first favourite's tile did not reach it";
        center.removeObserversOf(observer);
        return nullptr;
    }
    std::shared_ptr<ViewController> screen;
    const bool pushed = tab.wait(
        [&] {
            screen = tab.navigation->topViewController();
            return screen && screen != tab.personal && entered->load();
        },
        "the favourite room's entry");
    center.removeObserversOf(observer);
    if (!pushed) return nullptr;
    // The push slides the room screen in; the pilot waits until it shows at the window's left
    // edge (other animations, a marquee still passing, may run on).
    if (!tab.wait([&] { return slidIn(*screen); }, "the room screen")) return nullptr;
    tab.say(fmt::format(
        "tapped the first favourite ({}): {} pushed, the room entered; its title bar: {}", tileText,
        std::dynamic_pointer_cast<AnchorView>(screen) ? "the room screen (AnchorView)" : screen->className(),
        shownTexts(screen->navigationItem().titleView())));
    return screen;
}

// Back: the room screen goes and its room is hung up; the recent visits then.
bool backFromRoom(const Tab& tab, const std::shared_ptr<ViewController>& screen) {
    auto back = screen->navigationItem().leftBarButtonItem();
    if (!back || !back->customView()) {
        tab.error = "the room screen has no back button";
        return false;
    }
    if (auto window = back->customView()->window()) window->layoutIfNeeded();
    if (!UiTesting::tap(back->customView())) {
        tab.error = "the tap on the room's back button did not reach it";
        return false;
    }
    if (!tab.wait([&] { return tab.navigation->topViewController() == tab.personal; },
                  "the personal tab after the room"))
        return false;
    tab.say(fmt::format("tapped the room's back button: the personal tab again; the room is {}",
                        UserStatus::getGlobalUserStatus()->hangupAnchorView() ? "hung up (kept connected)" : "left"));
    UiTesting::tap(tab.segment(1));
    if (!tab.wait([&] { return tab.listShows(kRecentTag); }, "the recent visits")) return false;
    tab.say(fmt::format("tapped 最近访问: {}", tiles(tab.child(kRecentTag))));
    return true;
}

// The hall's hang-up bar leaves the hung-up room.
bool leaveHungUpRoom(const Tab& tab) {
    if (!UserStatus::getGlobalUserStatus()->hangupAnchorView()) return true;
    const auto items = tab.root->tabBarView()->items();
    if (items.empty()) {
        tab.error = "the tab bar has no hall item";
        return false;
    }
    if (auto window = items.front()->window()) window->layoutIfNeeded();
    if (!UiTesting::tap(items.front())) {
        tab.error = "the tap on the tab bar's hall item did not reach it";
        return false;
    }
    const auto bar = JBInfoBarManager::sharedManager().hangupBar();
    if (!tab.wait([&] { return bar && !bar->isHidden(); }, "the hang-up bar")) return false;
    tab.say(fmt::format("tapped the tab bar's hall item: the hang-up bar shows {}", shownTexts(bar)));
    UiTesting::tap(bar->outBtn());
    if (!tab.wait([] { return UserStatus::getGlobalUserStatus()->hangupAnchorView() == nullptr; }, "the room's leave"))
        return false;
    tab.say("tapped the hang-up bar's exit: the room was left");
    return true;
}

}  // namespace

bool DemoPersonal::run(DemoPeers& peers, DemoRoom& room, std::chrono::milliseconds timeout,
                       const std::function<bool()>& stopped, std::string& error) {
    m_lines.clear();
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
    m_lines.push_back("tapped 我的 on the tab bar: the personal tab");
    const Tab tab{[&](const std::function<bool()>& done, const char* what) {
                      return waitToShow(done, what, timeout, stopped, error);
                  },
                  m_lines,
                  error,
                  root,
                  navigation,
                  personal,
                  personal->view()};
    bool ok = readLists(tab);
    if (ok) {
        const auto screen = enterFirstFavourite(tab, this);
        ok = screen && backFromRoom(tab, screen) && leaveHungUpRoom(tab);
    }
    UiTesting::tap(root->tabBarView()->itemAtIndex(IRootViewController::kHallTab));
    return ok;
}
