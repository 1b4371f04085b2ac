#pragma once
// The game page: a full-screen web view whose script reaches the program through named
// bridge handlers (the game-server connection, sounds and music, alerts) and is called back
// ("connectSocketSuccess();", "getDataBySocket(head,result);", "getOrientation()"). The page
// watches the addresses it loads: the platform's login redirect is posted as
// "NotifyHPlatformLoginFailed", and the link "hp://exit" closes the page (so does going back,
// the desktop's Escape).
//
// Sounds are cached in documents under "<param3>-<param2>"; a missing one is queued once per
// address and fetched, one at a time, by the page's download thread. Names that would leave
// documents are refused. A fetch is kept only whole (as long as the server said, and decoding
// to its end), its length noted in the user defaults; a kept file found cut (its length not
// the one fetched) or damaged (it does not decode) when it is to be played is dropped and
// fetched again.

#include "game/GameSocket.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/web/WebViewJavascriptBridge.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform::media {
class AudioPlayer;
}

class HPlatformViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    static std::shared_ptr<HPlatformViewController> make();
    HPlatformViewController();
    ~HPlatformViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const { return false; }
    std::string className() const override { return "HPlatformViewController"; }

    // Loads `address` 0.5 s later (main queue).
    void loadWeb(const std::string& address);
    void reloadWeb(const platform::Notification& notification);
    // Background and foreground.
    void voiceOff();
    void voiceOn();
    // The user-defaults dictionary of the kept sounds' lengths: cache file name → bytes fetched.
    static constexpr const char* kSoundLengthsKey = "HPlatformSoundLengths";

    // Plays a cached sound file while the sound is on: music loops, anything else plays once.
    // A file that does not decode is dropped, and fetched again from the "param1" address of
    // `params` when there is one.
    void playVoice(const std::filesystem::path& path, const platform::Value& params = platform::Value());

    bool logEnabled() const { return m_bLog; }
    void setLogEnabled(bool enabled) { m_bLog = enabled; }

    // What the page holds (tests and the demo).
    std::shared_ptr<platform::ui::WebView> webView() const { return m_webView; }
    std::shared_ptr<platform::ui::WebViewJavascriptBridge> bridge() const { return m_bridge; }
    std::shared_ptr<GameSocket> socket() const { return _socket; }
    const std::string& state() const { return m_sState; }
    bool voiceSwitch() const { return bVoiceSwitch; }
    bool stopped() const { return bStop; }
    std::shared_ptr<platform::media::AudioPlayer> player() const;
    bool downloadThreadRunning() const;
    size_t queuedDownloads() const;
    const platform::Value& sockDict() const { return m_sockDict; }

    // The web view's delegate role (behind the bridge).
    bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView,
                                                         const platform::http::Request& request,
                                                         platform::ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const std::string& error) override;

    // The built-in page shown when a game page cannot be loaded.
    static std::string errorPage();

private:
    // The download queue, shared with the download thread.
    struct Downloads {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::pair<std::string, platform::Value>> downList;  // address → parameters
        std::optional<platform::Value> currentFile;
        bool stop = false;
        bool running = false;
    };
    // The music player, shared with the worker that sets it up.
    struct Music {
        mutable std::mutex mutex;
        std::shared_ptr<platform::media::AudioPlayer> player;
    };

    std::shared_ptr<HPlatformViewController> self();
    void registerHandlers();
    void initSocket(const platform::Value& data);
    void connectSocket(const platform::Value& data);
    void sendData(const platform::Value& data);
    void playSound(const platform::Value& data);
    void playMusic(const platform::Value& data);
    void soundOn();
    void soundOff();
    void gameAlert(const platform::Value& data);
    void exitGame();
    // Closes the page, as its "hp://exit" link does.
    void leavePage();
    void closeSocket();
    // At the program's end: the connection closed and its threads waited for.
    void endSocket();
    void evaluate(const std::string& script);

    void startDownloadThread();
    // The thread ends by itself once told; the program's end waits for it.
    void stopDownloadThread(bool waitForIt = false);
    static void downloadVoiceFile(std::shared_ptr<Downloads> downloads, std::weak_ptr<HPlatformViewController> page);
    void startDownload(const std::string& address, const platform::Value& params);
    // Queues the sound of `params` for download, once per address.
    void queueDownload(const platform::Value& params);
    // Why the kept file at `path` is not the one fetched (its length differs); empty when it is
    // or no length was noted.
    static std::string cutReason(const std::filesystem::path& path);
    // Drops the kept file at `path` (and its noted length) and queues it again.
    void dropSound(const std::filesystem::path& path, const platform::Value& params, const std::string& why);
    void downloadEnded(bool ok);
    void turn(bool landscape);
    // documents/"<param3>-<param2>"; empty for a name that would leave documents.
    static std::filesystem::path cachePath(const platform::Value& params);

    std::shared_ptr<platform::ui::WebView> m_webView;
    // Shown over the page until its first load has ended (the load starts a moment after the
    // screen shows, and the page covers the whole screen).
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
    std::shared_ptr<platform::ui::WebViewJavascriptBridge> m_bridge;
    std::string m_sState;
    platform::Value m_sockDict;
    // The socket rule's names, read by the connection's thread for every packet.
    struct Rule {
        std::mutex mutex;
        GamePacketReader::NamesPtr names;
    };
    std::shared_ptr<Rule> m_rule = std::make_shared<Rule>();
    std::shared_ptr<GameSocket> _socket;
    uint64_t m_socketGeneration = 0;

    std::shared_ptr<Downloads> m_downloads = std::make_shared<Downloads>();
    std::thread m_downloadThread;
    platform::http::CallPtr m_download;
    long long llFileSize = 0;

    std::shared_ptr<Music> m_music = std::make_shared<Music>();
    bool bStop = false;
    bool bVoiceSwitch = true;
    bool bVioceStatus = false;
    bool m_bLog = false;
};
