#pragma once
// Plays the voice posts of one screen, one bubble at a time. A tap on a bubble stops the
// current one; a tap on the current bubble only stops it. Otherwise the tapped bubble becomes
// the current one and plays from its recording, which is downloaded first when the bubble holds
// none. A recording no player can be made from stops its bubble at once (resting picture, no
// animation left running); the bubble stays current, as after a play to its end, so the next
// tap on it only forgets it.
//
// The screens differ only in what they announce and show around that, given as hooks: what a
// start and each kind of stop post (the room's sound, the replay's cover), their download
// toasts, and whether a download's end still counts (a screen that was left drops it).
//
// The screen owns the player and stays the bubbles' delegate: it hands taps on to tap() and
// hears the end of a play from the bubble as before. Main thread only; the download's ends
// arrive on the main loop.

#include "platform/http/Http.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class BriskoVoiceButton;

namespace platform::media {
class AudioPlayer;
}

class VoiceBubblePlayer : public std::enable_shared_from_this<VoiceBubblePlayer> {
public:
    // A recording longer than this is refused; a download takes at most kDownloadTimeout.
    static constexpr size_t kMaxRecordingBytes = 5 * 1024 * 1024;
    static constexpr std::chrono::seconds kDownloadTimeout{10};

    // Why a bubble stopped.
    enum class Stop {
        Switched,        // another bubble was tapped
        TappedAgain,     // the current bubble was tapped: nothing plays
        Unplayable,      // no player could be made from the recording
        DownloadFailed,  // the recording could not be fetched (after the toast)
    };

    struct Hooks {
        std::function<void(BriskoVoiceButton&)> started;
        std::function<void(BriskoVoiceButton&, Stop)> stopped;
        // False once the end of a download no longer counts; absent: always counts.
        std::function<bool()> takesDownloads;
    };

    struct Settings {
        std::string name;          // the screen, for the log
        std::string refusedToast;  // another status than 200, or a recording over the bound
        std::string failedToast;   // the transfer itself failed
        // Whether the current bubble is kept alive by the player; a screen whose lists own
        // their bubbles outright lets a discarded bubble stop being current.
        bool keepsCurrent = true;
    };

    static std::shared_ptr<VoiceBubblePlayer> make(Settings settings, Hooks hooks);
    VoiceBubblePlayer(Settings settings, Hooks hooks);
    ~VoiceBubblePlayer();
    VoiceBubblePlayer(const VoiceBubblePlayer&) = delete;
    VoiceBubblePlayer& operator=(const VoiceBubblePlayer&) = delete;

    void tap(const std::shared_ptr<BriskoVoiceButton>& bubble);

    // Stops the sound and drops the audio player; the current bubble stays as it is.
    void stopSound();
    // Stops the sound and ends the current bubble (spinner off, resting), which is forgotten
    // and returned; none when there was none. No hook is called.
    std::shared_ptr<BriskoVoiceButton> stop();

    std::shared_ptr<BriskoVoiceButton> current() const;
    void setCurrent(const std::shared_ptr<BriskoVoiceButton>& bubble);
    void forget();

    const std::shared_ptr<platform::media::AudioPlayer>& audioPlayer() const { return m_audioPlayer; }
    bool isDownloading() const { return m_download != nullptr; }

    // The audio session for playing voice posts beside the other sounds.
    static void usePlaybackSession();

private:
    void playRecording(const std::shared_ptr<BriskoVoiceButton>& bubble);
    void download(const std::shared_ptr<BriskoVoiceButton>& bubble);
    void downloaded(const std::shared_ptr<BriskoVoiceButton>& bubble, const std::string& recording);
    void downloadEnded(const std::shared_ptr<BriskoVoiceButton>& bubble, const std::string& toast);
    void stopped(BriskoVoiceButton& bubble, Stop why);

    Settings m_settings;
    Hooks m_hooks;
    std::weak_ptr<BriskoVoiceButton> m_current;
    std::shared_ptr<BriskoVoiceButton> m_kept;  // the current bubble, when the player keeps it
    std::shared_ptr<platform::media::AudioPlayer> m_audioPlayer;
    platform::http::CallPtr m_download;
};
