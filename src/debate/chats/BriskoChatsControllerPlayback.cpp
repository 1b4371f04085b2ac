// The debate screen as the voice bubbles' delegate: the shared player plays one bubble at a
// time with the room's sound muted meanwhile; the screen keeps the listened-to record and the
// level credit for a first full listening.

#include "core/models/BriskoChatMessage.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellNotifications.h"

#include <charconv>

namespace {

constexpr const char* kBadNetwork = "网络状况不好，请检查网络";

int64_t sessionUserId() {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    int64_t value = 0;
    if (id) std::from_chars(id->data(), id->data() + id->size(), value);
    return value;
}

void postRoomAudio(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

}  // namespace

std::shared_ptr<VoiceBubblePlayer> BriskoChatsController::makeVoicePlayer() {
    VoiceBubblePlayer::Hooks hooks;
    // The room is muted while a voice post sounds, and gets its sound back at every stop.
    hooks.started = [](BriskoVoiceButton&) { postRoomAudio(notification::kCloseRoomAudioWhenBkStartPlay); };
    hooks.stopped = [](BriskoVoiceButton&, VoiceBubblePlayer::Stop why) {
        if (why != VoiceBubblePlayer::Stop::DownloadFailed) postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
    };
    return VoiceBubblePlayer::make({.name = "BriskoChatsController", .refusedToast = kBadNetwork, .failedToast = kBadNetwork,
                                    .keepsCurrent = false},
                                   std::move(hooks));
}

void BriskoChatsController::stopPlayback() {
    m_voice->stopSound();
    if (auto current = m_voice->current()) current->playingFinish();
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
    m_voice->tap(button);
}

// The player is calling its delegate here: it is released at the next play, not now.
void BriskoChatsController::voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool /*flag*/) {
    if (!m_currentDelUrl.empty() && button.voiceURL() == m_currentDelUrl) {
        // The host deleted the post while it played: no credit, but the room's sound returns.
        postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
        return;
    }
    if (button.voice() && !button.voice()->isSelfRead) {
        if (auto d = delegate()) d->briskoChatsControllerHandlerWithTypeUserID(2, 2);
    }
    postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
}

void BriskoChatsController::voiceButtonPlaybackDidFail(BriskoVoiceButton& /*button*/) {
    postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
}
