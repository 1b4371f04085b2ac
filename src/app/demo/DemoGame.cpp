#include "app/demo/DemoGame.h"
#include "app/SoloWindow.h"
#include "app/demo/DemoCamera.h"
#include "app/demo/DemoPeers.h"
#include "core/session/ServiceRoots.h"

#include "game/HPlatformLibrary.h"
#include "game/HPlatformViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/controllers/ViewController.h"

#include <fmt/format.h>

#include <filesystem>

using platform::Value;

namespace {

constexpr const char* kRule =
    R"([{"head":[{"content":"cmd"},{"content":"seq"},{"content":"uid"},{"content":"code"},{"content":"contentlength"}]}])";
constexpr const char* kEffectName = "chime";
constexpr double kMusicHeard = 2.0;  // seconds of the music before the page goes
constexpr const char* kPacket = R"([{"type":"int","value":1001},{"type":"string","value":"hello","length":5}])";

// What the page's script has been asked so far.
struct PageCalls {
    bool loaded = false;     // its orientation (asked once the page has loaded)
    bool connected = false;  // told the socket connected
    bool answered = false;   // handed the server's answer
};

// The page's script is stood in for: it gives its orientation, sends its packet once the socket
// connected, and takes the server's answer; every script the page runs is kept in `scripts`.
void standInForScript(const std::shared_ptr<HPlatformViewController>& page, PageCalls& calls,
                      std::vector<std::string>& scripts) {
    std::weak_ptr<HPlatformViewController> weak = page;
    page->webView()->setScriptEvaluator(
        [weak, &calls, &scripts](platform::ui::WebView&, const std::string& script) -> std::string {
            scripts.push_back(script);
            if (script == "getOrientation()") {
                calls.loaded = true;
                return "0";
            }
            if (script == "connectSocketSuccess();") {
                calls.connected = true;
                if (auto page = weak.lock())
                    page->bridge()->pageCallHandler("sendData", Value::dictionary({{"param1", Value(kPacket)}}));
            } else if (script.starts_with("getDataBySocket(")) {
                calls.answered = true;
            }
            return {};
        });
}

}  // namespace

// The script's sounds: a chime played once, then the background music, which loops until the
// page goes. Each is downloaded from the service and kept in the documents folder first.
bool DemoGame::playSounds(HPlatformViewController& page, std::chrono::milliseconds timeout,
                          const std::function<bool()>& stopped, std::string& error) {
    const auto effect = Value::dictionary(
        {{"param1", Value(m_effect)}, {"param2", Value(std::string(kEffectName))}, {"param3", Value("demo")}});
    const auto music = Value::dictionary(
        {{"param1", Value(m_music)}, {"param2", Value(std::string("bgMusic"))}, {"param3", Value("demo")}});
    page.bridge()->pageCallHandler("playSound", effect);
    page.bridge()->pageCallHandler("playMusic", music);
    auto& loop = platform::RunLoop::main();
    const auto kept = platform::paths::documents() / (std::string("demo-") + kEffectName);
    const auto playing = [&] {
        const auto player = page.player();
        return player && player->isPlaying();
    };
    if (!loop.runUntil([&] { return (std::filesystem::exists(kept) && playing()) || stopped(); }, timeout) ||
        stopped()) {
        error = "the game page did not play its sounds";
        return false;
    }
    // Some of the tune heard before the page goes.
    const auto player = page.player();
    loop.runUntil([&] { return player->currentTime() >= kMusicHeard || stopped(); }, timeout);
    m_played = fmt::format("its chime played once, then its background music looping ({:.1f} s of its {:.0f} s heard)",
                           player->currentTime(), player->duration());
    return !stopped();
}

DemoGame::DemoGame() { m_host = fmt::format("{}:{}", m_game.host(), m_game.port()); }

DemoGame::~DemoGame() {
    if (HPlatformLibrary::page()) HPlatformLibrary::dismissModalViewController();
    while (platform::RunLoop::main().runOnce()) {
    }
}

bool DemoGame::play(std::chrono::milliseconds timeout, const std::function<bool()>& stopped, std::string& error) {
    auto root = std::make_shared<platform::ui::ViewController>();
    const SoloWindow solo(root);
    // The page comes from the service's web server, as every page of the program does.
    HPlatformLibrary::loadHPlatformPlatformURLPlarformID(root, ServiceRoots::webRoot() + DemoPeers::kGamePagePath, 2);
    auto page = HPlatformLibrary::page();
    if (!page || !page->webView()) {
        error = "the game page did not open";
        return false;
    }
    PageCalls calls;
    standInForScript(page, calls, m_calls);
    auto& loop = platform::RunLoop::main();
    if (!loop.runUntil([&] { return calls.loaded || stopped(); }, timeout) || stopped()) {
        error = "the game page did not load";
        return false;
    }
    DemoCamera::snap(page->className());
    page->bridge()->pageCallHandler("initSocket", Value::dictionary({{"param1", Value(kRule)}}));
    page->bridge()->pageCallHandler(
        "connectSocket",
        Value::dictionary({{"param1", Value(m_game.host())}, {"param2", Value(static_cast<int>(m_game.port()))}}));
    if (!loop.runUntil([&] { return calls.connected || stopped(); }, timeout) || stopped()) {
        error = "the page did not connect to the game server";
        return false;
    }
    // The server answers the packet it receives (sent from a worker queue on connecting).
    if (!m_game.waitPackets(1, timeout)) {
        error = "no packet reached the game server";
        return false;
    }
    m_sent = m_game.received().size();
    const std::string answer = "welcome 欢迎 ok";
    m_game.send(peers::GamePeer::packet({2001, 1, 10086, 0, static_cast<int32_t>(answer.size())}, answer));
    if (!loop.runUntil([&] { return calls.answered || stopped(); }, timeout) || stopped()) {
        error = "the game server's answer did not reach the page";
        return false;
    }
    if (!m_effect.empty() && !playSounds(*page, timeout, stopped, error)) return false;
    page->bridge()->pageCallHandler("exitGame", Value::dictionary());
    page->webView()->setScriptEvaluator(nullptr);
    HPlatformLibrary::dismissModalViewController();
    // The page goes once its dismissal has ended; its download thread goes with it.
    std::weak_ptr<HPlatformViewController> gone = page;
    page.reset();
    loop.runUntil([&] { return gone.expired(); }, timeout);
    return true;
}
