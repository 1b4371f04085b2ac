/*
 * Takes a tapped bubble to its sound, either directly or through a download whose end comes back
 * to downloaded() or downloadEnded(); both ways meet in playRecording(). The current bubble and
 * the running download are separate state: a switch to a bubble that has its recording leaves the
 * download running. That is why a download's end compares its own bubble with the current one
 * before it plays or announces anything.
 */
#include "debate/voice/VoiceBubblePlayer.h"

#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/VoiceFetch.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"

using platform::media::AudioPlayer;
using platform::media::AudioSession;

// Shared ownership is required: download() builds its callbacks on weak_from_this(), and without
// it they would find no player and do nothing.
std::shared_ptr<VoiceBubblePlayer> VoiceBubblePlayer::make(Settings settings, Hooks hooks) {
    return std::make_shared<VoiceBubblePlayer>(std::move(settings), std::move(hooks));
}

VoiceBubblePlayer::VoiceBubblePlayer(Settings settings, Hooks hooks)
    : m_settings(std::move(settings)), m_hooks(std::move(hooks)) {}

// The audio player is stopped and not just released, as audioPlayer() may have given out another
// reference to it.
VoiceBubblePlayer::~VoiceBubblePlayer() {
    if (m_download) m_download->cancel();
    if (m_audioPlayer) m_audioPlayer->stop();
}

void VoiceBubblePlayer::usePlaybackSession() {
    auto& session = AudioSession::sharedInstance();
    if (platform::ui::Device::currentDevice().systemVersionNumber() >= 6)
        session.setCategory(AudioSession::CategoryPlayback, AudioSession::OptionMixWithOthers);
    else
        session.setCategory(AudioSession::CategoryPlayback);
    session.setActive(true);
}

std::shared_ptr<BriskoVoiceButton> VoiceBubblePlayer::current() const { return m_current.lock(); }

// Lookups go through the weak pointer; m_kept only prolongs the bubble's life when the settings
// ask for it.
void VoiceBubblePlayer::setCurrent(const std::shared_ptr<BriskoVoiceButton>& bubble) {
    m_current = bubble;
    if (m_settings.keepsCurrent) m_kept = bubble;
}

void VoiceBubblePlayer::forget() {
    m_current.reset();
    m_kept.reset();
}

void VoiceBubblePlayer::stopSound() {
    if (!m_audioPlayer) return;
    m_audioPlayer->stop();
    m_audioPlayer.reset();
}

std::shared_ptr<BriskoVoiceButton> VoiceBubblePlayer::stop() {
    stopSound();
    // This strong reference keeps the bubble valid past forget(), which may release the player's
    // own.
    auto bubble = current();
    if (!bubble) return nullptr;
    bubble->unShowLoading();
    bubble->playingFinish();
    forget();
    return bubble;
}

void VoiceBubblePlayer::stopped(BriskoVoiceButton& bubble, Stop why) {
    if (m_hooks.stopped) m_hooks.stopped(bubble, why);
}

// Ends the previous bubble completely before the new one begins. The hook runs after forget(), so
// it finds no current bubble.
void VoiceBubblePlayer::tap(const std::shared_ptr<BriskoVoiceButton>& bubble) {
    stopSound();
    if (auto previous = current()) {
        previous->unShowLoading();
        previous->playingFinish();
        forget();
        const bool again = previous == bubble;
        stopped(*previous, again ? Stop::TappedAgain : Stop::Switched);
        if (again) return;
    }
    // Must be set before a download starts, since downloaded() plays a recording only for the
    // current bubble.
    setCurrent(bubble);
    if (bubble->voiceData()) {
        bubble->startPlayVoice();
        playRecording(bubble);
    } else if (!bubble->isLoading()) {
        bubble->showLoading();
        download(bubble);
    }
}

void VoiceBubblePlayer::playRecording(const std::shared_ptr<BriskoVoiceButton>& bubble) {
    // Needed for the way in from downloaded() too: replacing m_audioPlayer without a stop could
    // leave an old sound running elsewhere.
    stopSound();
    usePlaybackSession();
    std::string error;
    auto player = bubble->voiceData() ? AudioPlayer::createWithData(*bubble->voiceData(), &error) : nullptr;
    if (!player) {
        platform::logf("{}: the voice post cannot be played: {}", m_settings.name, error);
        // Both callers have already begun the bubble's playing state, so it has to be ended here.
        bubble->playingFinish();
        stopped(*bubble, Stop::Unplayable);
        return;
    }
    m_audioPlayer = player;
    player->setVolume(3.0f);
    platform::logf("{}: playing a voice post of {:.1f} s", m_settings.name, player->duration());
    // Called once a player exists but before it plays, so the screen can react ahead of the first
    // sound.
    if (m_hooks.started) m_hooks.started(*bubble);
    // The end of the play goes to the bubble, not to this object, so m_audioPlayer stays set until
    // the next stopSound().
    player->setDelegate(bubble);
    player->prepareToPlay();
    player->play();
}

void VoiceBubblePlayer::download(const std::shared_ptr<BriskoVoiceButton>& bubble) {
    // One download at a time: a late end of the old one would clear m_download while the new one
    // runs.
    if (m_download) m_download->cancel();
    auto request = platform::http::get(bubble->voiceURL());
    request.timeout = kDownloadTimeout;
    // Weak pointers let the screen drop the player, or a list its bubble, during the transfer; the
    // callbacks then find null.
    std::weak_ptr<VoiceBubblePlayer> weak = weak_from_this();
    std::weak_ptr<BriskoVoiceButton> weakBubble = bubble;
    VoiceFetch::Outcomes outcomes;
    outcomes.loaded = [weak, weakBubble](const std::string& recording) {
        if (auto self = weak.lock()) self->downloaded(weakBubble.lock(), recording);
    };
    outcomes.refused = [weak, weakBubble] {
        if (auto self = weak.lock()) self->downloadEnded(weakBubble.lock(), self->m_settings.refusedToast);
    };
    outcomes.failed = [weak, weakBubble](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        platform::logf("{}: voice download failed: {}", self->m_settings.name, error);
        self->downloadEnded(weakBubble.lock(), self->m_settings.failedToast);
    };
    m_download = VoiceFetch::start(std::move(request), kMaxRecordingBytes, std::move(outcomes));
}

void VoiceBubblePlayer::downloaded(const std::shared_ptr<BriskoVoiceButton>& bubble, const std::string& recording) {
    // Cleared before the early returns, so isDownloading() is false whichever way this ends.
    m_download.reset();
    if (m_hooks.takesDownloads && !m_hooks.takesDownloads()) return;
    if (!bubble) return;
    // Stored even when another bubble is current by now, so the next tap on this one plays without
    // a download.
    bubble->setVoiceData(std::make_shared<const std::string>(recording));
    bubble->unShowLoading();
    if (current() != bubble) {
        bubble->playingFinish();
        return;
    }
    bubble->startPlayVoice();
    playRecording(bubble);
}

// The download was refused or failed: the fetched bubble's spinner goes, and it ends when it is
// still the current one. A bubble tapped since plays on: it was not the one that failed.
void VoiceBubblePlayer::downloadEnded(const std::shared_ptr<BriskoVoiceButton>& bubble, const std::string& toast) {
    m_download.reset();
    if (m_hooks.takesDownloads && !m_hooks.takesDownloads()) return;
    // Shown even if the bubble is gone or no longer current; the hook below is kept for the
    // current one.
    platform::ui::Toast::showText(toast);
    if (!bubble) return;
    bubble->unShowLoading();
    if (current() != bubble) return;
    bubble->playingFinish();
    stopped(*bubble, Stop::DownloadFailed);
}
