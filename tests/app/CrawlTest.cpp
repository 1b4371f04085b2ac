// Every screen the program registers can be reached by a person: the application is started as
// the program starts it, against the loopback service of the demo, and a breadth-first walk over
// what can be tapped (visible, hittable controls and table rows) finds a path of taps from the
// launched window to a screen of each registered name, going back to the start between
// branches. The path found for each screen is printed. Every scene the walk comes to is drawn:
// a picture drawn there as a crossed box fails the walk, and so does any picture a screen on
// the way asked for that the bundle has no file for.
#include "account/displays/NewAccountView.h"
#include "app/ProgramScreens.h"
#include "app/demo/DemoHall.h"
#include "app/demo/DemoHome.h"
#include "app/demo/DemoPeers.h"
#include "app/demo/DemoPilot.h"
#include "app/demo/DemoRegister.h"
#include "app/demo/DemoRoom.h"
#include "app/demo/DemoStart.h"
#include "core/login/AutoLogin.h"
#include "core/login/AutoLoginDelegate.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "hall/HallSettingsKeys.h"
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"
#include "personal/SignOut.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Http.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/FrontScreen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/desktop/DesktopBackAction.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/web/WebView.h"
#include "protocol/room/RoomMessages.h"
#include "room/AnchorView.h"
#include "room/debate/AnchorDebateBridge.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/RegisteredScreenNames.h"
#include "shell/ScreenRegistry.h"
#include "shell/guide/NewTaskViewController.h"
#include "shell/guide/StepOneView.h"
#include "shell/guide/StepThreeView.h"
#include "shell/guide/StepTwoView.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "shell/views/BriskoSwitchView.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <typeinfo>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// The one room of the demo's directory whose server answers.
constexpr const char* kDemoRoomTitle = "演示房间";

// Registered names that no screen of the application opens, with the reason.
const std::map<std::string, std::string> kNeverOpened = {
    {"RegToolBarVC",
     "no code of the program makes one; it is for interface files (the offline list draws its own login bar)"},
};

// Registered names the walk does not reach yet, with what it would take. A name listed here
// that the walk reaches after all is printed as reached.
const std::map<std::string, std::string> kNotReachedYet = {};

// The ways to the room's deepest screens, in the order the walk takes them: its gift records'
// quick menu → 礼物 → 豪华 → 世界道具; the support bar → 如何获取？, and a vote for a side → the
// final vote's bar; the debate menu → share → its unbind button. A word names a control by what
// it says or by the kind of view it sits in.
const std::vector<std::string> kRoomWays = {
    "礼物",     "PopoutMenu/",      "豪华",        "世界",  "点击选择支持的观点", "如何获取", "supportRedImage",
    "最终投票", "briskoMenuAllAdd", "bkMenuShare", "unlock"};

// A tap: where the control sits (child indexes from its window) and what it says; or, with
// `typed`, that text typed into the field there; or, with `link`, the link of that index drawn
// on the web page there (which still opens `target`).
struct Tap {
    std::vector<size_t> where;
    std::string label;
    std::string typed;
    std::string within;   // the classes of the views and screens it sits in, outermost first
    std::string control;  // the control as describe() names it
    long link = -1;
    std::string target;
};

// Where a tap of the room stands among its deepest screens' ways (kRoomWays.size() when on none).
size_t roomRank(const Tap& tap) {
    for (size_t i = 0; i < kRoomWays.size(); ++i)
        if (tap.label.find(kRoomWays[i]) != std::string::npos || tap.within.find(kRoomWays[i]) != std::string::npos)
            return i;
    return kRoomWays.size();
}

// What a person types into an empty field that asks for it: a phone number, or the SMS code
// the registration service sent. Nothing for other fields.
std::string valueFor(const TextField& field) {
    if (field.placeholder().find("手机") != std::string::npos) return DemoRegister::kPhone;
    if (field.placeholder().find("验证码") != std::string::npos) return DemoRegister::kCode;
    return "";
}

// The class of an object as the program names it (a screen that does not say its own name).
template <typename T>
std::string typeName(const T& object) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(object).name());
}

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

// Every text shown in `view`'s subtree.
std::string allText(const View& view) {
    if (view.isHidden()) return "";
    std::string text = ownText(view);
    for (const auto& sub : view.subviews())
        if (auto more = allText(*sub); !more.empty()) text += (text.empty() ? "" : " ") + more;
    return text;
}

// At most 40 bytes, cut between characters.
std::string shortened(const std::string& text) {
    size_t cut = std::min<size_t>(text.size(), 40);
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// A control as a person names it: its class and its text, or the picture it shows, or (a bare
// control laid over a tile) what the tile under it shows.
std::string describe(const View& view) {
    std::string text = shownText(view, false);
    if (text.empty()) text = shownText(view, true);
    if (auto button = dynamic_cast<const Button*>(&view); text.empty() && button) {
        auto image = button->imageForState(ControlStates::Normal);
        if (!image) image = button->backgroundImageForState(ControlStates::Normal);
        if (image) return fmt::format("{} [{}]", view.className(), image->name());
        if (auto holder = view.superview(); holder && !allText(*holder).empty())
            return fmt::format("{} on {} \"{}\"", view.className(), typeName(*holder), shortened(allText(*holder)));
    }
    return text.empty() ? view.className() : fmt::format("{} \"{}\"", view.className(), shortened(text));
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
bool unreachableRoomTile(const std::shared_ptr<View>& view) {
    return view->className() == "HallViewItem" && UiTesting::findByText(view, kDemoRoomTitle).empty();
}

bool holdsRoomTiles(const View& view) {
    for (const auto& sub : view.subviews())
        if (sub->className() == "HallViewItem" || holdsRoomTiles(*sub)) return true;
    return false;
}

// What a person taps: controls, table rows, and the hall's room tiles (which take their own
// touches; a row of tiles is tapped by its tiles).
bool tappable(const View& view) {
    if (auto cell = dynamic_cast<const TableViewCell*>(&view)) return !holdsRoomTiles(*cell);
    return dynamic_cast<const Control*>(&view) || view.className() == "HallViewItem";
}

struct Scene {
    std::vector<Tap> taps;
    std::set<std::string> names;    // classes of the views and screens on screen
    std::set<std::string> screens;  // classes of the screens whose views are on screen
    std::set<std::string> panels;   // in the room, the classes of what can be tapped and of what holds it;
                                    // the hall's room tile; the fields filled in
    std::string signature;          // what a person sees: those screens and panels and any alert
};

// A screen (or a registered view) the walk saw first after a tap: the taps that showed it, the
// screen in front before the last of them, and, when it is a tab's own screen or a part of the
// screen in front shown in place of another, what that last tap was (such a part is left by the
// control that switched it, as a tab is left by another tab).
struct FirstShown {
    std::vector<Tap> path;
    std::string before;
    std::string switched;
};

// Whether `control` is one of a strip of alike controls side by side (a screen's tabs or
// segments): shown siblings of its class and size on its line.
bool inStrip(const std::shared_ptr<View>& control) {
    auto parent = control ? control->superview() : nullptr;
    if (!parent || !dynamic_cast<const Control*>(control.get())) return false;
    int alike = 0;
    for (const auto& sibling : parent->subviews())
        if (sibling != control && shownView(*sibling) && sibling->className() == control->className() &&
            sibling->frame().size == control->frame().size && sibling->frame().origin.y == control->frame().origin.y)
            ++alike;
    return alike > 0;
}

// The class of the screen in front ("" when none).
std::string frontName() {
    auto front = frontScreen();
    return front ? typeName(*front) : std::string();
}

// The classes of `view` and of the screen that owns it, as `Tap::within` lists them.
std::string placeOf(const View& view) {
    std::string place = typeName(view) + "/";
    if (auto owner = view.viewController()) place += typeName(*owner) + "/";
    return place;
}

// A link as a person tells it from its neighbours: the page it opens (a user's name in a chat
// is one of many alike).
std::string linkName(const std::string& target) {
    if (target.rfind("touch:at", 0) == 0) return "touch:at";
    const std::string address = target.substr(0, target.find('?'));
    const auto slash = address.rfind('/');
    return shortened(slash != std::string::npos && slash + 1 < address.size() ? target.substr(slash + 1) : target);
}

// The links drawn on a page, each a tap.
void collectLinks(const WebView& page, const std::vector<size_t>& where, const std::string& within, Scene& scene) {
    const auto links = page.links();
    for (size_t i = 0; i < links.size(); ++i) {
        const std::string name = linkName(links[i].target);
        scene.taps.push_back({where,
                              fmt::format("link {} on {}", name, page.className()),
                              {},
                              within,
                              describe(page),
                              static_cast<long>(i),
                              links[i].target});
    }
}

// Whether a tap in the middle of `view` reaches it, its window laid out already (as
// UiTesting::isHittable, without laying the window out again for each view).
bool reachable(const std::shared_ptr<View>& view) {
    auto window = view->window();
    if (!window || window->isHidden()) return false;
    auto hit = window->hitTest(view->convertPointToView(view->bounds().center(), window.get()));
    return hit && hit->isDescendantOfView(view.get());
}

// Gathers what `view`'s subtree shows; while an alert is up, only its own buttons can be tapped.
void collect(const std::shared_ptr<View>& view, std::vector<size_t>& where, const View* alert, bool inAlert,
             bool inRoom, std::string within, Scene& scene) {
    if (!shownView(*view) || unreachableRoomTile(view)) return;
    within += placeOf(*view);
    inAlert = inAlert || view.get() == alert;
    inRoom = inRoom || (view->viewController() && typeName(*view->viewController()) == "AnchorView");
    scene.names.insert(view->className());
    scene.names.insert(typeName(*view));
    if (auto owner = view->viewController()) {
        scene.names.insert(owner->className());
        scene.names.insert(typeName(*owner));
        scene.screens.insert(typeName(*owner));
    }
    if (tappable(*view) && (!alert || inAlert) && reachable(view)) {
        scene.taps.push_back({where, describe(*view), {}, within, describe(*view), -1, {}});
        // The room's panels come and go inside its one screen; the hall shows the room's tile
        // in one of its categories.
        if (inRoom || view->className() == "HallViewItem") {
            scene.panels.insert(typeName(*view));
            if (auto holder = view->superview()) scene.panels.insert(typeName(*holder));
        }
        // A button of the room that says something else now (the support bar once the final
        // vote has opened) is another scene; so is a popup that offers other buttons.
        if (dynamic_cast<const Button*>(view.get()) &&
            (inRoom || within.find("/PopupViewController/") != std::string::npos))
            scene.panels.insert("button " + describe(*view));
        if (auto field = dynamic_cast<const TextField*>(view.get())) {
            if (auto value = valueFor(*field); !value.empty() && field->text().empty())
                scene.taps.push_back({where, describe(*view), value, within, describe(*view), -1, {}});
            else if (!value.empty())
                scene.panels.insert("filled " + field->placeholder());
        }
    }
    if (auto page = std::dynamic_pointer_cast<WebView>(view); page && (!alert || inAlert) && reachable(view))
        collectLinks(*page, where, within, scene);
    const auto subviews = view->subviews();
    for (size_t i = 0; i < subviews.size(); ++i) {
        where.push_back(i);
        collect(subviews[i], where, alert, inAlert, inRoom, within, scene);
        where.pop_back();
    }
}

// The alert up on screen, if any (one left in a window that is not shown keeps nothing from a
// person's taps).
std::shared_ptr<AlertView> shownAlert() {
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    return alert && alert->window() && shownView(*alert->window()) && shownView(*alert) ? alert : nullptr;
}

Scene look() {
    Scene scene;
    const auto alert = shownAlert();
    const auto windows = shownWindows();
    for (const auto& window : windows) window->layoutIfNeeded();
    for (size_t w = 0; w < windows.size(); ++w) {
        std::vector<size_t> where{w};
        collect(windows[w], where, alert.get(), false, false, "", scene);
    }
    // The room's tile counts while the hall is what a person looks at (not under the side menu).
    if (scene.screens.count("MeunViewController")) scene.panels.erase("HallViewItem");
    for (const auto& name : scene.screens) scene.signature += name + ",";
    scene.signature += "|";
    for (const auto& name : scene.panels) scene.signature += name + ",";
    if (alert) scene.signature += "alert " + alert->title();
    return scene;
}

// The shown view in `view`'s subtree (whose classes so far are `within`) that sits in the same
// kinds of views as `tap` says: one that says what it said first, else one of its class.
void findAlike(const std::shared_ptr<View>& view, std::string within, const Tap& tap, std::shared_ptr<View>& same,
               std::shared_ptr<View>& alike) {
    if (same || !shownView(*view) || unreachableRoomTile(view)) return;
    within += placeOf(*view);
    if (tap.within.compare(0, within.size(), within) != 0) return;
    if (within == tap.within) {
        if (describe(*view) == tap.control)
            same = view;
        else if (!alike)
            alike = view;
        return;
    }
    for (const auto& sub : view->subviews()) findAlike(sub, within, tap, same, alike);
}

// The control at `tap.where` that still says what it said (a room's tile only if it is still
// the demo room's: the tiles of a list coming in say alike); else, the views around having come
// and gone (a bar slid in, a toast's window), one in the same kinds of views that says it, or
// else one there whose text changed as the room's state came in.
std::shared_ptr<View> find(const Tap& tap) {
    if (tap.where.empty()) return nullptr;
    for (const auto& window : shownWindows()) {
        std::shared_ptr<View> view = window;
        for (size_t i = 1; i < tap.where.size() && view; ++i) {
            const auto subviews = view->subviews();
            view = tap.where[i] < subviews.size() ? subviews[tap.where[i]] : nullptr;
        }
        if (view && describe(*view) == tap.control && !unreachableRoomTile(view)) return view;
    }
    std::shared_ptr<View> same, alike;
    for (const auto& window : shownWindows()) findAlike(window, "", tap, same, alike);
    return same ? same : alike;
}

// Runs the work that is ready now.
void drain() {
    auto& loop = platform::RunLoop::main();
    for (int i = 0; i < 50 && loop.runOnce(); ++i) {
    }
}

void findScreens(const std::shared_ptr<View>& view, const std::string& name,
                 std::vector<std::shared_ptr<ViewController>>& out) {
    if (auto owner = view->viewController(); owner && (owner->className() == name || typeName(*owner) == name))
        out.push_back(owner);
    for (const auto& sub : view->subviews()) findScreens(sub, name, out);
}

// The screens of class `name` whose views are in a window.
std::vector<std::shared_ptr<ViewController>> screensNamed(const std::string& name) {
    std::vector<std::shared_ptr<ViewController>> out;
    for (const auto& window : Application::sharedApplication().windows()) findScreens(window, name, out);
    return out;
}

// A view of class `name` shown in a window, if any.
std::shared_ptr<View> shownOfClass(const std::string& name) {
    for (const auto& view : UiTesting::findByClass(name))
        if (view->window() && shownView(*view)) return view;
    return nullptr;
}

// The room screens in the tabs' navigation stacks, shown or covered by a screen pushed over
// them (the recharge screen).
std::vector<std::shared_ptr<AnchorView>> stackedRooms() {
    std::vector<std::shared_ptr<AnchorView>> out;
    for (const auto& tab : AppDelegate::shared()->tabBarController()->viewControllers())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(tab))
            for (const auto& screen : nav->viewControllers())
                if (auto room = std::dynamic_pointer_cast<AnchorView>(screen)) out.push_back(room);
    return out;
}

// Whether the room's debate shows its support bar (its server plays the debate to each user who
// enters).
bool debateShown() { return shownOfClass("BriskoSupportBtnView") != nullptr; }

// A room entry is under way: its room screen made in the background and not pushed yet, or
// pushed and not in its room with its users listed and its debate shown yet (a person waits
// for the room to fill).
bool entryPending() {
    const auto status = UserStatus::getGlobalUserStatus();
    if (!status->selRoom()) return false;
    const auto rooms = screensNamed("AnchorView");
    if (rooms.empty()) return stackedRooms().empty();
    for (const auto& screen : rooms) {
        auto room = std::dynamic_pointer_cast<AnchorView>(screen);
        if (room && room->isInRoomView() &&
            (!room->isInRoom() || status->roomUserCount(UserStatus::RoomUserMap::OnlineUsers) == 0 || !debateShown()))
            return true;
    }
    return false;
}

// A screen shows that it is busy ("正在发送..."): a person waits for it.
bool busyShown() {
    for (const auto& hud : UiTesting::findByClass("ProgressHUD"))
        if (shownView(*hud) && hud->window()) return true;
    return false;
}

// Runs the loop until `done` holds, within `bound`, asking `done` every 20 ms: the loop wakes
// for work only, so a condition that turns on time alone would wait out the bound, and one that
// looks at the whole screen would be asked after every timer of the room.
bool runPolled(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        const auto slice = std::min<std::chrono::steady_clock::duration>(20ms, end - now);
        platform::RunLoop::main().runFor(std::chrono::duration_cast<platform::Nanos>(slice));
    }
}

// Runs what a tap set going: queued work at once, then until no room entry is under way, no
// screen shows it is busy, and either what is on screen changed or no request has been
// running for a short while (one answer may send the next request), within a bound.
// In the room the answers come over its server's connection, which shows no running request:
// a person gives them a moment longer.
void settle(const std::string& before) {
    drain();
    auto quietSince = std::chrono::steady_clock::now();
    const auto quiet = screensNamed("AnchorView").empty() ? 60ms : 500ms;
    runPolled(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (platform::http::runningRequests() != 0) quietSince = now;
            if (entryPending() || busyShown()) return false;
            if (look().signature != before) return true;
            return now - quietSince > quiet;
        },
        1500ms);
    // A room being entered on a loaded machine is given longer.
    runPolled([] { return !entryPending(); }, 8s);
    drain();
}

// Taps the control, or types into the field, that `tap` names; false when it is not there.
bool act(const Tap& tap) {
    auto view = find(tap);
    if (!view || !UiTesting::isHittable(view)) return false;
    if (tap.link >= 0) {
        auto page = std::dynamic_pointer_cast<WebView>(view);
        if (!page) return false;
        const auto links = page->links();
        const auto index = static_cast<size_t>(tap.link);
        return index < links.size() && links[index].target == tap.target && page->tapLinkAtIndex(index);
    }
    if (auto field = std::dynamic_pointer_cast<TextField>(view); field && !tap.typed.empty())
        UiTesting::typeText(field, tap.typed);
    else
        UiTesting::tap(view);
    return true;
}

// The account the application signed in at launch.
struct LaunchedAccount {
    std::string user;
    std::string password;
};
LaunchedAccount g_launched;

// A path that signed in another account (the one a payment made) is undone: the launched
// account signs in again, as a person would, and the other one's saved login is forgotten (else
// the hall would sign it in once the launched account signs out).
void signInAgainAsLaunched() {
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin() || status->username().value_or("") == g_launched.user) return;
    const int64_t other = std::atoll(status->userid().value_or("0").c_str());
    static const auto quiet = std::make_shared<AutoLoginDelegate>();
    auto login = AutoLogin::getAutoLogin();
    login->setDelegate(quiet);
    login->doAutoLoginSetPasswordSetGuest(g_launched.user, g_launched.password, false);
    const bool back = platform::RunLoop::main().runUntil(
        [&] { return status->isLogin() && status->username().value_or("") == g_launched.user && !login->isWaiting(); },
        10s);
    EXPECT_TRUE(back) << "the launched account did not sign in again";
    PDataBase store;
    if (other != 0 && store.open()) {
        store.deleteLoginByUID(other);
        store.close();
    }
}

// Back to the launched window: alerts and action sheets answered, presented screens dismissed, the tab bar
// controller in the centre on the hall with every tab's stack at its root, the launched
// account signed in (unless signed out).
void reset(const std::set<View*>& baseline) {
    for (int i = 0; i < 5; ++i) {
        auto top = UiTesting::topAlert();
        if (!top) break;
        if (auto alert = std::dynamic_pointer_cast<AlertView>(top))
            alert->tapButtonAtIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0);
        else if (auto sheet = std::dynamic_pointer_cast<ActionSheet>(top))
            sheet->tapButtonAtIndex(sheet->cancelButtonIndex() >= 0 ? sheet->cancelButtonIndex() : 0);
        drain();
    }
    auto app = AppDelegate::shared();
    auto menu = app->menuController();
    // A room is left as a person leaves it: its back button hangs it up, the hall's hang-up
    // bar's exit leaves it.
    for (const auto& room : screensNamed("AnchorView")) {
        auto back = room->navigationItem().leftBarButtonItem();
        if (back && back->customView()) UiTesting::tap(back->customView());
        drain();
        // Covered (a panel slid over it), the back button took nothing: the room is left as
        // its hang-up does.
        if (auto anchor = std::dynamic_pointer_cast<AnchorView>(room); anchor && anchor->navigationController()) {
            anchor->quitRoom();
            anchor->navigationController()->popToRootViewControllerAnimated(false);
            drain();
        }
    }
    // One covered by a screen pushed over it is left as its hang-up does.
    for (const auto& room : stackedRooms()) {
        room->quitRoom();
        if (auto nav = room->navigationController()) nav->popToRootViewControllerAnimated(false);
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
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(tab))
            nav->popToRootViewControllerAnimated(false);
    app->rootViewController()->tabBarView()->selectedAtIndex(IRootViewController::kHallTab);
    // The hall on its first category, as launched.
    if (auto hall = DemoPilot::hall();
        hall && hall->directory().switchView() && !hall->directory().switchView()->buttons().empty()) {
        UiTesting::tap(hall->directory().switchView()->buttons().front());
        platform::RunLoop::main().runUntil([] { return platform::http::runningRequests() == 0; }, 3s);
    }
    // What a path left on the window goes; hidden views the program keeps there for its life
    // (the props' overlay, made on the first room entry) stay, as they would for a person.
    const auto onWindow = app->window()->subviews();
    for (const auto& sub : onWindow)
        if (!baseline.count(sub.get()) && shownView(*sub)) sub->removeFromSuperview();
    drain();
    signInAgainAsLaunched();
}

// Taps along `path` again; a control that is not there yet (a room still filling in) is waited
// for a moment, as a person waits. An alert's button is passed over when no alert is up: a
// question answered for good (the usage rules agreed to) is not asked again.
bool replay(const std::vector<Tap>& path) {
    for (const auto& tap : path) {
        if (tap.within.find("AlertView/") != std::string::npos && !shownAlert()) continue;
        platform::RunLoop::main().runUntil(
            [&] {
                const auto view = find(tap);
                return view && UiTesting::isHittable(view);
            },
            2s);
        const std::string before = look().signature;
        if (!act(tap)) return false;
        settle(before);
    }
    return true;
}

std::string spell(const std::vector<Tap>& path) {
    std::string out;
    for (const auto& tap : path)
        out += (out.empty() ? "" : " → ") +
               (tap.typed.empty() ? tap.label : fmt::format("\"{}\" typed into {}", tap.typed, tap.label));
    return out.empty() ? "(the launched window)" : out;
}

// Taps that end the session, delete or spend are left out of the walk.
bool leftOut(const Tap& tap) {
    for (const char* word : {"退出", "注销", "删除", "切换", "确定", "购买", "提交"})
        if (tap.label.find(word) != std::string::npos) return true;
    return false;
}

// The breadth-first walk from the launched window, within a number of taps: each scene's taps tried in
// turn, the scene set up again (back to the start, its path replayed) between them. In the room
// (each scene set up again by entering it, the dearest to set up) a tap that shows something not
// seen before (a screen, a panel, a button saying something else) is followed at once: that
// scene is tried next, and the rest of the scene it came from after it. Every registered name
// seen is noted with the path that showed it.
class Walk {
public:
    // Whether a tap is tried in its scene, reached by a path.
    using Follows = std::function<bool(const Scene&, const std::vector<Tap>&, const Tap&)>;

    explicit Walk(std::set<View*> baseline) : m_baseline(std::move(baseline)) {}

    // Walks from the scene `start` leads to (the launched window by default), trying at most
    // `taps` taps: a count, not a time, so that what the walk reaches is the same on a busy
    // machine as on an idle one.
    void run(size_t taps, const std::vector<Tap>& start = {}) {
        // Scenes inside the room screen (each set up again by entering the room, the dearest
        // to set up) come last.
        m_others = {Item{start, 0, 0, {}}};
        m_rooms.clear();
        m_left = taps;
        while ((!m_others.empty() || !m_rooms.empty()) && m_left > 0 && !foundWanted()) {
            auto& from = m_others.empty() ? m_rooms : m_others;
            const Item item = from.front();
            from.pop_front();
            // A scene the walk has just tapped its way into (followed at once) is tried where it
            // stands; any other is set up again.
            const bool there =
                !item.signature.empty() && m_at == spell(item.path) && look().signature == item.signature;
            if (!there) reset(m_baseline);
            const bool ok = there || setUpAfterReset(item.path);
            if (!ok) {
                // Not set up this time (a room not entered): tried again later, twice at most.
                if (item.retries < 2) from.push_back({item.path, item.from, item.retries + 1, {}});
                continue;
            }
            Scene here = look();
            note(here, item.path);
            if (item.from == 0 && (!m_expanded.insert(here.signature).second || item.path.size() >= kDepth)) continue;
            if (auto next = expand(here, item)) {
                // Something new in the room: its scene next, then the rest of this one.
                m_rooms.push_front({item.path, next->from, item.retries, {}});
                m_rooms.push_front({next->path, 0, 0, next->signature});
            }
        }
        std::printf("%swalk: %zu of %zu taps tried, %s\n", m_prefix.c_str(), taps - m_left, taps,
                    foundWanted() ? "everything wanted found"
                    : m_left == 0 ? "its taps spent"
                                  : "every scene tried");
    }
    // Later walks (after a sign-out) start afresh but keep what was found.
    void forgetScenes() {
        m_expanded.clear();
        m_tried.clear();
    }
    void setPrefix(std::string prefix) { m_prefix = std::move(prefix); }
    // Only the taps `follows` accepts in their scene are tried (all until set).
    void setFollows(Follows follows) { m_follows = std::move(follows); }
    // The walk ends as soon as it has found every one of `names` (none: it goes on).
    void setWanted(std::set<std::string> names) { m_wanted = std::move(names); }
    const std::map<std::string, std::string>& found() const { return m_found; }
    // The first taps that entered the room (none until then).
    const std::vector<Tap>& roomEntry() const { return m_roomEntry; }
    // Every screen and registered view seen first after a tap of the walk.
    const std::map<std::string, FirstShown>& firstShown() const { return m_firstShown; }
    // A screen reached outside the walk, by the taps `path` says.
    void noteShown(const std::string& name, const std::string& path) { m_found.emplace(name, m_prefix + path); }
    // The pictures drawn as crossed boxes on the scenes walked, each with the first path to one.
    const std::map<std::string, std::string>& crossedBoxes() const { return m_crossedBoxes; }

private:
    static constexpr size_t kDepth = 8;

    // A scene to try: reached by `path`, its taps from index `from` on.
    struct Item {
        std::vector<Tap> path;
        size_t from = 0;
        int retries = 0;        // times its scene could not be set up again part-way
        std::string signature;  // the scene's, when the walk has just tapped its way into it
    };
    // A scene of the room that shows something new, and where to go on in the one it came from.
    struct Found {
        std::vector<Tap> path;
        size_t from;
        std::string signature;
    };
    // Tries the taps of `here` from `item.from` on; the scenes they lead to wait their turn, but
    // for one of the room that shows something new: it is given back at once.
    std::optional<Found> expand(Scene& here, const Item& item);
    static bool inRoom(const Scene& scene) { return scene.screens.count("AnchorView") > 0; }
    bool foundWanted() const {
        return !m_wanted.empty() && std::all_of(m_wanted.begin(), m_wanted.end(),
                                                [&](const std::string& name) { return m_found.count(name); });
    }
    std::deque<Item>& queueFor(const Scene& scene) { return inRoom(scene) ? m_rooms : m_others; }

    static std::string key(const Tap& tap) { return tap.label + "@" + tap.within + tap.typed; }

    // Of a row of alike controls (the same name in the same kind of place), a person tries one;
    // in the room a control tried in another scene does there what it did then (the room's own
    // buttons under an open panel); the tab bar's items lead to the same tab screens from everywhere, and are
    // tried from the launched window only.
    bool worthTrying(const Scene& here, const Tap& tap, const std::vector<Tap>& path,
                     std::set<std::string>& tried) const {
        if (leftOut(tap) || !m_follows(here, path, tap)) return false;
        if (!tried.insert(key(tap)).second || (inRoom(here) && m_tried.count(key(tap)))) return false;
        return path.empty() || tap.within.find("SSCustomTabBarView/") == std::string::npos;
    }

    bool setUp(const std::vector<Tap>& path) {
        reset(m_baseline);
        return setUpAfterReset(path);
    }
    // In the room, what a tap opened is closed as a person closes it, by the same control
    // (a menu's button, a panel's switch): whether that gave back the scene of `path`. Else
    // the scene is set up again by entering the room.
    bool tappedBack(const Scene& here, const Tap& tap, const std::vector<Tap>& path) {
        if (!inRoom(here)) return false;
        const Scene now = look();
        if (!inRoom(now) || !act(tap)) return false;
        settle(now.signature);
        if (look().signature != here.signature) return false;
        m_at = spell(path);
        return true;
    }
    bool setUpAfterReset(const std::vector<Tap>& path) {
        m_at.clear();
        if (!replay(path)) return false;
        m_at = spell(path);
        return true;
    }

    // Whether `scene` shows a screen, or in the room a panel, that no scene before it showed.
    bool novel(const Scene& scene) {
        bool any = false;
        for (const auto& name : scene.screens) any = m_seen.insert(name).second || any;
        for (const auto& name : scene.panels) any = m_seen.insert(name).second || any;
        return any;
    }

    // What `next` shows that no scene showed before: screens (not the containers around them)
    // and registered views, each noted with the path that showed it.
    void noteFirstShown(const Scene& here, const Scene& next, const std::vector<Tap>& path, const std::string& before,
                        bool strip) {
        static const std::set<std::string> containers = {"NavigationController", "TabBarController",
                                                         "RootViewController", "SideMenuController"};
        const auto counts = [&](const Scene& scene, const std::string& name) {
            return !containers.count(name) && (scene.screens.count(name) || ScreenRegistry::hasView(name));
        };
        std::string switched;
        if (path.back().within.find("SSCustomTabBarView/") != std::string::npos) {
            switched = "the tab bar";
        } else if (frontName() == before && strip) {
            switched = "on its screen's strip of tabs";
        } else if (frontName() == before) {
            for (const auto& name : here.names)
                if (counts(here, name) && !next.names.count(name)) switched = "in place of " + name;
        }
        for (const auto& name : next.names)
            if (counts(next, name) && !m_seenNames.count(name))
                m_firstShown.emplace(name, FirstShown{path, before, switched});
    }

    void note(const Scene& scene, const std::vector<Tap>& path) {
        m_seenNames.insert(scene.names.begin(), scene.names.end());
        if (inRoom(scene) && m_roomEntry.empty()) m_roomEntry = path;
        // Each scene drawn once: a picture it names that resolves to none is a crossed box.
        if (m_drawn.insert(scene.signature).second) {
            ViewRenderer::renderScreen();
            for (const std::string& name : ViewRenderer::unresolvedPictures())
                m_crossedBoxes.emplace(name, m_prefix + spell(path));
        }
        for (const auto& name : scene.names)
            if ((ScreenRegistry::hasViewController(name) || ScreenRegistry::hasView(name)) && !m_found.count(name))
                m_found[name] = fmt::format("{}{} (after {} taps)", m_prefix, spell(path), m_taps);
    }

    std::set<View*> m_baseline;
    std::set<std::string> m_expanded;
    std::set<std::string> m_seen;
    std::set<std::string> m_tried;  // the taps tried in any scene of the room
    size_t m_left = 0;              // the taps the walk under way may still try
    size_t m_taps = 0;              // the taps tried by every walk so far
    std::deque<Item> m_others;      // scenes to try outside the room
    std::deque<Item> m_rooms;       // and inside it
    std::map<std::string, std::string> m_found;
    std::set<std::string> m_drawn;                      // the signatures of the scenes drawn
    std::map<std::string, std::string> m_crossedBoxes;  // picture name → path
    std::set<std::string> m_wanted;
    std::string m_prefix;
    std::vector<Tap> m_roomEntry;
    std::map<std::string, FirstShown> m_firstShown;
    std::set<std::string> m_seenNames;  // in any scene so far
    std::string m_at;                   // the path that set up what is on screen now (spelled), if known
    Follows m_follows = [](const Scene&, const std::vector<Tap>&, const Tap&) { return true; };
};

std::optional<Walk::Found> Walk::expand(Scene& here, const Item& item) {
    const auto& path = item.path;
    // In the room, what it lays over its panels and strip (the count, the bars, the menus)
    // comes last in its views and is tried first, after the ways to its deepest screens: each
    // try enters the room again.
    if (inRoom(here)) {
        std::reverse(here.taps.begin(), here.taps.end());
        std::stable_sort(here.taps.begin(), here.taps.end(),
                         [](const Tap& a, const Tap& b) { return roomRank(a) < roomRank(b); });
    }
    std::set<std::string> tried;
    for (size_t i = 0; i < std::min(item.from, here.taps.size()); ++i) worthTrying(here, here.taps[i], path, tried);
    // A tap that left the scene as it was needs no setting up again before the next (unless the
    // next control is then not found).
    bool moved = false;
    const Tap* last = nullptr;
    for (size_t i = item.from; i < here.taps.size() && m_left > 0 && !foundWanted(); ++i) {
        if (!worthTrying(here, here.taps[i], path, tried)) continue;
        // A scene that cannot be set up again now (a room not entered this time) is tried again
        // later from here, twice at most.
        if (moved && !(last && tappedBack(here, *last, path)) && !setUp(path)) {
            if (item.retries < 2) queueFor(here).push_back({path, i, item.retries + 1, {}});
            break;
        }
        const std::string before = frontName();
        const bool strip = inStrip(find(here.taps[i]));
        if (!act(here.taps[i]) && (moved || !setUp(path) || !act(here.taps[i]))) {
            m_at.clear();
            last = nullptr;
            moved = true;
            continue;
        }
        m_tried.insert(key(here.taps[i]));
        --m_left;
        ++m_taps;
        last = &here.taps[i];
        settle(here.signature);
        const Scene next = look();
        auto longer = path;
        longer.push_back(here.taps[i]);
        m_at = spell(longer);
        noteFirstShown(here, next, longer, before, strip);
        note(next, longer);
        const bool fresh = novel(next);
        moved = next.signature != here.signature;
        if (!moved || m_expanded.count(next.signature)) continue;
        if (fresh && inRoom(here) && inRoom(next) && longer.size() < kDepth)
            return Found{longer, i + 1, next.signature};
        queueFor(next).push_back({longer, 0, 0, {}});
    }
    return std::nullopt;
}

// Whether a person sees a view or screen of class `name`: shown in a window's layers from the
// top down to the first one covering the whole window (those under it are hidden by it).
bool seen(const std::string& name) {
    std::function<bool(const std::shared_ptr<View>&)> in = [&](const std::shared_ptr<View>& view) {
        if (!shownView(*view)) return false;
        if (view->className() == name || typeName(*view) == name) return true;
        if (auto owner = view->viewController(); owner && (owner->className() == name || typeName(*owner) == name))
            return true;
        const auto subviews = view->subviews();
        return std::any_of(subviews.begin(), subviews.end(), in);
    };
    const auto windows = shownWindows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        const auto layers = (*w)->subviews();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            if (in(*it)) return true;
            const Rect f = (*it)->frame(), b = (*w)->bounds();
            if (shownView(**it) && f.minX() <= b.minX() && f.minY() <= b.minY() && f.maxX() >= b.maxX() &&
                f.maxY() >= b.maxY())
                break;
        }
    }
    return false;
}

// Whether the side menu is shown over the centre.
bool menuShown() {
    auto app = AppDelegate::shared();
    return app && app->menuController() && app->menuController()->isLeftShown();
}

// Every screen and registered view the walk showed first after a tap (and not in `done`) is
// shown again by its taps and left as a person leaves it: by Escape, the desktop's back key,
// which must bring back the screen in front before that last tap (the side menu, for a screen
// the menu put in the centre: the menu is how a person gets back from there), with the screen
// gone. A tab's own screen is left by the tab bar, and a part of the screen in front shown in
// place of another by the control that switched it, when Escape does not close it. Prints a row
// per name; returns the names not left so, each with what Escape did.
std::string leaveEach(const std::map<std::string, FirstShown>& shown, const std::set<View*>& baseline,
                      std::set<std::string>& done) {
    std::string stuck;
    for (const auto& [name, first] : shown) {
        if (!done.insert(name).second) continue;
        const std::string way = spell(first.path);
        if (first.switched == "the tab bar") {
            std::printf("way back from %s: the tab bar (a tab's own screen, by %s)\n", name.c_str(), way.c_str());
            continue;
        }
        reset(baseline);
        if (!replay(first.path) || !look().names.count(name)) {
            std::printf("way back from %s: not shown again by %s\n", name.c_str(), way.c_str());
            continue;
        }
        const std::string before = look().signature;
        const bool took = DesktopBackAction::perform();
        settle(before);
        // A screen that slides away (the side menu, under the centre sliding back) goes when
        // its animation ends.
        runPolled([&] { return !seen(name); }, 2s);
        const bool gone = !seen(name);
        const std::string front = frontName();
        // A screen the side menu put in the centre is left for the menu, which may have been
        // in front before the last tap or still sliding open then.
        const bool toMenu = menuShown() && front == "MeunViewController";
        if ((front == first.before && (gone || menuShown())) || toMenu) {
            std::printf("way back from %s: Escape brings back %s (shown by %s)\n", name.c_str(), front.c_str(),
                        way.c_str());
        } else if (!first.switched.empty()) {
            std::printf("way back from %s: the control that showed it %s (a part of %s; shown by %s)\n", name.c_str(),
                        first.switched.c_str(), first.before.c_str(), way.c_str());
        } else {
            stuck += fmt::format("\n  {}: Escape {} in front {}{} (before it: {}; shown by {})", name,
                                 took ? "went back to" : "did nothing,", front, gone ? "" : ", it still shown",
                                 first.before, way);
        }
    }
    return stuck;
}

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
    // A screen the walk left mid-load may still show its progress over the tab: a person waits.
    const auto button = logOut.front();
    // The more tab's list is longer than the space above the tab bar: a person scrolls the
    // button into sight first.
    for (auto v = button->superview(); v; v = v->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v)) {
            scroll->scrollRectToVisibleAnimated(button->convertRectToView(button->bounds(), scroll.get()), false);
            break;
        }
    }
    const bool hittable = platform::RunLoop::main().runUntil([&] { return UiTesting::isHittable(button); }, 10s);
    std::string cover;
    if (!hittable) {
        auto window = button->window();
        const Point at = window ? button->convertPointToView(button->bounds().center(), window.get()) : Point{};
        auto hit = window ? window->hitTest(at) : nullptr;
        cover = hit ? describe(*hit) + " in " + (hit->viewController() ? typeName(*hit->viewController()) : "no screen")
                    : std::string(window ? "nothing" : "no window");
        cover += "; its views, innermost first: ";
        for (auto v = button; v; v = v->superview())
            cover += typeName(*v) + (v->viewController() ? "(" + typeName(*v->viewController()) + ")" : "") +
                     " x=" + std::to_string(v->frame().origin.x) + " w=" + std::to_string(v->frame().size.width) + "; ";
        if (window)
            cover += "its centre at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") of a window " +
                     std::to_string(window->bounds().size.width) + " × " + std::to_string(window->bounds().size.height);
    }
    const bool landed = UiTesting::tap(logOut.front());
    // Its question may come a moment later on a loaded machine: a person waits for it.
    platform::RunLoop::main().runUntil(
        [] { return std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()) != nullptr; }, 5s);
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    EXPECT_TRUE(alert) << "退出登录 asked nothing (the tap " << (landed ? "landed on it" : "did not land on it")
                       << (hittable ? "" : "; covered by " + cover) << ")";
    if (!alert) return false;
    const std::string message = alert->message();
    alert->tapButtonAtIndex(1);
    const bool out = platform::RunLoop::main().runUntil([&] { return !status->isLogin(); }, 10s);
    EXPECT_TRUE(out) << "still signed in after \"" << message << "\"";
    return out;
}

// Signed out, with no saved login nor guest account, a person going back to the hall is offered
// the trial account the web service hands out; taken, it signs in, and on its first password
// the hall's activity button offers to change it. What shows is noted with the taps that
// showed it; false (with a test failure) when a step shows nothing.
bool tryTrialAccount(Walk& walk, DemoPeers& peers, const std::set<View*>& baseline) {
    reset(baseline);
    peers.handOutTrialAccounts(true);
    auto tabs = AppDelegate::shared()->rootViewController()->tabBarView();
    UiTesting::tap(tabs->itemAtIndex(IRootViewController::kOffMsgTab));
    drain();
    UiTesting::tap(tabs->itemAtIndex(IRootViewController::kHallTab));
    auto& loop = platform::RunLoop::main();
    const auto offer = [] { return std::dynamic_pointer_cast<NewAccountView>(shownOfClass("NewAccountView")); };
    const bool offered = loop.runUntil([&] { return offer() != nullptr; }, 10s);
    EXPECT_TRUE(offered) << "signed out, the hall offered no trial account";
    if (!offered) return false;
    std::string path = "离线消息 → 直播大厅";
    walk.noteShown("NewAccountView", path);
    const auto use = offer()->useButton();
    UiTesting::tap(use);
    path += " → " + describe(*use);
    auto status = UserStatus::getGlobalUserStatus();
    const bool in = loop.runUntil(
        [&] {
            return status->isLogin() && status->username().value_or("") == DemoPeers::kTrialNumber &&
                   !AutoLogin::getAutoLogin()->isWaiting();
        },
        10s);
    EXPECT_TRUE(in) << "the trial account did not sign in";
    auto hall = DemoPilot::hall();
    if (!in || !hall || !hall->banners().activityBtn()) return false;
    const auto activity = hall->banners().activityBtn();
    loop.runUntil([&] { return UiTesting::isHittable(activity); }, 5s);
    UiTesting::tap(activity);
    const bool asked = loop.runUntil([] { return shownOfClass("NewAccountChangePwdView") != nullptr; }, 5s);
    EXPECT_TRUE(asked) << "the trial account on its first password was not offered to change it";
    if (asked) walk.noteShown("NewAccountChangePwdView", path + " → the hall's activity button [activityEnter.png]");
    return asked;
}

// The trial account taken, it is signed out again as a person signs out (the session outlives a
// launch in this program).
bool takeTrialAccount(Walk& walk, DemoPeers& peers, const std::set<View*>& baseline) {
    const bool taken = tryTrialAccount(walk, peers, baseline);
    if (UserStatus::getGlobalUserStatus()->isLogin()) signOut(baseline);
    return taken;
}

// The saved logins left on the device (an earlier case's, the trial account's) go.
void forgetSavedLogins() {
    PDataBase store;
    if (!store.open()) return;
    for (const auto& login : store.getLoginHistory()) store.deleteLoginByUID(login.uid);
    store.close();
}

// Waits a moment for a control whose name holds `word` to show (only an alert's buttons while
// one is up) and taps it, as a person does; `path` tells it. False when none shows.
bool tapShown(const std::string& word, std::string& path) {
    // An alert's button is tapped by its title.
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    for (int i = 0; alert && i < alert->numberOfButtons(); ++i)
        if (alert->buttonTitleAtIndex(i) == word) {
            const std::string before = look().signature;
            alert->tapButtonAtIndex(i);
            path += fmt::format(" → the alert's \"{}\"", word);
            settle(before);
            return true;
        }
    std::optional<Tap> shown;
    runPolled(
        [&] {
            for (const auto& tap : look().taps)
                if (tap.typed.empty() && tap.link < 0 && tap.label.find(word) != std::string::npos) shown = tap;
            return shown.has_value();
        },
        10s);
    const std::string before = look().signature;
    if (!shown || !act(*shown)) return false;
    path += " → " + shown->label;
    settle(before);
    return true;
}

// A guest plays the new-user task through: signed out on a device with no saved login, the
// hall signs in the guest account the service hands out; in the room, the debate menu's @ asks
// for a higher debate level and its 去完成 leaves for the debate hall's invitation, whose finish
// button opens the task; its voice message tapped (the next page comes when the voice ends),
// the voice and then the marked spot tapped, the record button held for three seconds, the task
// asks the guest for the new account's password. False (with a test failure) when a step shows
// nothing.
bool guestThroughNewTask(Walk& walk, DemoPeers& peers, const std::set<View*>& baseline) {
    reset(baseline);
    forgetSavedLogins();
    peers.handOutGuestAccounts(true);
    auto tabs = AppDelegate::shared()->rootViewController()->tabBarView();
    UiTesting::tap(tabs->itemAtIndex(IRootViewController::kOffMsgTab));
    drain();
    UiTesting::tap(tabs->itemAtIndex(IRootViewController::kHallTab));
    auto status = UserStatus::getGlobalUserStatus();
    const bool in = runPolled(
        [&] { return status->isLogin() && status->isGuest() && !AutoLogin::getAutoLogin()->isWaiting(); }, 15s);
    EXPECT_TRUE(in) << "signed out with no saved login, the hall signed in no guest";
    if (!in) return false;
    // (No reset from here on: it would sign the launched account in again.)
    std::string path = "离线消息 → 直播大厅 (a guest) → " + spell(walk.roomEntry());
    const bool entered = replay(walk.roomEntry()) && runPolled([] { return !entryPending(); }, 10s);
    EXPECT_TRUE(entered) << "the guest did not enter the room by " << spell(walk.roomEntry());
    if (!entered) return false;
    for (const char* word : {"briskoMenuAllAdd", "bkMenuAt", "去完成", "userGuideFinish"}) {
        const bool tapped = tapShown(word, path);
        EXPECT_TRUE(tapped) << "after " << path << " nothing to tap says " << word;
        if (!tapped) return false;
    }
    std::shared_ptr<NewTaskViewController> task;
    const bool opened = runPolled(
        [&] {
            // The task slides its view over the window by itself: it is found by its first page.
            const auto page = std::dynamic_pointer_cast<StepOneView>(shownOfClass("StepOneView"));
            task = page ? std::dynamic_pointer_cast<NewTaskViewController>(page->delegate()) : nullptr;
            return task && UiTesting::isHittable(task->stepOneView()->touchBtn());
        },
        10s);
    EXPECT_TRUE(opened) << "the new-user task did not open after " << path;
    if (!opened) return false;
    const auto page = [&](int n) { return task->pageScroll()->contentOffset().x == 320.0 * n; };
    // The voices play as on a phone (whose speaker the machine may lack: a stand-in plays them
    // in real time), the first page waiting for its voice to end.
    struct Speaker {
        Speaker() {
            platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::RealTime);
        }
        ~Speaker() { platform::media::RecordingAudioDevice::uninstall(); }
    } speaker;
    UiTesting::tap(task->stepOneView()->touchBtn());
    bool on = runPolled([&] { return page(1) && UiTesting::isHittable(task->stepTwoView()->touchBtn1()); }, 20s);
    EXPECT_TRUE(on) << "the voice of the task's first page ended without the second page";
    if (!on) return false;
    UiTesting::tap(task->stepTwoView()->touchBtn1());
    drain();
    UiTesting::tap(task->stepTwoView()->atBtn());
    const auto hold = task->stepThreeView()->touchBtn1();
    on = runPolled([&] { return page(2) && UiTesting::isHittable(hold); }, 5s);
    EXPECT_TRUE(on) << "the task's second page done, its third did not come";
    if (!on) return false;
    const Point centre = hold->bounds().center();
    const int touch = UiTesting::touchDown(hold, centre);
    runPolled([&] { return hold->superview() == nullptr; }, 8s);
    UiTesting::touchUp(hold, touch, centre);
    const bool asked = runPolled([] { return shownOfClass("EnterNewPwdView") != nullptr; }, 10s);
    EXPECT_TRUE(asked) << "the guest who held the record button was not asked for a password";
    if (asked)
        walk.noteShown("EnterNewPwdView", path +
                                              " → the task's voice message → its voice and the marked spot → "
                                              "the record button held for three seconds");
    return asked;
}

// The guest played through, its session ends as a sign-out ends one (no screen offers a guest
// to sign out; the session outlives a launch in this program) and the device forgets its guest
// account (a case leaves no account the hall would sign in before offering one).
bool playGuestThroughNewTask(Walk& walk, DemoPeers& peers, const std::set<View*>& baseline) {
    const bool asked = guestThroughNewTask(walk, peers, baseline);
    if (UserStatus::getGlobalUserStatus()->isLogin()) forgetSignedInAccount();
    peers.handOutGuestAccounts(false);
    platform::UserDefaults::standard().removeObjectForKey(settings::kGuestInfo);
    return asked;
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
        g_launched = {account.user, account.password};
        room = std::make_unique<DemoRoom>(account.number, account.nickname, kNoMediaPort);
        peers.listRooms(room->service().host(), room->service().port());
        launch();
    }
    // The returning user's login staged, the application launched, and the hall signed in.
    void launch() {
        const auto& account = peers.account();
        std::string error;
        // The saved logins an earlier case left (the trial account's, stored by the login
        // worker after that case looked) go: the returning user is the one staged.
        forgetSavedLogins();
        ASSERT_TRUE(
            DemoHome::stagePreviousSignIn(std::atoll(account.number.c_str()), account.user, account.password, error))
            << error;
        ASSERT_FALSE(DemoStart::launch().empty()) << "the application did not launch";
        ASSERT_TRUE(hall.waitSignedIn(
            account.nickname, DemoPilot::Clock::now() + 20s, [] { return false; }, error))
            << error;
    }
    // The application ends as a person's phone ends it, and starts again against the same
    // service, which now answers at launch that it is in review mode.
    void relaunchInReviewMode() {
        closeApplication();
        registerProgramScreens();
        peers.answerReviewMode(true);
        launch();
    }
    // From now on the room's server plays its debate, begun, to each user who enters; its final
    // vote opens once the user has voted for a side.
    void playDebateOnEntry() {
        room->service().debate().openFinalVoteOnVote();
        platform::NotificationCenter::defaultCenter().addObserver(
            "PostMessage", this, [this](const platform::Notification& n) {
                if (n.userInfo["message"].intValue() != WM_ENTERROOM_SUCCESS) return;
                platform::RunLoop::main().perform([this] {
                    room->service().debate().announce();
                    room->service().debate().begin();
                });
            });
    }
    void closeApplication() {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        if (room) {
            std::string ignored;
            room->leave(ignored);
        }
        auto& application = Application::sharedApplication();
        application.terminate();
        application.reset();
        platform::RunLoop::main().runOnce();
        ScreenRegistry::reset();
    }
    void TearDown() override {
        closeApplication();
        room.reset();
        // A launch in review mode leaves the device remembering it (what it falls back on when
        // the question goes unanswered): the next case's launch starts as a fresh device's.
        platform::UserDefaults::standard().removeObjectForKey("checkInfo");
        UserStatus::getGlobalUserStatus()->setIsCheck(false);
    }
    // The media server is not part of these walks: a closed port.
    static constexpr uint16_t kNoMediaPort = 9;
};

// "去完成" on the room's debate-level alert: the room is left for the debate hall, whose guide
// opens with its invitation pop-up.
TEST_F(LaunchedApp, TheDebateLevelAlertsGoLeadsToTheGuidesPopUp) {
    std::string error;
    ASSERT_TRUE(hall.readDirectory(
        DemoRoom::kRoomID, DemoPilot::Clock::now() + 10s, [] { return false; }, error))
        << error;
    auto tile = hall.showTile(
        DemoRoom::kRoomID, DemoPilot::Clock::now() + 10s, [] { return false; }, error);
    ASSERT_TRUE(tile) << error;
    ASSERT_TRUE(room->enter(tile, error)) << error;
    ASSERT_TRUE(room->anchor());
    room->anchor()->debateBridge().briskoChatsControllerShowGuide();
    EXPECT_TRUE(platform::RunLoop::main().runUntil([] { return shownOfClass("UserGuidePopView") != nullptr; }, 10s));
    auto app = AppDelegate::shared();
    EXPECT_EQ(app->tabBarController()->selectedIndex(), static_cast<size_t>(IRootViewController::kDebateTab));
    EXPECT_EQ(app->rootViewController()->tabBarView()->currentSelectedIndex(), IRootViewController::kDebateTab);
}

TEST_F(LaunchedApp, EveryRegisteredScreenIsReachedByTapsFromTheLaunchedWindow) {
    Image::forgetNamesWithoutFile();
    std::set<View*> baseline;
    for (const auto& sub : AppDelegate::shared()->window()->subviews()) baseline.insert(sub.get());

    playDebateOnEntry();
    Walk walk(baseline);
    // Everything but the room first; then the room on its own (each of its scenes is set up
    // again by entering it, the dearest to set up), from the hall's categories and its tile.
    const auto roomTile = [](const Tap& tap) { return tap.within.find("HallViewItem/") != std::string::npos; };
    walk.setFollows([&](const Scene&, const std::vector<Tap>&, const Tap& tap) { return !roomTile(tap); });
    // Each walk ends once it has tried every scene it came to (as the program stands: some 350
    // taps here, 30 and 110 in the room, 15 signed out); its count of taps only ends a walk
    // that would run away.
    walk.run(800);
    // The hall is gone through on the way into the room only (not again once the room is left).
    // In the room, the ways to its deepest screens are taken first, alone; then everything.
    const auto intoRoom = [&](const std::vector<Tap>& path, const Tap& tap) {
        if (std::any_of(path.begin(), path.end(), roomTile)) return false;
        return roomTile(tap) || tap.within.find("BriskoSwitchView/") != std::string::npos;
    };
    // The second time the walk starts in the room, by the taps that entered it first (the
    // hall's lists, coming in again, could show another room's tile where its tile was).
    for (const bool deepFirst : {true, false}) {
        walk.forgetScenes();
        walk.setFollows([&, deepFirst](const Scene& scene, const std::vector<Tap>& path, const Tap& tap) {
            if (scene.screens.count("AnchorView")) return !deepFirst || roomRank(tap) < kRoomWays.size();
            return intoRoom(path, tap);
        });
        walk.run(deepFirst ? 80 : 300, deepFirst ? std::vector<Tap>{} : walk.roomEntry());
    }
    // Every screen the walks showed is left again by its way back.
    std::set<std::string> left;
    std::string stuck = leaveEach(walk.firstShown(), baseline, left);
    // Signed out (the more tab's button, once a room hung up is left), the walk goes on from
    // the launched window along the ways to the login and the registration.
    if (signOut(baseline)) {
        walk.forgetScenes();
        walk.setPrefix("(signed out: 设置 → 退出登录) ");
        walk.setFollows([](const Scene&, const std::vector<Tap>&, const Tap& tap) {
            // An alert left up (a late reply of the signed-in session) is answered, as a person
            // answers it before going on: while it is up its buttons are all there is to tap.
            if (tap.within.find("AlertView/") != std::string::npos) return true;
            for (const char* word : {"登录", "注册", "Login", "离线消息", "下一步", "Next"})
                if (tap.label.find(word) != std::string::npos) return true;
            return !tap.typed.empty();
        });
        walk.run(60);
        stuck += leaveEach(walk.firstShown(), baseline, left);
        walk.setPrefix("(signed out: 设置 → 退出登录; the service handing out a trial account) ");
        takeTrialAccount(walk, peers, baseline);
        // Signed out again, the service handing out a guest account instead (a guest cannot
        // sign out: this comes last).
        walk.setPrefix("(signed out: 设置 → 退出登录; the service handing out a guest account) ");
        playGuestThroughNewTask(walk, peers, baseline);
    }
    std::map<std::string, std::string> found = walk.found();
    std::map<std::string, std::string> crossedBoxes = walk.crossedBoxes();
    const std::vector<std::string> registered = registeredScreenNames();

    // What the walks above could not reach is looked for again with the application launched
    // anew in review mode, whose screens add their report buttons (a past debate's, the room's).
    std::set<std::string> unreached;
    for (const auto& name : registered)
        if (!found.count(name) && !kNeverOpened.count(name)) unreached.insert(name);
    if (!unreached.empty()) {
        relaunchInReviewMode();
        ASSERT_FALSE(HasFatalFailure()) << "the application did not launch again in review mode";
        ASSERT_TRUE(UserStatus::getGlobalUserStatus()->isCheck()) << "launched again, the program is not in review";
        std::set<View*> launched;
        for (const auto& sub : AppDelegate::shared()->window()->subviews()) launched.insert(sub.get());
        Walk review(launched);
        review.setPrefix("(launched in review mode) ");
        review.setWanted(unreached);
        // Everything but the room, as in the first pass (each of its scenes is set up again by
        // entering it, the dearest to set up).
        review.setFollows([&](const Scene&, const std::vector<Tap>&, const Tap& tap) { return !roomTile(tap); });
        review.run(300);
        found.insert(review.found().begin(), review.found().end());
        crossedBoxes.insert(review.crossedBoxes().begin(), review.crossedBoxes().end());
    }
    // No scene shows a crossed box, and no screen reached asked for a picture the bundle lacks.
    std::string crossed;
    for (const auto& [name, path] : crossedBoxes) crossed += fmt::format("\"{}\" after {}\n", name, path);
    EXPECT_EQ(crossed, "") << "pictures drawn as crossed boxes";
    std::string asked;
    for (const std::string& name : Image::namesWithoutFile()) asked += (asked.empty() ? "" : ", ") + name;
    EXPECT_EQ(asked, "") << "pictures asked for that the bundle has no file for";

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
    EXPECT_TRUE(stuck.empty()) << "screens a person cannot leave by Escape:" << stuck;
}
