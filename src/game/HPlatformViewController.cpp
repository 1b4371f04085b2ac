/*
 * Shows a web game and serves the calls its script makes over a JavaScript bridge: a game-server
 * connection, sounds, alerts and leaving. The connect result and packets go back to the script as
 * code run in the web view. Sounds are files in the documents folder; a missing one is queued, the
 * download thread picks it, the main thread starts the request, and the stored file is then
 * played. The music player, download list and packet rule sit in mutex-guarded blocks of their
 * own, so workers can use them without keeping the page alive.
 */
#include "game/HPlatformViewController.h"

#include "game/GameNotifications.h"
#include "game/GamePacketBuilder.h"
#include "game/HPlatformLibrary.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Screen.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <numbers>

using platform::Value;
namespace ui = platform::ui;

namespace {

using namespace std::chrono_literals;

constexpr auto kLoadDelay = 500ms;
constexpr auto kMusicDelay = 1500ms;
constexpr double kTurnDuration = 0.2;
constexpr const char* kLoginPath = "/guest/Logining";
// Compared whole with the clicked address. The button in errorPage() links to the same text, so
// the two must change together.
constexpr const char* kExitAddress = "hp://exit";
constexpr const char* kClientId = "582716";
// Status bar orientations.
constexpr int kPortrait = 1;
constexpr int kPortraitUpsideDown = 2;
constexpr int kLandscapeRight = 3;

// A value outside 1 to 4 is neither landscape nor portrait, so webViewDidFinishLoad then turns the
// page for either answer of the script.
bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }
bool isPortrait(int orientation) { return orientation == kPortrait || orientation == kPortraitUpsideDown; }

// The path of an address: from the first '/' after the host to the query or fragment.
std::string pathOf(const std::string& address) {
    const size_t scheme = address.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = address.find('/', hostStart);
    if (pathStart == std::string::npos) return {};
    const size_t end = address.find_first_of("?#", pathStart);
    return address.substr(pathStart, end == std::string::npos ? std::string::npos : end - pathStart);
}

std::string param(const Value& data, std::string_view key) { return data[key].stringValue(); }

// The sound in `bytes` when it decodes to its end; else none, with why in `error`.
std::optional<platform::media::AudioDecoder::Result> wholeSound(std::string_view bytes, std::string& error) {
    // A decode can return a result that still carries an error. Counting that as a failure is what
    // lets a truncated sound be recognised as damaged instead of being played up to the break.
    auto sound = platform::media::AudioDecoder::decode(bytes, &error);
    if (sound && !sound->error.empty()) {
        error = sound->error;
        return std::nullopt;
    }
    return sound;
}

std::optional<platform::media::AudioDecoder::Result> wholeSoundFile(const std::filesystem::path& path,
                                                                    std::string& error) {
    // An unreadable file gives none just as a damaged one does, so playVoice handles both in the
    // same way.
    const auto bytes = platform::readFile(path, &error);
    if (!bytes) return std::nullopt;
    return wholeSound(*bytes, error);
}

}  // namespace

// self() works only on a page that a shared pointer already owns, so pages are made here and not
// as plain objects.
std::shared_ptr<HPlatformViewController> HPlatformViewController::make() {
    return std::make_shared<HPlatformViewController>();
}

HPlatformViewController::HPlatformViewController() = default;

HPlatformViewController::~HPlatformViewController() {
    // Weak pointers to the page have already expired here, so what remains is to stop the things
    // that run by themselves. Nothing waits: the download thread is let go and the socket is
    // closed without joining. A delayed music start may still hold the music block, which is why
    // the player is read under its mutex.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    stopDownloadThread();
    if (m_download) m_download->cancel();
    if (_socket) _socket->close();
    std::lock_guard lock(m_music->mutex);
    if (m_music->player) m_music->player->stop();
}

std::shared_ptr<HPlatformViewController> HPlatformViewController::self() {
    return std::static_pointer_cast<HPlatformViewController>(shared_from_this());
}

void HPlatformViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    // The width is fixed at 320 and only the height follows the screen. The web view and the
    // spinner take their places from these bounds.
    auto view = ui::View::make({0, 0, 320, screen.size.height});
    view->setBackgroundColor(ui::Color::whiteColor());
    setView(view);
}

void HPlatformViewController::viewDidLoad() {
    // Logging is reset to off when the view loads, so it has to be enabled after that to have
    // effect.
    m_bLog = false;
    bStop = false;
    bVoiceSwitch = true;

    m_webView = ui::WebView::make(view()->bounds());
    m_webView->setBackgroundColor(ui::Color::clearColor());
    m_webView->setScalesPageToFit(true);
    view()->addSubview(m_webView);
    m_spinner = ui::ActivityIndicatorView::initWithActivityIndicatorStyle(ui::ActivityIndicatorView::Style::Gray);
    const ui::Rect bounds = view()->bounds();
    // A 40 by 40 square in the middle: with a width of 320 its left edge is at 160 - 20 = 140.
    m_spinner->setFrame({bounds.width() / 2 - 20, bounds.height() / 2 - 20, 40, 40});
    m_spinner->startAnimating();
    view()->addSubview(m_spinner);
    // Going back (the desktop's Escape) leaves the page as its "hp://exit" link does: back to
    // the screen that opened it.
    std::weak_ptr<HPlatformViewController> weakPage = self();
    // The page owns this view, so a strong reference in the closure would form a cycle and the
    // page would never be destroyed.
    view()->setWayBack([weakPage] {
        if (auto page = weakPage.lock()) page->leavePage();
    });

    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<HPlatformViewController> weak = self();
    // The observers are registered under `this`, which lets the destructor remove them with one
    // call.
    center.addObserver(notification::kHPlatformRevalidate, this, [weak](const platform::Notification& n) {
        if (auto page = weak.lock()) page->reloadWeb(n);
    });
    center.addObserver(ui::Application::DidEnterBackgroundNotification, this, [weak](const platform::Notification&) {
        if (auto page = weak.lock()) page->voiceOff();
    });
    center.addObserver(ui::Application::WillEnterForegroundNotification, this, [weak](const platform::Notification&) {
        if (auto page = weak.lock()) page->voiceOn();
    });
    // The program's end may find the page still shown (the window closed over it): its threads end with the program
    // (the page itself is kept to the end).
    center.addObserver(ui::Application::WillTerminateNotification, this, [weak](const platform::Notification&) {
        if (auto page = weak.lock()) {
            page->stopDownloadThread(true);
            page->endSocket();
        }
    });

    // This has to be a dictionary before the handlers are registered, because initSocket stores
    // into it by key.
    m_sockDict = Value::dictionary();
    m_bridge = ui::WebViewJavascriptBridge::bridgeForWebView(
        m_webView, self(), [](const Value&, const ui::WebViewJavascriptBridge::ResponseCallback&) {
            // Messages for handlers the page does not have are ignored.
        });
    registerHandlers();
    startDownloadThread();
}

void HPlatformViewController::viewWillAppear(bool) { ui::Application::sharedApplication().setStatusBarHidden(true); }

void HPlatformViewController::viewWillDisappear(bool) {
    // Undoes both changes the page makes to the application: the hidden bar from viewWillAppear
    // and the landscape orientation that turn() may have set.
    auto& app = ui::Application::sharedApplication();
    app.setStatusBarOrientation(kPortrait);
    app.setStatusBarHidden(false);
}

void HPlatformViewController::registerHandlers() {
    std::weak_ptr<HPlatformViewController> weak = self();
    // The helper itself captures by reference and is used only inside this function, while the
    // closure it registers outlives the call and copies what it needs. `name` is copied as a
    // pointer, which holds because string literals are passed below. The script gets no reply
    // through the response callback; results come back through evaluate().
    auto handler = [&](const char* name, void (HPlatformViewController::*method)(const Value&)) {
        m_bridge->registerHandler(name, [weak, method, name](const Value& data, const auto&) {
            auto page = weak.lock();
            if (!page) return;
            if (page->m_bLog) platform::logf("HPlatform: {} {}", name, data.toJson());
            ((*page).*method)(data);
        });
    };
    handler("initSocket", &HPlatformViewController::initSocket);
    handler("connectSocket", &HPlatformViewController::connectSocket);
    handler("sendData", &HPlatformViewController::sendData);
    handler("playSound", &HPlatformViewController::playSound);
    handler("playMusic", &HPlatformViewController::playMusic);
    handler("gameAlert", &HPlatformViewController::gameAlert);
    auto plain = [&](const char* name, void (HPlatformViewController::*method)()) {
        m_bridge->registerHandler(name, [weak, method, name](const Value&, const auto&) {
            auto page = weak.lock();
            if (!page) return;
            if (page->m_bLog) platform::logf("HPlatform: {}", name);
            ((*page).*method)();
        });
    };
    plain("soundOn", &HPlatformViewController::soundOn);
    plain("soundOff", &HPlatformViewController::soundOff);
    plain("exitGame", &HPlatformViewController::exitGame);
}

// --- The game-server connection ---------------------------------------------------------

void HPlatformViewController::evaluate(const std::string& script) {
    // There is no web view until viewDidLoad has run; a script given before that is dropped.
    if (m_webView) m_webView->evaluateJavaScript(script);
}

void HPlatformViewController::initSocket(const Value& data) {
    const std::string text = param(data, "param1");
    // The rule is JSON text inside a string field, so it needs a parse of its own. Text that does
    // not parse becomes a null rule, which replaces the earlier rule instead of leaving it in
    // force.
    std::optional<Value> rule = Value::fromJson(text);
    if (!rule) {
        platform::logf("HPlatform: the socket rule is not JSON: {}", text);
        rule = Value();
    }
    m_sockDict.set("initSocket", *rule);
    // The names are worked out before the lock is taken, so the rule source given to the socket,
    // which copies them under the same mutex, waits only for a move.
    auto names = GamePacketReader::namesOfRule(*rule);
    std::lock_guard lock(m_rule->mutex);
    m_rule->names = std::move(names);
}

void HPlatformViewController::closeSocket() {
    // Raised even when there is no socket. Results already waiting on the main queue carry the
    // number of their own connection: if it was made under 1 and this makes the number 2, its late
    // packets no longer match and never reach the script.
    ++m_socketGeneration;
    if (!_socket) return;
    _socket->close();
    _socket.reset();
}

void HPlatformViewController::endSocket() {
    ++m_socketGeneration;
    if (!_socket) return;
    // Unlike closeSocket(), this blocks until the connection's threads have finished, so it must
    // not be called from one of them.
    _socket->end();
    _socket.reset();
}

void HPlatformViewController::connectSocket(const Value& data) {
    // A second connection replaces the first, which is closed (its threads end by themselves).
    closeSocket();
    // Read after closeSocket() has raised the number. Taken earlier, it would already be out of
    // date and the new connection's own callbacks would be ignored.
    const uint64_t generation = m_socketGeneration;
    std::weak_ptr<HPlatformViewController> weak = self();
    GameSocket::Callbacks callbacks;
    callbacks.onConnected = [weak, generation] {
        auto page = weak.lock();
        if (page && page->m_socketGeneration == generation) page->evaluate("connectSocketSuccess();");
    };
    callbacks.onPacket = [weak, generation](std::string head, std::string result) {
        auto page = weak.lock();
        if (page && page->m_socketGeneration == generation)
            page->evaluate("getDataBySocket(" + head + "," + result + ");");
    };
    // The rule source holds the rule block and not the page, because the connection's threads can
    // outlive the page.
    auto rule = m_rule;
    // An unusable address or port gives null, so `_socket` stays empty and a later sendData logs
    // that there is no connection.
    _socket = GameSocket::connect(
        param(data, "param1"), data["param2"].intValue(),
        [rule] {
            std::lock_guard lock(rule->mutex);
            return rule->names;
        },
        std::move(callbacks));
}

void HPlatformViewController::sendData(const Value& data) {
    const std::optional<Value> items = Value::fromJson(param(data, "param1"));
    if (!items) {
        platform::log("HPlatform: sendData without a JSON array");
        return;
    }
    // Each call makes at most one packet, which the socket writes whole and in the order of the
    // calls. Items that cannot be built into a packet send nothing.
    std::optional<std::string> packet = GamePacketBuilder::build(*items);
    if (!packet) return;
    if (!_socket) {
        platform::log("HPlatform: sendData without a connection");
        return;
    }
    _socket->send(std::move(*packet));
}

void HPlatformViewController::exitGame() {
    // The voice is switched off only when an open connection is closed here, which keeps a sound
    // still being fetched from playing when it arrives. The music is stopped in either case. The
    // page itself stays on screen.
    if (_socket && !_socket->isClosed()) {
        bVoiceSwitch = false;
        closeSocket();
    }
    std::shared_ptr<platform::media::AudioPlayer> player;
    {
        std::lock_guard lock(m_music->mutex);
        // Taking the player out leaves nothing for a later soundOn to resume. It is stopped after
        // the lock is released, so a worker about to store a new player is not held up by the
        // stop.
        player = std::move(m_music->player);
    }
    if (player) player->stop();
}

// --- Sounds -----------------------------------------------------------------------------

std::filesystem::path HPlatformViewController::cachePath(const Value& params) {
    // A param3 of "7" and a param2 of "bgMusic.mp3" give the file name "7-bgMusic.mp3". Both parts
    // come from the web page, so a name with a separator, ".." or a NUL is refused, since it could
    // point outside the documents folder or be cut short. The refusal is an empty path, which
    // playSound takes as the sign to stop.
    const std::string name = param(params, "param3") + "-" + param(params, "param2");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos || name.find('\0') != std::string::npos) {
        platform::logf("HPlatform: refused the sound name {}", name);
        return {};
    }
    return platform::paths::documents() / name;
}

void HPlatformViewController::playSound(const Value& data) {
    const std::filesystem::path path = cachePath(data);
    if (path.empty()) return;
    std::error_code error;
    // With an error code passed in, a failed check does not throw but answers false, so the sound
    // counts as absent and is fetched.
    if (std::filesystem::is_regular_file(path, error)) {
        // The length check needs no decoding, so it comes first. Full decoding is left to
        // playVoice, which can do it away from the main thread for music.
        if (const std::string cut = cutReason(path); !cut.empty()) {
            dropSound(path, data, cut);
            return;
        }
        playVoice(path, data);
        return;
    }
    queueDownload(data);
}

void HPlatformViewController::queueDownload(const Value& data) {
    const std::string address = param(data, "param1");
    {
        std::lock_guard lock(m_downloads->mutex);
        // The address is the key. An entry stays in the list while it is being fetched, so asking
        // again during the download adds nothing, and the sound is fetched once and played once
        // when it arrives.
        for (const auto& [queued, params] : m_downloads->downList) {
            if (queued == address) return;
        }
        m_downloads->downList.emplace_back(address, data);
    }
    m_downloads->changed.notify_all();
}

void HPlatformViewController::playMusic(const Value& data) {
    // Switches the voice back on even after soundOff. Whether the sound loops as music is decided
    // by its file name in playVoice, not by this call.
    bVoiceSwitch = true;
    playSound(data);
}

std::string HPlatformViewController::cutReason(const std::filesystem::path& path) {
    // Compares the file with the length noted when it was stored: 4096 bytes on disk against a
    // noted 5000 gives "4096 bytes kept of the 5000 fetched". An empty answer means no damage was
    // found. A file without a note also passes here and is left to the decoding check in
    // playVoice.
    const Value noted =
        platform::UserDefaults::standard().dictionaryForKey(kSoundLengthsKey).get(path.filename().string());
    if (!noted.isNumber()) return {};
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return error.message();
    if (static_cast<int64_t>(size) == noted.longLongValue()) return {};
    return fmt::format("{} bytes kept of the {} fetched", size, noted.longLongValue());
}

void HPlatformViewController::dropSound(const std::filesystem::path& path, const Value& params,
                                        const std::string& why) {
    platform::logf("HPlatform: the kept sound {} is damaged ({}): it is fetched again", path.filename().string(), why);
    std::error_code error;
    // The length note goes with the file, because it describes only those bytes. A new fetch needs
    // the address in param1; without one the sound is just dropped. The fetched copy is decoded
    // before it is stored, so one that is broken on the server is not kept and does not start
    // another round.
    std::filesystem::remove(path, error);
    auto& defaults = platform::UserDefaults::standard();
    Value::Dictionary lengths = defaults.dictionaryForKey(kSoundLengthsKey);
    if (lengths.remove(path.filename().string())) defaults.setObjectForKey(Value(std::move(lengths)), kSoundLengthsKey);
    if (!param(params, "param1").empty()) queueDownload(params);
}

void HPlatformViewController::playVoice(const std::filesystem::path& path, const Value& params) {
    // With the voice off, a fetched sound is still kept on disk; it just makes no noise now.
    if (!bVoiceSwitch) return;
    // Decoded where it is played (music on a worker, effects here): a file that does not decode
    // to its end is dropped.
    if (path.filename().string().find("bgMusic") != std::string::npos) {
        // The worker takes the music block rather than the page, so it has a place to store the
        // player even if the page goes away during the delay.
        auto music = m_music;
        std::weak_ptr<HPlatformViewController> weak = self();
        platform::dispatch::after(kMusicDelay, platform::dispatch::globalQueue(), [music, path, weak, params] {
            std::string error;
            auto sound = wholeSoundFile(path, error);
            if (!sound) {
                // dropSound changes the download list through the page and the stored lengths, so
                // the worker hands it to the main thread. If the page is gone by then, the damaged
                // file is left for a later playSound to find.
                platform::dispatch::async(platform::dispatch::mainQueue(), [weak, path, params, error] {
                    if (auto page = weak.lock()) page->dropSound(path, params, error);
                });
                return;
            }
            auto player = std::make_shared<platform::media::AudioPlayer>(std::move(*sound));
            player->prepareToPlay();
            player->setNumberOfLoops(-1);
            player->play();
            std::shared_ptr<platform::media::AudioPlayer> old;
            {
                std::lock_guard lock(music->mutex);
                // The swap keeps one player in the block, so soundOff and voiceOff act on the
                // newest one. The replaced player is stopped outside the lock.
                old = std::exchange(music->player, player);
            }
            if (old) old->stop();
            // The main loop looks at the page's player anew.
            platform::RunLoop::main().wakeUp();
        });
        return;
    }
    std::string error;
    // The decoded sound is thrown away: this pass only proves that the file is whole, since
    // SystemSound gets the path and not the decoded data.
    if (!wholeSoundFile(path, error)) {
        dropSound(path, params, error);
        return;
    }
    const auto id = platform::media::SystemSound::create(path);
    if (id == 0) {
        platform::logf("HPlatform: cannot play {}", path.string());
        return;
    }
    platform::media::SystemSound::play(id);
    platform::media::SystemSound::dispose(id);
}

std::shared_ptr<platform::media::AudioPlayer> HPlatformViewController::player() const {
    // Returns a copy of the pointer, so the caller can use the player after the lock is released
    // even if a worker swaps in another one meanwhile.
    std::lock_guard lock(m_music->mutex);
    return m_music->player;
}

void HPlatformViewController::soundOn() {
    // bVioceStatus is what voiceOn restores when the application returns to the foreground.
    // Setting both flags here and in soundOff makes the script's latest choice survive a stay in
    // the background.
    bVoiceSwitch = true;
    bVioceStatus = true;
    if (auto p = player()) p->play();
}

void HPlatformViewController::soundOff() {
    bVoiceSwitch = false;
    bVioceStatus = false;
    if (auto p = player()) p->stop();
}

void HPlatformViewController::voiceOff() {
    // The current choice is saved before it is cleared. With sound on, the saved flag becomes
    // true, the music stops, and voiceOn later brings both back; with sound off, false is saved
    // and voiceOn stays silent. The two calls have to alternate: a second voiceOff in a row would
    // save the false that the first one set.
    bVioceStatus = bVoiceSwitch;
    bVoiceSwitch = false;
    if (bVioceStatus) {
        if (auto p = player()) p->stop();
    }
}

void HPlatformViewController::voiceOn() {
    bVoiceSwitch = bVioceStatus;
    if (bVoiceSwitch) {
        if (auto p = player()) p->play();
    }
}

// --- The download thread ------------------------------------------------------------------

void HPlatformViewController::startDownloadThread() {
    // A joinable handle means this page's thread has not been let go. The running flag also covers
    // a detached thread that has not finished yet, so two threads never work on the same list.
    if (m_downloadThread.joinable() || downloadThreadRunning()) return;
    {
        std::lock_guard lock(m_downloads->mutex);
        m_downloads->stop = false;
        // Set here and not by the thread, so downloadThreadRunning() is true before the thread has
        // had its first turn.
        m_downloads->running = true;
    }
    // The thread holds the page weakly: the page's end is what stops it.
    m_downloadThread = std::thread(&HPlatformViewController::downloadVoiceFile, m_downloads,
                                   std::weak_ptr<HPlatformViewController>(self()));
}

void HPlatformViewController::stopDownloadThread(bool waitForIt) {
    {
        std::lock_guard lock(m_downloads->mutex);
        // Set under the mutex so the thread cannot miss it between testing its condition and going
        // to sleep. Joining from the main thread cannot deadlock, because the thread only posts
        // work there and never waits for it. A request already under way is not ended by this.
        m_downloads->stop = true;
    }
    m_downloads->changed.notify_all();
    if (!m_downloadThread.joinable()) return;
    // It holds only the shared list and the page weakly.
    if (waitForIt)
        m_downloadThread.join();
    else
        m_downloadThread.detach();
}

bool HPlatformViewController::downloadThreadRunning() const {
    std::lock_guard lock(m_downloads->mutex);
    return m_downloads->running;
}

size_t HPlatformViewController::queuedDownloads() const {
    std::lock_guard lock(m_downloads->mutex);
    return m_downloads->downList.size();
}

void HPlatformViewController::downloadVoiceFile(std::shared_ptr<Downloads> downloads,
                                                std::weak_ptr<HPlatformViewController> page) {
    std::unique_lock lock(downloads->mutex);
    for (;;) {
        // currentFile is the gate that keeps downloads to one at a time: while it is set, only
        // stop wakes the thread to act. downloadEnded clears it and signals.
        downloads->changed.wait(
            lock, [&] { return downloads->stop || (!downloads->currentFile && !downloads->downList.empty()); });
        if (downloads->stop) break;
        // The entry is copied and left at the front of the list, where queueDownload can still see
        // it as a duplicate; downloadEnded removes it. The copies also stay valid for the posted
        // block when the list changes.
        const auto [address, params] = downloads->downList.front();
        downloads->currentFile = params;
        // The download runs on the main thread; this thread never waits for it there.
        platform::dispatch::async(platform::dispatch::mainQueue(), [page, address, params] {
            if (auto p = page.lock()) p->startDownload(address, params);
        });
    }
    // Cleared while the lock is held, as the thread's last use of the shared block's state.
    downloads->running = false;
    lock.unlock();
    platform::RunLoop::main().wakeUp();  // for a main loop waiting for the end
}

void HPlatformViewController::startDownload(const std::string& address, const Value& params) {
    std::weak_ptr<HPlatformViewController> weak = self();
    llFileSize = 0;
    // Kept on the HTTP client's thread: the main loop only hears whether the sound is there.
    const std::filesystem::path path = cachePath(params);
    // The digest has two halves. The first works away from the main loop and captures only the
    // address and path, never the page. The second takes its result to the page. Both it and
    // onFailure finish with downloadEnded; without that call currentFile would stay set and no
    // further sound would be fetched.
    m_download = platform::http::start(
        platform::http::get(address),
        {.onResponse =
             [weak](const platform::http::Response& response) {
                 // A missing Content-Length reads as an empty string, which becomes 0.
                 if (auto page = weak.lock()) page->llFileSize = std::atoll(response.header("Content-Length").c_str());
             },
         .onFailure =
             [weak, address](const std::string& error) {
                 platform::logf("HPlatform: the sound {} was not loaded: {}", address, error);
                 if (auto page = weak.lock()) page->downloadEnded(false);
             },
         .digest = platform::http::readWith<std::optional<int64_t>>(
             [address, path](const platform::http::Response& response,
                             const std::string& body) -> std::optional<int64_t> {
                 if (response.status < 200 || response.status >= 300) {
                     platform::logf("HPlatform: the sound {} was not loaded: status {}", address, response.status);
                     return std::nullopt;
                 }
                 // Only a whole sound is kept: as long as the server said, and decoding to its end.
                 const std::string length = response.header("Content-Length");
                 // The lengths are compared as text: a body of 5000 bytes matches only the header
                 // "5000". Without the header this test is passed over and decoding alone decides.
                 if (!length.empty() && length != std::to_string(body.size())) {
                     platform::logf("HPlatform: the sound {} came cut: {} of {} bytes", address, body.size(), length);
                     return std::nullopt;
                 }
                 std::string error;
                 if (!wholeSound(body, error)) {
                     platform::logf("HPlatform: the sound {} does not decode: {}", address, error);
                     return std::nullopt;
                 }
                 // The main thread may look for this file while it is being written. An atomic
                 // write shows it either nothing or the complete sound, not a half-written file.
                 if (!platform::writeFileAtomically(path, body, &error)) {
                     platform::logf("HPlatform: cannot keep the sound {}: {}", path.string(), error);
                     return std::nullopt;
                 }
                 return static_cast<int64_t>(body.size());
             },
             [weak, path, params](const platform::http::Response&, std::optional<int64_t>& kept) {
                 auto page = weak.lock();
                 if (!page) return;
                 if (kept) {
                     auto& defaults = platform::UserDefaults::standard();
                     Value::Dictionary lengths = defaults.dictionaryForKey(kSoundLengthsKey);
                     // This is the length cutReason later compares with the file on disk. It is
                     // noted only after the write has succeeded.
                     lengths.set(path.filename().string(), Value(*kept));
                     defaults.setObjectForKey(Value(std::move(lengths)), kSoundLengthsKey);
                     defaults.synchronize();
                     page->playVoice(path, params);
                 }
                 page->downloadEnded(kept.has_value());
             })});
}

void HPlatformViewController::downloadEnded(bool) {
    m_download.reset();
    {
        std::lock_guard lock(m_downloads->mutex);
        if (m_downloads->currentFile) {
            // Failed sounds are removed from the list as well, so one bad address does not block
            // those behind it. It is tried again only when the sound is asked for again.
            const std::string address = param(*m_downloads->currentFile, "param1");
            auto& list = m_downloads->downList;
            std::erase_if(list, [&](const auto& entry) { return entry.first == address; });
        }
        // Opens the gate the download thread waits on, after the finished entry is gone; otherwise
        // the thread could pick the same address again.
        m_downloads->currentFile.reset();
    }
    m_downloads->changed.notify_all();
}

// --- The page -----------------------------------------------------------------------------

void HPlatformViewController::gameAlert(const Value& data) {
    auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "提示", param(data, "param1"), nullptr, "确定");
    alert->show();
}

void HPlatformViewController::loadWeb(const std::string& address) {
    std::weak_ptr<HPlatformViewController> weak = self();
    platform::dispatch::after(kLoadDelay, platform::dispatch::mainQueue(), [weak, address] {
        auto page = weak.lock();
        // The web view is missing when the page's view was never loaded, as can happen with a mode
        // that shows nothing; the load is then dropped.
        if (page && page->m_webView) page->m_webView->loadRequest(platform::http::get(address));
    });
}

void HPlatformViewController::reloadWeb(const platform::Notification& notification) {
    const Value* object = notification.objectAs<Value>();
    // A notification without an object, or with a null one, leaves the current page as it is.
    if (!object || object->isNull()) return;
    loadWeb((*object)["callBack"].stringValue());
}

bool HPlatformViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&,
                                                                              const platform::http::Request& request,
                                                                              ui::WebViewNavigationType type) {
    const std::string& address = request.url;
    // Returning true lets the web view go on loading, so the login page still appears after its
    // state has been reported. "state=" has six characters, hence the offset: from "state=ab" the
    // value "ab" is kept and posted as the code.
    if (type == ui::WebViewNavigationType::Other && pathOf(address) == kLoginPath) {
        const size_t state = address.find("state=");
        if (state != std::string::npos) {
            m_sState = address.substr(state + 6);
            platform::NotificationCenter::defaultCenter().post(
                notification::kHPlatformLoginFailed,
                Value::dictionary({{"code", Value(m_sState)}, {"client_id", Value(kClientId)}}));
        }
        return true;
    }
    // This link is a command and not a page, so false keeps the web view from trying to load it.
    if (type == ui::WebViewNavigationType::LinkClicked && address == kExitAddress) {
        leavePage();
        return false;
    }
    return true;
}

void HPlatformViewController::leavePage() {
    // The page may lose its last owner here: it stays alive until this call has unwound.
    auto keep = self();
    // The empty block carries a reference to a later turn of the main queue. The page is therefore
    // not destroyed inside the web view or bridge call that led here, and its members can still be
    // used after the dismissal below.
    platform::dispatch::async(platform::dispatch::mainQueue(), [keep] {});
    HPlatformLibrary::dismissModalViewController();
    bStop = true;
    stopDownloadThread();
}

void HPlatformViewController::webViewDidFinishLoad(ui::WebView& webView) {
    if (m_spinner) m_spinner->stopAnimating();
    for (const auto& subview : webView.subviews()) {
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(subview)) scroll->flashScrollIndicators();
    }
    // The page's engine may run apart from the main loop: its answer is taken when it comes.
    std::weak_ptr<HPlatformViewController> weak = self();
    // The script answers "1" for landscape and "0" for portrait; other answers change nothing. The
    // comparison with the current orientation is also what ends the cycle, because turn() reloads
    // the page and so leads back here. With "1" and a current value of 1 the page turns and the
    // bar becomes 3; after the reload 3 already counts as landscape and nothing more happens.
    webView.evaluateJavaScript("getOrientation()", [weak](const std::string& orientation) {
        auto page = weak.lock();
        if (!page) return;
        const int current = ui::Application::sharedApplication().statusBarOrientation();
        if (orientation == "1" && !isLandscape(current))
            page->turn(true);
        else if (orientation == "0" && !isPortrait(current))
            page->turn(false);
    });
}

void HPlatformViewController::turn(bool landscape) {
    // Set at once and not in the animation, so the new value is in place when the reload at the
    // end brings webViewDidFinishLoad to compare it.
    ui::Application::sharedApplication().setStatusBarOrientation(landscape ? kLandscapeRight : kPortrait);
    std::weak_ptr<HPlatformViewController> weak = self();
    ui::View::animateWithDurationAnimationsCompletion(
        kTurnDuration,
        [weak, landscape] {
            auto page = weak.lock();
            if (!page || !page->m_webView) return;
            auto& web = *page->m_webView;
            web.setTransform(landscape ? ui::AffineTransform::makeRotation(std::numbers::pi * 3 / 2)
                                       : ui::AffineTransform::identity());
            // The frame is read after the transform has been set, and only its origin is changed,
            // which puts the turned view back in the corner with the size it now has.
            ui::Rect frame = web.frame();
            frame.origin = {0, 0};
            web.setFrame(frame);
            // Without a navigation controller around the page, only the web view is turned.
            if (auto navigation = page->navigationController()) {
                auto navigationView = navigation->view();
                navigationView->setTransform(landscape ? ui::AffineTransform::makeRotation(std::numbers::pi / 2)
                                                       : ui::AffineTransform::identity());
                navigationView->setBounds(ui::Screen::mainScreen().bounds());
            }
        },
        [weak](bool) {
            auto page = weak.lock();
            if (page && page->m_webView) page->m_webView->reload();
        });
}

void HPlatformViewController::webViewDidFailLoadWithError(ui::WebView&, const std::string& error) {
    if (m_spinner) m_spinner->stopAnimating();
    platform::logf("HPlatform: the game page did not load: {}", error);
    std::weak_ptr<HPlatformViewController> weak = self();
    platform::dispatch::after(kLoadDelay, platform::dispatch::mainQueue(), [weak] {
        auto page = weak.lock();
        if (!page || !page->m_webView) return;
        // The trailing slash makes the bundle folder itself the base for relative addresses;
        // without it the base would be the folder above.
        page->m_webView->loadHTMLStringBaseURL(errorPage(), "file://" + platform::paths::bundle().string() + "/");
    });
}

std::string HPlatformViewController::errorPage() {
    // If the picture cannot be read, the string stays empty and the page is still built, so its
    // text and the button that leaves remain available.
    std::string picture;
    if (auto bytes = platform::readFile(platform::paths::bundleFile("hplatform_error.jpg"))) {
        picture = platform::base64Encode(*bytes);
    } else {
        platform::log("HPlatform: the error page's picture is missing from the bundle");
    }
    // The markup is two raw strings with the encoded picture between them. Embedding it as a data
    // address means the page needs no second file to be loaded.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<meta name="viewport" content="width=device-width, initial-scale=1.0, user-scalable=no" />
<title>H平台错误页</title>
<style type="text/css">
body { margin: 0; padding: 0; background: #efefef; text-align: center; font-family: sans-serif; }
.box { padding-top: 120px; }
.box img { width: 108px; height: 77px; border: 1px solid #d6d6d6; border-radius: 8px; }
.box p { margin: 16px 10px; color: #666666; font-size: 15px; }
.box a { display: block; width: 100%; margin: 0; padding: 10px 0; background: #0799de; color: #ffffff; text-decoration: none; border-radius: 4px; }
</style>
</head>
<body>
<div class="box">
<img src="data:image/jpeg;base64,)" +
           picture + R"(" alt="" />
<p>Sorry！游戏中心丢下大家自己去玩耍了...</p>
<a href="hp://exit">确定</a>
</div>
</body>
</html>
)";
}
