#include "app/ApplicationMain.h"
#include "app/DesktopScreen.h"

#include "account/displays/NewAccountView.h"
#include "app/ApplicationRun.h"
#include "app/Console.h"
#include "app/DataRoot.h"
#include "app/Interrupts.h"
#include "app/Options.h"
#include "app/ViewDump.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/ServiceRoots.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Http.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/FrontScreen.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"
#include "protocol/room/CRoomSocket.h"
#include "room/road/RoomNotifications.h"
#include "shell/AppDelegate.h"
#include "shell/tabbar/RootViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform::ui;

namespace {

constexpr auto kWatchSpan = std::chrono::hours(1);

void condense(const View& view, int depth, std::vector<std::string>& lines) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += view.className();
    for (const auto& text : view.texts())
        if (!text.empty()) line += fmt::format(" \"{}\"", text);
    lines.push_back(std::move(line));
    // A run of identical sibling subtrees (the cells of a grid, the rows of a list) shows once,
    // its first line carrying the count.
    std::vector<std::string> previous;
    size_t repeats = 0;
    const auto flush = [&] {
        if (previous.empty()) return;
        if (repeats > 1) previous.front() += fmt::format(" × {}", repeats);
        for (auto& l : previous) lines.push_back(std::move(l));
        previous.clear();
    };
    for (const auto& sub : view.subviews()) {
        if (sub->isHidden() || sub->alpha() <= 0) continue;
        std::vector<std::string> own;
        condense(*sub, depth + 1, own);
        if (own == previous) {
            ++repeats;
            continue;
        }
        flush();
        previous = std::move(own);
        repeats = 1;
    }
    flush();
}

// Prints the front screen each time another one has appeared.
class ScreenWatch {
public:
    void check() {
        auto screen = frontScreen();
        if (!screen || !screen->isAppeared() || screen == m_shown.lock()) return;
        m_shown = screen;
        ++m_count;
        Console::say(fmt::format("screen {}: {}", m_count, screen->className()));
        for (const auto& line : condensedViewTree(screen->view())) Console::say("  " + line);
    }

private:
    std::weak_ptr<ViewController> m_shown;
    int m_count = 0;
};

// Says once each time a sign-in waits on the person: the offer of a trial account the service
// handed out, shown over the hall until one of its buttons is tapped. Without a window nothing
// shows it, and nothing answers it.
class WaitingSignIn {
public:
    explicit WaitingSignIn(bool windowed) : m_windowed(windowed) {}
    void check() {
        auto& application = Application::sharedApplication();
        std::shared_ptr<NewAccountView> offer;
        for (const auto& window : application.windows())
            for (const auto& view : window->subviews())
                if (const auto popup = std::dynamic_pointer_cast<Popup>(view))
                    if (auto card = std::dynamic_pointer_cast<NewAccountView>(popup->content())) offer = card;
        if (offer == m_told.lock()) return;
        m_told = offer;
        if (!offer) return;
        std::string id = offer->idLabel()->text();
        if (id.rfind("ID: ", 0) == 0) id.erase(0, 4);
        Console::say(fmt::format("sign-in: waits on you: the service handed out the trial account {} ({}); {}", id,
                                 offer->nickNameLabel()->text(),
                                 m_windowed
                                     ? "in the window, 使用新帐号 signs in with it, 暂不使用 opens the sign-in screen"
                                     : "only its offer in a window answers it (使用新帐号 signs in with it): "
                                       "start this corvina with a display"));
    }

private:
    const bool m_windowed;
    std::weak_ptr<NewAccountView> m_told;
};

}  // namespace

std::vector<std::string> condensedViewTree(const std::shared_ptr<View>& root) {
    std::vector<std::string> lines;
    if (root) condense(*root, 0, lines);
    return lines;
}

namespace {

// With --web every host the program would name by itself (web roots, the configuration's servers,
// the offline-message server, the carrier probe) is the given one; --offmsg names its own.
void pointAtTheGivenHosts(const Options& options) {
    if (!options.web.empty()) {
        ServiceRoots::pointAllAt(options.web);
        OffChatSocketManager::setServerAddress(ServiceRoots::pinnedHost());
        CRoomSocket::SetSPProbe(ServiceRoots::pinnedHost(), "127.0.0.1", "127.0.0.2");
    }
    if (!options.offmsgHost.empty()) {
        OffChatSocketManager::setServerAddress(
            options.offmsgHost, options.offmsgPort != 0 ? options.offmsgPort : OffChatSocketManager::kDefaultPort);
    }
}

// "http://host:port/" of an address ("" when it names no host).
std::string originOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    const size_t path = url.find('/', scheme + 3);
    return url.substr(0, path == std::string::npos ? url.size() : path) + "/";
}

// The console says once when the service cannot be reached: the first time a request to its web
// root or its configuration host ends without reaching the server (no network, the name not
// known, the connection refused). Otherwise the hall would only stay empty.
void tellOnceWhenTheServiceIsOutOfReach() {
    auto told = std::make_shared<std::atomic<bool>>(false);
    const std::vector<std::string> origins{originOf(ServiceRoots::webRoot()), originOf(ServiceRoots::configHost())};
    platform::http::setUnreachableObserver([told, origins](const std::string& url, const std::string& error) {
        const bool ours = std::any_of(origins.begin(), origins.end(), [&](const std::string& origin) {
            return !origin.empty() && url.rfind(origin, 0) == 0;
        });
        if (!ours || told->exchange(true)) return;
        Console::say(
            fmt::format("corvina: the service cannot be reached at {} ({}); its screens stay empty until it "
                        "can be",
                        originOf(url), error));
    });
}

// Opens the data root and the log in it, points the program at the given hosts and says where
// everything is; false (with a warning) when the root or the log cannot be opened.
bool openRunRecords(const Options& options, DataRoot& root, Console& console) {
    std::filesystem::path log;
    if (!openRootAndLog(root, options.home, DataRoot::Default::Environment, options.verbose, console, log))
        return false;
    pointAtTheGivenHosts(options);
    tellOnceWhenTheServiceIsOutOfReach();
    Console::say(fmt::format("corvina: the application against {}", ServiceRoots::webRoot()));
    Console::say(
        fmt::format("offline messages: {}:{}", OffChatSocketManager::serverIp(), OffChatSocketManager::serverPort()));
    Console::say(fmt::format("data root: {}", root.path().string()));
    Console::say(fmt::format("log: {}{}", log.string(), options.verbose ? " (also shown here)" : ""));
    platform::log("corvina: started");
    return true;
}

// Counts the lines given to the room's public panel (posted on any thread).
class PublicLines {
public:
    PublicLines() {
        platform::NotificationCenter::defaultCenter().addObserver(notification::kPublicMessage, this,
                                                                  [this](const platform::Notification&) { ++m_count; });
    }
    ~PublicLines() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }
    PublicLines(const PublicLines&) = delete;
    PublicLines& operator=(const PublicLines&) = delete;
    uint64_t count() const { return m_count.load(); }

private:
    std::atomic<uint64_t> m_count{0};
};

// Writes what the window shows into the file CORVINA_VIEW_DUMP names each time SIGUSR2 came.
class ViewDumps {
public:
    ViewDumps(const Interrupts& interrupts, const platform::ui::DesktopWindow* host)
        : m_interrupts(interrupts), m_host(host), m_done(interrupts.inspections()) {
        const char* file = std::getenv(ViewDump::kFileVariable);
        if (file != nullptr) m_file = file;
        // The first one at once: a tool waits for it before it asks for more (a signal that
        // came before the program watched for it would have ended it).
        write();
    }
    void check() {
        const uint64_t asked = m_interrupts.inspections();
        if (asked == m_done) return;
        m_done = asked;
        write();
    }

private:
    void write() {
        if (m_host == nullptr || m_file.empty()) return;
        if (!ViewDump::write(m_file, ViewDump::describe(*m_host, ++m_serial, m_lines.count())))
            platform::logf("view dump: cannot write {}", m_file);
    }

    const Interrupts& m_interrupts;
    const platform::ui::DesktopWindow* m_host;
    std::string m_file;
    uint64_t m_done;
    uint64_t m_serial = 0;
    PublicLines m_lines;
};

}  // namespace

int runLaunchedApplication(const Options& options, const Interrupts& interrupts, Console& console) {
    int status = exitcode::kOk;
    auto delegate = AppDelegate::make();
    delegate->setTabBarController(RootViewController::make());
    // The launch screen shows until the launch builds the main window.
    auto first = makeLaunchWindow();
    delegate->setWindow(first);
    ScreenWatch watch;
    if (!launchApplication(delegate)) {
        console.warn("corvina: the application did not launch");
        status = exitcode::kFailed;
    } else {
        const auto shown = DesktopScreen::open(options);
        ViewDumps dumps(interrupts, shown.get());
        WaitingSignIn waiting(shown != nullptr);
        // Screens change only while the loop runs something; each turn is followed by a look
        // at the front screen. The signal's watcher stops the loop (and wakes it for a dump).
        auto& loop = platform::RunLoop::main();
        while (!interrupts.requested())
            loop.runUntil(
                [&] {
                    watch.check();
                    waiting.check();
                    dumps.check();
                    return interrupts.requested();
                },
                kWatchSpan);
        Console::say(fmt::format("{}: the application terminates", interrupts.cause()));
    }
    auto& application = Application::sharedApplication();
    application.terminate();
    application.reset();
    platform::RunLoop::main().runOnce();
    platform::ProgramEnd::run(platform::ProgramEnd::kBound);
    return status;
}

int runApplication(const Options& options, const Interrupts& interrupts) {
    Console console;
    DataRoot root;
    if (!openRunRecords(options, root, console)) return exitcode::kFailed;
    const int status = runLaunchedApplication(options, interrupts, console);
    platform::http::setUnreachableObserver(nullptr);
    platform::log("corvina: ended");
    console.closeLog();
    Console::say("ended");
    return status;
}
