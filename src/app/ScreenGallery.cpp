#include "app/ScreenGallery.h"

#include "app/ProgramScreens.h"
#include "app/ScreenInspector.h"
#include "app/SoloWindow.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"
#include "shell/IBriskoChatsController.h"
#include "shell/IMyFavoriteView.h"
#include "shell/IRecentVisitView.h"
#include "shell/IRechargeView.h"
#include "shell/ScreenRegistry.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>

using namespace platform::ui;

namespace {

// The tab screens and their tabs.
constexpr std::pair<const char*, int> kTabScreens[] = {{"HallViewControl", IRootViewController::kHallTab},
                                                       {"OffMsgViewController", IRootViewController::kOffMsgTab}};

// Screens a person meets without a navigation bar: the account list (presented) and the share
// page (put up at launch). They draw their own bars.
constexpr const char* kBareScreens[] = {"AuthorViewController", "AppearViewController"};
// The room's user panel, laid into the window below the status bar as the room lays it.
constexpr const char* kRoomPanel = "OnlineUsers";

// What a person's way to a screen gives it before it shows: the recharge page loads the coins
// page as the side menu's 充值 has it load; the favourites and the recent visits load their
// rooms as the side menu has them load; the debate screen hears from its room that no debate
// runs there.
void prepare(const std::string& name, const std::shared_ptr<ViewController>& screen) {
    if (auto favourites = std::dynamic_pointer_cast<IMyFavoriteView>(screen)) {
        favourites->updateView();
    } else if (auto recent = std::dynamic_pointer_cast<IRecentVisitView>(screen)) {
        recent->updateView();
    } else if (name == "RechargeView") {
        if (auto recharge = std::dynamic_pointer_cast<IRechargeView>(screen)) {
            recharge->setCustomTitle("充值");
            recharge->loadRechargeWeb(ServiceKeys::paymentAddress(ServiceKeys::kCoinsPage));
        }
    } else if (name == "BriskoChatsController") {
        if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(screen)) {
            screen->view();
            debate->briskoDidFinish();
        }
    }
}

// The container a person meets `name` in; null when the registry makes nothing by that name.
std::shared_ptr<ViewController> container(const std::string& name) {
    for (const char* bare : kBareScreens)
        if (name == bare) return ScreenRegistry::makeViewController(name);
    if (name == kRoomPanel) {
        auto panel = ScreenRegistry::makeViewController(name);
        if (!panel) return nullptr;
        auto holder = std::make_shared<ViewController>();
        holder->addChildViewController(panel);
        const auto view = panel->view();
        Rect frame = view->frame();
        frame.origin.y = ViewRenderer::kStatusBarHeight;
        view->setFrame(frame);
        holder->view()->addSubview(view);
        return holder;
    }
    for (const auto& [tab, index] : kTabScreens) {
        if (name != tab) continue;
        // Chosen on the program's own tab bar, as a tap chooses it: the marker follows.
        auto tabs = RootViewController::make();
        tabs->view();
        if (auto bar = tabs->tabBarView()) bar->selectedAtIndex(index);
        return tabs;
    }
    if (ScreenRegistry::hasView(name)) {
        auto holder = std::make_shared<ViewController>();
        auto view = ScreenRegistry::makeView(name, Screen::mainScreen().bounds());
        if (!view) return nullptr;
        holder->view()->addSubview(view);
        return holder;
    }
    auto screen = ScreenRegistry::makeViewController(name);
    if (!screen) return nullptr;
    prepare(name, screen);
    auto navigation = NavigationController::initWithRootViewController(screen);
    custom::applyStandardBarStyle(*navigation);
    return navigation;
}

// Whether a web view on screen is loading its page.
bool pageLoading() {
    for (const auto& view : UiTesting::findByClass("WebView"))
        if (view->window() && std::static_pointer_cast<WebView>(view)->isLoading()) return true;
    return false;
}

// Whether a web view on screen has a remote page loaded that its engine is still drawing.
bool remotePageDrawing() {
    for (const auto& view : UiTesting::findByClass("WebView")) {
        const RemotePage* page = std::static_pointer_cast<WebView>(view)->remotePage();
        if (view->window() && page != nullptr && page->drawingContent()) return true;
    }
    return false;
}

// Runs the main loop until the windows stop changing (their description the same over a few
// turns) and their animations have ended, for at most three seconds: the screens' loads from
// the service come back by then, and the picture shows where the screen comes to rest. A page
// still loading is waited for up to ten seconds (in a window, its engine may take a few seconds
// to come up the first time).
void settle() {
    using namespace std::chrono_literals;
    auto& loop = platform::RunLoop::main();
    std::string last;
    int same = 0;
    for (int turn = 0; turn < 500; ++turn) {
        const bool loading = pageLoading();
        if (!loading && ((same >= 4 && !Animator::shared().isMoving(true)) || turn >= 150)) break;
        loop.runFor(20ms);
        // The gallery's own look at the windows, left out of the main loop's turns.
        const platform::TurnWatch::Aside gallerysOwn;
        std::string now = UiTesting::dumpTree();
        same = now == last ? same + 1 : 0;
        last = std::move(now);
    }
    ScreenGallery::waitForRemotePages();
}

// Alerts and sheets a screen put up go with it, unanswered.
void clearAlerts() {
    auto alerts = Application::sharedApplication().alertWindow();
    const auto shown = alerts->subviews();
    for (const auto& view : shown) view->removeFromSuperview();
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

void ScreenGallery::waitForRemotePages() {
    platform::RunLoop::main().runUntil([] { return !remotePageDrawing(); }, std::chrono::seconds(10));
}

std::vector<std::string> ScreenGallery::names() {
    std::vector<std::string> all = programScreenNames();
    for (std::string& view : programViewNames()) all.push_back(std::move(view));
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const std::string& n) {
                                 return !ScreenRegistry::hasViewController(n) && !ScreenRegistry::hasView(n);
                             }),
              all.end());
    return all;
}

ScreenGallery::Shot ScreenGallery::show(const std::string& name) {
    auto root = container(name);
    if (!root) return Shot{name, {}, {"the registry makes nothing by this name"}, nullptr};
    return showRoot(name, root);
}

ScreenGallery::Shot ScreenGallery::showRoot(const std::string& name, const std::shared_ptr<ViewController>& root,
                                            const std::function<void()>& then) {
    Shot shot{name, {}, {}, nullptr};
    const auto inspector = std::make_shared<ScreenInspector>();
    clearAlerts();
    {
        // The program's own windows step aside while the screen is shown alone.
        const SoloWindow solo(root);
        settle();
        if (then) {
            then();
            settle();
        }
        {
            // The gallery's own look, left out of the main loop's turns.
            const platform::TurnWatch::Aside gallerysOwn;
            inspector->look();
        }
        clearAlerts();
    }
    platform::RunLoop::main().runOnce();
    // The picture is made and judged off the main thread while the loop turns.
    auto judged = std::make_shared<std::atomic<bool>>(false);
    platform::dispatch::async(platform::dispatch::globalQueue(), [inspector, judged] {
        inspector->finish();
        judged->store(true);
        platform::RunLoop::main().wakeUp();
    });
    while (!judged->load()) platform::RunLoop::main().runUntil([&] { return judged->load(); }, std::chrono::seconds(1));
    shot.findings = inspector->findings();
    shot.picture = inspector->picture();
    return shot;
}

std::vector<ScreenGallery::Shot> ScreenGallery::run(const std::filesystem::path& out) {
    std::vector<Shot> shots;
    std::error_code error;
    std::filesystem::create_directories(out / "screens", error);
    for (const std::string& name : names()) {
        Shot shot = show(name);
        const std::string file = fmt::format("screens/{:02}-{}.png", shots.size() + 1, name);
        // Encoded and written off the main thread, readable by whoever the umask lets read, as the
        // demo's other pictures.
        if (shot.picture && shot.picture->hasPixels()) {
            platform::BackgroundFiles::write(out / file, [picture = shot.picture] { return picture->pngData(); });
            shot.file = file;
        }
        for (const std::string& finding : shot.findings) platform::logf("Gallery: {}: {}", name, finding);
        shots.push_back(std::move(shot));
    }
    writeIndex(out, shots);
    // The pictures are there when the gallery is done (the main loop turns meanwhile).
    platform::BackgroundFiles::flush(std::chrono::seconds(60) * platform::kBuildSlowdown);
    return shots;
}

void ScreenGallery::writeIndex(const std::filesystem::path& out, const std::vector<Shot>& shots) {
    std::ofstream page(out / "index.html");
    page << "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>corvina screens</title>\n"
            "<style>body{font-family:sans-serif;background:#eee;margin:16px}"
            "figure{display:inline-block;vertical-align:top;margin:8px;width:320px}"
            "img{width:320px;height:568px;box-shadow:0 1px 4px #888}figcaption{font-size:13px}"
            "li{color:#b00}</style></head><body>\n<h1>Screens</h1>\n";
    for (const Shot& shot : shots) {
        page << "<figure>";
        if (!shot.file.empty()) page << "<img src=\"" << shot.file << "\" alt=\"" << shot.name << "\">";
        page << "<figcaption>" << escaped(shot.name);
        if (!shot.findings.empty()) {
            page << "<ul>";
            for (const std::string& finding : shot.findings) page << "<li>" << escaped(finding) << "</li>";
            page << "</ul>";
        }
        page << "</figcaption></figure>\n";
    }
    page << "</body></html>\n";
}
