// The debate screen as the voice bubbles' delegate: one current bubble, its download into
// memory, its playback with the room's sound muted meanwhile, the listened-to record and the
// level credit for a first full listening.

#include "core/models/BriskoChatMessage.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/voice/VoiceFetch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/Toast.h"
#include "shell/BriskoChatsControllerDelegate.h"

#include <charconv>

using namespace platform::ui;
using platform::media::AudioSession;

namespace {

constexpr const char* kCloseRoomAudio = "CloseRoomAudioWhenBkStartPlay";
constexpr const char* kOpenRoomAudio = "OpenRoomAudioWhenBkStopPlay";
constexpr const char* kBadNetwork = "网络状况不好，请检查网络";
constexpr auto kVoiceDownloadTimeout = std::chrono::seconds(10);

int64_t sessionUserId() {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    int64_t value = 0;
    if (id) std::from_chars(id->data(), id->data() + id->size(), value);
    return value;
}

void postRoomAudio(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

}  // namespace

void BriskoChatsController::stopPlayback() {
    if (m_voicePlayer) {
        m_voicePlayer->stop();
        m_voicePlayer.reset();
    }
    if (auto current = m_curVoiceButton.lock()) current->playingFinish();
}

void BriskoChatsController::didClickVoiceButton(BriskoVoiceButton& button) {
    auto bubble = std::static_pointer_cast<BriskoVoiceButton>(button.shared_from_this());
    const auto& post = bubble->voice();
    if (post && !post->isSelfRead) {
        PDataBase store;
        if (store.open()) {
            store.insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(post->roomidx, sessionUserId(), post->topicID,
                                                                                     post->index, post->uid, post->voiceURL);
            store.close();
        }
    }
    playVoice(bubble);
}

void BriskoChatsController::playVoice(const std::shared_ptr<BriskoVoiceButton>& button) {
    if (m_recordTimer) {
        m_recordTimer->invalidate();
        m_recordTimer.reset();
    }
    if (m_voicePlayer) {
        m_voicePlayer->stop();
        m_voicePlayer.reset();
    }
    if (auto current = m_curVoiceButton.lock()) {
        current->unShowLoading();
        current->playingFinish();
        m_curVoiceButton.reset();
        postRoomAudio(kOpenRoomAudio);
        if (current == button) return;  // a tap on the current bubble stops it
    }
    m_curVoiceButton = button;
    if (button->voiceData()) {
        button->startPlayVoice();
        playMp3(button);
    } else if (!button->isLoading()) {
        button->showLoading();
        downVoiceData(button);
    }
}

void BriskoChatsController::downVoiceData(const std::shared_ptr<BriskoVoiceButton>& button) {
    if (m_voiceDownload) m_voiceDownload->cancel();
    auto request = platform::http::get(button->voiceURL());
    request.timeout = kVoiceDownloadTimeout;
    std::weak_ptr<BriskoChatsController> weak = weakSelf();
    std::weak_ptr<BriskoVoiceButton> weakButton = button;
    // Every end but success: the toast, the current bubble finished, the spinner off.
    auto failed = [weak, weakButton] {
        auto self = weak.lock();
        auto b = weakButton.lock();
        if (!self) return;
        self->m_voiceDownload.reset();
        if (auto current = self->m_curVoiceButton.lock()) current->playingFinish();
        if (b) b->unShowLoading();
        Toast::showText(kBadNetwork);
    };
    VoiceFetch::Outcomes outcomes;
    outcomes.loaded = [weak, weakButton](const std::string& recording) {
        auto self = weak.lock();
        if (!self) return;
        self->m_voiceDownload.reset();
        auto b = weakButton.lock();
        if (!b) return;
        b->setVoiceData(std::make_shared<const std::string>(recording));
        self->queueOnMain([b](BriskoChatsController& s) { s.playSound(b); });
    };
    outcomes.refused = failed;
    outcomes.failed = [weak, failed](const std::string& error) {
        if (!weak.lock()) return;
        platform::logf("BriskoChatsController: voice download failed: {}", error);
        failed();
    };
    m_voiceDownload = VoiceFetch::start(std::move(request), kMaxVoiceBytes, std::move(outcomes));
}

void BriskoChatsController::playSound(const std::shared_ptr<BriskoVoiceButton>& button) {
    button->unShowLoading();
    if (m_curVoiceButton.lock() == button) {
        button->startPlayVoice();
        playMp3(button);
    } else {
        button->playingFinish();
    }
}

void BriskoChatsController::playMp3(const std::shared_ptr<BriskoVoiceButton>& button) {
    if (m_voicePlayer) {
        m_voicePlayer->stop();
        m_voicePlayer.reset();
    }
    auto& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::CategoryPlayback, AudioSession::OptionMixWithOthers);
    session.setActive(true);
    std::string error;
    auto player = button->voiceData() ? platform::media::AudioPlayer::createWithData(*button->voiceData(), &error) : nullptr;
    if (!player) {
        platform::logf("ERror creating player: {}", error);
        // The play ends here: the bubble stops and the room's sound stays on.
        button->playingFinish();
        postRoomAudio(kOpenRoomAudio);
        return;
    }
    m_voicePlayer = player;
    player->setVolume(3.0f);
    platform::logf("duration:{:f}", player->duration());
    postRoomAudio(kCloseRoomAudio);
    player->setDelegate(button);
    player->prepareToPlay();
    player->play();
}

// The player is calling its delegate here: it is released at the next play, not now.
void BriskoChatsController::voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool /*flag*/) {
    if (!m_currentDelUrl.empty() && button.voiceURL() == m_currentDelUrl) {
        // The host deleted the post while it played: no credit, but the room's sound returns.
        postRoomAudio(kOpenRoomAudio);
        return;
    }
    if (button.voice() && !button.voice()->isSelfRead) {
        if (auto d = delegate()) d->briskoChatsControllerHandlerWithTypeUserID(2, 2);
    }
    postRoomAudio(kOpenRoomAudio);
}

void BriskoChatsController::voiceButtonPlaybackDidFail(BriskoVoiceButton& /*button*/) {
    postRoomAudio(kOpenRoomAudio);
}
