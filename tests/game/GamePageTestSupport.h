#pragma once
// The game page's fixture: the screen fixture with a game peer, a web peer serving the game
// page and its sounds, the page opened modally from a root screen through the library, and
// the web view's script answered by the test ("getOrientation()" gives `orientation`).

#include "game/GameSocket.h"
#include "game/HPlatformLibrary.h"
#include "game/HPlatformViewController.h"
#include "peers/base/WebPeer.h"
#include "peers/game/GamePeer.h"
#include "shell/ScreenTestSupport.h"

#include <algorithm>

class GamePageTest : public ScreenTest {
protected:
    static constexpr const char* kFiveNameRule =
        R"([{"head":[{"content":"cmd"},{"content":"seq"},{"content":"uid"},{"content":"code"},{"content":"contentlength"}]}])";

    GamePageTest() {
        web.route("game/index.html",
                  peers::WebReply::text("<html><body>game</body></html>", "text/html; charset=utf-8"));
    }
    ~GamePageTest() override {
        if (HPlatformLibrary::page()) HPlatformLibrary::dismissModalViewController();
        page.reset();
        drain();
        // A closed connection's thread ends by itself: none is left for the next case.
        EXPECT_TRUE(runUntil([] { return GameSocket::liveThreads() == 0; }));
    }

    // Opens the page on `address` (default: the game page) and waits until it is loaded.
    void open(std::string address = {}) {
        root = std::make_shared<platform::ui::ViewController>();
        show(root);
        if (address.empty()) address = web.url("game/index.html");
        HPlatformLibrary::loadHPlatformPlatformURLPlarformID(root, address, 2);
        page = HPlatformLibrary::page();
        ASSERT_TRUE(page);
        page->webView()->setScriptEvaluator([this](platform::ui::WebView&, const std::string& script) {
            return script == "getOrientation()" ? orientation : std::string();
        });
        advance(0.5);
    }
    bool loaded(const std::string& address) {
        return runUntil([&] { return !page->webView()->isLoading() && page->webView()->currentURL() == address; });
    }

    void call(const std::string& handler, platform::Value data = platform::Value::dictionary()) {
        page->bridge()->pageCallHandler(handler, data);
    }
    void connect() {
        const size_t before = count("connectSocketSuccess();");
        const size_t clients = game.clientCount();
        call("connectSocket",
             platform::Value::dictionary({{"param1", platform::Value(game.host())},
                                          {"param2", platform::Value(static_cast<int>(game.port()))}}));
        ASSERT_TRUE(runUntil([&] { return count("connectSocketSuccess();") == before + 1; }));
        ASSERT_TRUE(game.waitClients(clients + 1));
    }
    void send(const std::string& itemsJson) {
        call("sendData", platform::Value::dictionary({{"param1", platform::Value(itemsJson)}}));
    }

    // The scripts the page evaluated that begin with `prefix`.
    std::vector<std::string> scripts(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& s : page->webView()->evaluatedScripts()) {
            if (s.starts_with(prefix)) out.push_back(s);
        }
        return out;
    }
    size_t count(std::string_view script) const {
        const auto& all = page->webView()->evaluatedScripts();
        return static_cast<size_t>(std::count(all.begin(), all.end(), script));
    }

    peers::GamePeer game;
    peers::WebPeer web;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<HPlatformViewController> page;
    std::string orientation;
};
