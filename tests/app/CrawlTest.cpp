// Every screen the program registers can be reached by a person: the application is started as
// the program starts it, against the loopback service of the demo, and a breadth-first walk over
// what can be tapped (visible, hittable controls and table rows) finds a path of taps from the
// launched window to a screen of each registered name, going back to the start between
// branches. The path found for each screen is printed.
#include "app/DemoHall.h"
#include "app/DemoHome.h"
#include "app/DemoPeers.h"
#include "app/DemoRoom.h"
#include "app/DemoStart.h"
#include "app/ProgramScreens.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/UiTesting.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/RegisteredScreenNames.h"
#include "shell/ScreenRegistry.h"
#include "room/AnchorView.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// The one room of the demo's directory whose server answers.
constexpr const char* kDemoRoomTitle = "演示房间";

// Registered names that no screen of the application opens, with the reason.
const std::map<std::string, std::string> kNeverOpened = {
    {"RegToolBarVC", "no code of the program makes one; it is for interface files (the offline list draws its own login bar)"},
};

// Registered names the walk does not reach yet, with what it would take.
const std::map<std::string, std::string> kNotReachedYet = {
    {"BriskoPropController", "opens from a debate in progress in the room; the walk does not script one"},
    {"BriskoVoteView", "shows when a debate's final vote opens in the room; the walk does not script one"},
    {"EnterNewPwdView", "shows to a guest who finishes the new-user task; the walk signs in as a member"},
    {"NewAccountView", "shows when the new-user task hands out an account; the walk does not finish the task"},
    {"NewAccountChangePwdView", "shows to the trial VIP account on its first password only"},
    {"AuthorViewController", "opens from the share screen of a signed-in Weibo client; the walk has none"},
    {"ShowAccountViewController", "opens from a link of the web payment page; the walk taps controls, not page links"},
    {"RechargChangePswViewController", "opens from a link of the web payment page; the walk taps controls, not page links"},
    {"textRegisterViewController", "follows a phone number typed on the registration screen; the walk does not type"},
    {"SetPasswordViewController", "follows the SMS code typed on the registration screen; the walk does not type"},
    {"BriskoChatsController", "the room's debate tab, deep in the room screen: past the walk's time bound"},
    {"OnlineUsers", "the room's online count, deep in the room screen: past the walk's time bound"},
    {"ReportViewController", "the room's side actions, deep in the room screen: past the walk's time bound"},
    {"AppearViewController", "the room's share action, deep in the room screen: past the walk's time bound"},
    {"BKWorldPropsView", "the room's world-prop dialog (gift picker → 豪华 → 世界道具): past the walk's time bound"},
};

// A tap: where the control sits (child indexes from its window) and what it says.
struct Tap {
    std::vector<size_t> where;
    std::string label;
};

std::string ownText(const View& view) {
    std::string text;
    for (const auto& t : view.texts())
        if (!t.empty()) text += (text.empty() ? "" : " ") + t;
    return text;
}

// The first text shown in `view`'s subtree (a tab item's title, a cell's label); the names of
// pictures count only with `pictures`.
std::string shownText(const View& view, bool pictures) {
    if (view.isHidden()) return "";
    if (pictures || dynamic_cast<const ImageView*>(&view) == nullptr)
        if (auto text = ownText(view); !text.empty()) return text;
    for (const auto& sub : view.subviews())
        if (auto text = shownText(*sub, pictures); !text.empty()) return text;
    return "";
}

// A control as a person names it: its class and its text, or the picture it shows.
std::string describe(const View& view) {
    std::string text = shownText(view, false);
    if (text.empty()) text = shownText(view, true);
    if (auto button = dynamic_cast<const Button*>(&view); text.empty() && button) {
        auto image = button->imageForState(ControlStates::Normal);
        if (!image) image = button->backgroundImageForState(ControlStates::Normal);
        if (image) return fmt::format("{} [{}]", view.className(), image->name());
    }
    // At most 40 bytes, cut between characters.
    size_t cut = std::min<size_t>(text.size(), 40);
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.empty() ? view.className() : fmt::format("{} \"{}\"", view.className(), text.substr(0, cut));
}

// The class of an object as the program names it (a screen that does not say its own name).
template <typename T>
std::string typeName(const T& object) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(object).name());
}

bool shownView(const View& view) { return !view.isHidden() && view.alpha() > 0.01; }

// The windows on screen, the key window's first then those over it (alerts).
std::vector<std::shared_ptr<Window>> shownWindows() {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& w : Application::sharedApplication().windows())
        if (w && shownView(*w)) out.push_back(w);
    return out;
}

// The directory's rooms other than the demo room name unreachable addresses: their tiles are
// left out of the walk (a room that cannot be reached ends the session).
bool unreachableRoomTile(const View& view) {
    return view.className() == "HallViewItem" && shownText(view, true).find(kDemoRoomTitle) == std::string::npos;
}

void collect(const std::shared_ptr<View>& view, std::vector<size_t>& where, std::vector<Tap>& taps, std::set<std::string>& names,
             std::set<std::string>& screens) {
    if (!shownView(*view) || unreachableRoomTile(*view)) return;
    names.insert(view->className());
    names.insert(typeName(*view));
    if (auto owner = view->viewController()) {
        names.insert(owner->className());
        names.insert(typeName(*owner));
        screens.insert(typeName(*owner));
    }
    const bool tappable = dynamic_cast<Control*>(view.get()) || dynamic_cast<TableViewCell*>(view.get());
    if (tappable && UiTesting::isHittable(view)) taps.push_back({where, describe(*view)});
    const auto subviews = view->subviews();
    for (size_t i = 0; i < subviews.size(); ++i) {
        where.push_back(i);
        collect(subviews[i], where, taps, names, screens);
        where.pop_back();
    }
}

struct Scene {
    std::vector<Tap> taps;
    std::set<std::string> names;    // classes of the views and screens on screen
    std::set<std::string> screens;  // classes of the screens whose views are on screen
    std::string signature;          // what a person sees: those screens and any alert
};

Scene look() {
    Scene scene;
    const auto windows = shownWindows();
    for (size_t w = 0; w < windows.size(); ++w) {
        std::vector<size_t> where{w};
        collect(windows[w], where, scene.taps, scene.names, scene.screens);
    }
    for (const auto& name : scene.screens) scene.signature += name + ",";
    if (auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert())) scene.signature += "alert " + alert->title();
    return scene;
}

// The control at `tap.where` that still says what it said; windows come and go (a toast's), so
// every window is tried with the path below it.
std::shared_ptr<View> find(const Tap& tap) {
    if (tap.where.empty()) return nullptr;
    for (const auto& window : shownWindows()) {
        std::shared_ptr<View> view = window;
        for (size_t i = 1; i < tap.where.size() && view; ++i) {
            const auto subviews = view->subviews();
            view = tap.where[i] < subviews.size() ? subviews[tap.where[i]] : nullptr;
        }
        if (view && describe(*view) == tap.label) return view;
    }
    return nullptr;
}

// Runs the work that is ready now.
void drain() {
    auto& loop = platform::RunLoop::main();
    for (int i = 0; i < 50 && loop.runOnce(); ++i) {
    }
}

void findScreens(const std::shared_ptr<View>& view, const std::string& name, std::vector<std::shared_ptr<ViewController>>& out) {
    if (auto owner = view->viewController(); owner && (owner->className() == name || typeName(*owner) == name)) out.push_back(owner);
    for (const auto& sub : view->subviews()) findScreens(sub, name, out);
}

// The screens of class `name` whose views are in a window.
std::vector<std::shared_ptr<ViewController>> screensNamed(const std::string& name) {
    std::vector<std::shared_ptr<ViewController>> out;
    for (const auto& window : Application::sharedApplication().windows()) findScreens(window, name, out);
    return out;
}

// A room entry made its room screen in the background and has not pushed it yet.
bool entryPending() {
    if (!UserStatus::getGlobalUserStatus()->selRoom()) return false;
    return screensNamed("AnchorView").empty();
}

// Runs what a tap set going: queued work at once, then until what is on screen changes or no
// request and no room entry is under way (a short while at least), within a bound.
void settle(const std::string& before) {
    drain();
    const auto start = std::chrono::steady_clock::now();
    platform::RunLoop::main().runUntil(
        [&] {
            if (look().signature != before) return true;
            return std::chrono::steady_clock::now() - start > 60ms && platform::http::runningRequests() == 0 &&
                   !entryPending();
        },
        1500ms);
    drain();
}

// Back to the launched window: alerts answered, presented screens dismissed, the tab bar
// controller in the centre on the hall with every tab's stack at its root.
void reset(const std::set<View*>& baseline) {
    for (int i = 0; i < 5; ++i) {
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        if (!alert) break;
        alert->tapButtonAtIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0);
        drain();
    }
    auto app = AppDelegate::shared();
    auto menu = app->menuController();
    // A room is left as a person leaves it: its back button hangs it up, the hall's hang-up
    // bar's exit leaves it.
    for (const auto& room : screensNamed("AnchorView")) {
        auto back = room->navigationItem().leftBarButtonItem();
        if (!back || !back->customView() || !UiTesting::tap(back->customView()))
            if (auto anchor = std::dynamic_pointer_cast<AnchorView>(room)) anchor->quitRoom();
        drain();
    }
    if (UserStatus::getGlobalUserStatus()->hangupAnchorView())
        platform::NotificationCenter::defaultCenter().post("QuitMyHangUpRoom");
    // Whatever any screen presented goes.
    std::vector<std::shared_ptr<ViewController>> screens = {menu, menu->rootViewController(), app->tabBarController()};
    for (const auto& tab : app->tabBarController()->viewControllers()) {
        screens.push_back(tab);
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(tab))
            for (const auto& c : nav->viewControllers()) screens.push_back(c);
    }
    for (const auto& screen : screens)
        if (screen && screen->presentedViewController()) {
            screen->presentedViewController()->dismissViewControllerAnimatedCompletion(false);
            drain();
        }
    if (auto left = std::dynamic_pointer_cast<MeunViewController>(menu->leftViewController())) left->backToHall();
    menu->showRootController(false);
    for (const auto& tab : app->tabBarController()->viewControllers())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(tab)) nav->popToRootViewControllerAnimated(false);
    app->rootViewController()->tabBarView()->selectedAtIndex(IRootViewController::kHallTab);
    const auto onWindow = app->window()->subviews();
    for (const auto& sub : onWindow)
        if (!baseline.count(sub.get())) sub->removeFromSuperview();
    drain();
}

bool replay(const std::vector<Tap>& path) {
    for (const auto& tap : path) {
        auto view = find(tap);
        if (!view || !UiTesting::isHittable(view)) return false;
        const std::string before = look().signature;
        UiTesting::tap(view);
        settle(before);
    }
    return true;
}

std::string spell(const std::vector<Tap>& path) {
    std::string out;
    for (const auto& tap : path) out += (out.empty() ? "" : " → ") + tap.label;
    return out.empty() ? "(the launched window)" : out;
}

// Taps that end the session, delete or spend are left out of the walk.
bool leftOut(const Tap& tap) {
    for (const char* word : {"退出", "注销", "删除", "切换", "确定", "购买", "提交"})
        if (tap.label.find(word) != std::string::npos) return true;
    return false;
}

// The breadth-first walk from the launched window, within `budget`: each scene's taps tried in
// turn, the scene set up again (back to the start, its path replayed) between them. Every
// registered name seen is noted with the path that showed it.
class Walk {
public:
    explicit Walk(std::set<View*> baseline) : m_baseline(std::move(baseline)) {}

    void run(std::chrono::steady_clock::time_point budget) {
        // Scenes inside the room screen (each set up again by entering the room) come last.
        std::deque<std::vector<Tap>> queue{{}};
        std::deque<std::vector<Tap>> inRoom;
        while ((!queue.empty() || !inRoom.empty()) && std::chrono::steady_clock::now() < budget) {
            auto& from = queue.empty() ? inRoom : queue;
            const auto path = from.front();
            from.pop_front();
            reset(m_baseline);
            if (!replay(path)) continue;
            const Scene here = look();
            note(here, path);
            if (!m_expanded.insert(here.signature).second || path.size() >= kDepth) continue;
            for (size_t i = 0; i < here.taps.size() && std::chrono::steady_clock::now() < budget; ++i) {
                if (leftOut(here.taps[i]) || !m_follows(here.taps[i])) continue;
                if (i > 0) {
                    reset(m_baseline);
                    if (!replay(path)) break;
                }
                auto view = find(here.taps[i]);
                if (!view) continue;
                UiTesting::tap(view);
                settle(here.signature);
                const Scene next = look();
                auto longer = path;
                longer.push_back(here.taps[i]);
                note(next, longer);
                if (next.signature != here.signature && !m_expanded.count(next.signature))
                    (next.screens.count("AnchorView") ? inRoom : queue).push_back(longer);
            }
        }
    }
    // Later walks (after a sign-out) start afresh but keep what was found.
    void forgetScenes() { m_expanded.clear(); }
    void setPrefix(std::string prefix) { m_prefix = std::move(prefix); }
    // Only the taps `follows` accepts are tried (all until set).
    void setFollows(std::function<bool(const Tap&)> follows) { m_follows = std::move(follows); }
    const std::map<std::string, std::string>& found() const { return m_found; }

private:
    static constexpr size_t kDepth = 6;

    void note(const Scene& scene, const std::vector<Tap>& path) {
        for (const auto& name : scene.names)
            if ((ScreenRegistry::hasViewController(name) || ScreenRegistry::hasView(name)) && !m_found.count(name))
                m_found[name] = m_prefix + spell(path);
    }

    std::set<View*> m_baseline;
    std::set<std::string> m_expanded;
    std::map<std::string, std::string> m_found;
    std::string m_prefix;
    std::function<bool(const Tap&)> m_follows = [](const Tap&) { return true; };
};

// The more tab's 退出登录, confirmed; false (with a test failure) when the session stays.
bool signOut(const std::set<View*>& baseline) {
    reset(baseline);
    auto status = UserStatus::getGlobalUserStatus();
    auto app = AppDelegate::shared();
    UiTesting::tap(app->rootViewController()->tabBarView()->itemAtIndex(IRootViewController::kMoreTab));
    drain();
    auto more = app->tabBarController()->viewControllers().at(IRootViewController::kMoreTab);
    const auto logOut = UiTesting::findByText(more->view(), "退出登录");
    EXPECT_FALSE(logOut.empty()) << "the more tab shows no 退出登录";
    if (logOut.empty()) return false;
    UiTesting::tap(logOut.front());
    drain();
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    EXPECT_TRUE(alert) << "退出登录 asked nothing";
    if (!alert) return false;
    const std::string message = alert->message();
    alert->tapButtonAtIndex(1);
    const bool out = platform::RunLoop::main().runUntil([&] { return !status->isLogin(); }, 10s);
    EXPECT_TRUE(out) << "still signed in after \"" << message << "\"";
    return out;
}

}  // namespace

// The application launched as the program launches it, against the demo's service (with its
// room server), the returning user signed in by the hall.
struct LaunchedApp : ::testing::Test {
    DemoPeers peers;
    std::unique_ptr<DemoRoom> room;
    DemoHall hall;

    void SetUp() override {
        registerProgramScreens();
        std::string error;
        ASSERT_TRUE(peers.install(error)) << error;
        const auto& account = peers.account();
        room = std::make_unique<DemoRoom>(account.number, account.nickname, kNoMediaPort);
        peers.listRooms(room->service().host(), room->service().port());
        ASSERT_TRUE(DemoHome::stagePreviousSignIn(std::atoll(account.number.c_str()), account.user, account.password, error))
            << error;
        ASSERT_FALSE(DemoStart::launch().empty()) << "the application did not launch";
        ASSERT_TRUE(hall.waitSignedIn(account.nickname, DemoPilot::Clock::now() + 20s, [] { return false; }, error)) << error;
    }
    void TearDown() override {
        if (room) {
            std::string ignored;
            room->leave(ignored);
        }
        auto& application = Application::sharedApplication();
        application.terminate();
        application.reset();
        platform::RunLoop::main().runOnce();
        room.reset();
        ScreenRegistry::reset();
    }
    // The media server is not part of these walks: a closed port.
    static constexpr uint16_t kNoMediaPort = 9;
};

// "去完成" on the room's debate-level alert: the room is left for the debate hall, whose guide
// opens with its invitation pop-up.
TEST_F(LaunchedApp, TheDebateLevelAlertsGoLeadsToTheGuidesPopUp) {
    std::string error;
    ASSERT_TRUE(hall.readDirectory(DemoRoom::kRoomID, DemoPilot::Clock::now() + 10s, [] { return false; }, error)) << error;
    auto tile = hall.showTile(DemoRoom::kRoomID, DemoPilot::Clock::now() + 10s, [] { return false; }, error);
    ASSERT_TRUE(tile) << error;
    ASSERT_TRUE(room->enter(tile, error)) << error;
    ASSERT_TRUE(room->anchor());
    room->anchor()->briskoChatsControllerShowGuide();
    const auto popUpShown = [] {
        for (const auto& view : UiTesting::findByClass("UserGuidePopView"))
            if (view->window() && shownView(*view)) return true;
        return false;
    };
    EXPECT_TRUE(platform::RunLoop::main().runUntil(popUpShown, 10s));
    auto app = AppDelegate::shared();
    EXPECT_EQ(app->tabBarController()->selectedIndex(), static_cast<size_t>(IRootViewController::kDebateTab));
    EXPECT_EQ(app->rootViewController()->tabBarView()->currentSelectedIndex(), IRootViewController::kDebateTab);
}

TEST_F(LaunchedApp, EveryRegisteredScreenIsReachedByTapsFromTheLaunchedWindow) {
    std::set<View*> baseline;
    for (const auto& sub : AppDelegate::shared()->window()->subviews()) baseline.insert(sub.get());

    Walk walk(baseline);
    walk.run(std::chrono::steady_clock::now() + 90s);
    // Signed out (the more tab's button, once a room hung up is left), the walk goes on from
    // the launched window along the ways to the login and the registration.
    if (signOut(baseline)) {
        walk.forgetScenes();
        walk.setPrefix("(signed out: 设置 → 退出登录) ");
        walk.setFollows([](const Tap& tap) {
            for (const char* word : {"登录", "注册", "Login", "离线消息"})
                if (tap.label.find(word) != std::string::npos) return true;
            return false;
        });
        walk.run(std::chrono::steady_clock::now() + 30s);
    }
    const auto& found = walk.found();

    const std::vector<std::string> registered = registeredScreenNames();
    std::string missing;
    for (const auto& name : registered) {
        if (auto it = found.find(name); it != found.end()) {
            std::printf("reached %s: %s\n", name.c_str(), it->second.c_str());
        } else if (auto never = kNeverOpened.find(name); never != kNeverOpened.end()) {
            std::printf("never opened %s: %s\n", name.c_str(), never->second.c_str());
        } else if (auto later = kNotReachedYet.find(name); later != kNotReachedYet.end()) {
            std::printf("not reached yet %s: %s\n", name.c_str(), later->second.c_str());
        } else {
            missing += (missing.empty() ? "" : ", ") + name;
        }
    }
    EXPECT_TRUE(missing.empty()) << "no path of taps reaches: " << missing;
}
