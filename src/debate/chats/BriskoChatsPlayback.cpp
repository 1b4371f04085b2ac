/*
 * Plays voice posts through one VoiceBubblePlayer and posts the notifications that close and
 * reopen the room's audio around them. A tap enters at didClickVoiceButton, which records an
 * unread post in the database, and goes on through playVoice to the player. The player's hooks
 * cover starts and stops, while the two voiceButton callbacks cover a sound that ends by itself or
 * fails. The lists part supplies the URL of a deleted post, which changes what a finished playback
 * does.
 */
#include "debate/chats/BriskoChatsPlayback.h"

#include "core/models/BriskoChatMessage.h"
#include "core/store/PDataBase.h"
#include "debate/DebateTexts.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsSession.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellNotifications.h"

namespace {

void postRoomAudio(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

}  // namespace

// The hooks capture nothing, so they do not depend on this object's lifetime. No member is used
// either, which lets the constructor call this in its initializer list.
std::shared_ptr<VoiceBubblePlayer> BriskoChatsPlayback::makeVoicePlayer() {
    VoiceBubblePlayer::Hooks hooks;
    // The room is muted while a voice post sounds, and gets its sound back at every stop.
    hooks.started = [](BriskoVoiceButton&) { postRoomAudio(notification::kCloseRoomAudioWhenBkStartPlay); };
    // A stop caused by a failed download posts nothing; any other reason reopens the room's audio.
    hooks.stopped = [](BriskoVoiceButton&, VoiceBubblePlayer::Stop why) {
        if (why != VoiceBubblePlayer::Stop::DownloadFailed) postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
    };
    return VoiceBubblePlayer::make({.name = "BriskoChatsController",
                                    .refusedToast = texts::kPoorNetwork,
                                    .failedToast = texts::kPoorNetwork,
                                    .keepsCurrent = false},
                                   std::move(hooks));
}

BriskoChatsPlayback::BriskoChatsPlayback(BriskoChatsController& screen)
    : m_screen(screen), m_voice(makeVoicePlayer()) {}

BriskoChatsPlayback::~BriskoChatsPlayback() = default;

const std::shared_ptr<platform::media::AudioPlayer>& BriskoChatsPlayback::voicePlayer() const {
    return m_voice->audioPlayer();
}

std::shared_ptr<BriskoVoiceButton> BriskoChatsPlayback::curVoiceButton() const { return m_voice->current(); }

void BriskoChatsPlayback::setCurVoiceButton(const std::shared_ptr<BriskoVoiceButton>& b) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_voice->setCurrent(b);
}

// Stops the sound only. Unlike stopPlayback, it does not tell the current bubble that playing has
// finished.
void BriskoChatsPlayback::userUnHangUpAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_voice->stopSound();
}

void BriskoChatsPlayback::forget() { m_voice->forget(); }

void BriskoChatsPlayback::stopPlayback() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_voice->stopSound();
    // There may be no current bubble, for instance when nothing has been played yet.
    if (auto current = m_voice->current()) current->playingFinish();
}

// The button must be owned by a shared_ptr, or shared_from_this throws. The record is written at
// the tap, whether or not the sound then plays. isSelfRead is left unchanged here because the
// finish callback still tests it to decide on the credit.
void BriskoChatsPlayback::didClickVoiceButton(BriskoVoiceButton& button) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto bubble = std::static_pointer_cast<BriskoVoiceButton>(button.shared_from_this());
    const auto& post = bubble->voice();
    if (post && !post->isSelfRead) {
        PDataBase store;
        if (store.open()) {
            store.insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(
                post->roomidx, brisko_chats::signedInUserId(), post->topicID, post->index, post->uid, post->voiceURL);
            store.close();
        }
    }
    playVoice(bubble);
}

// Plays without writing the database record, which only didClickVoiceButton does. The meter is
// stopped before the player gets the tap.
void BriskoChatsPlayback::playVoice(const std::shared_ptr<BriskoVoiceButton>& button) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_screen.voiceRoad().stopMeter();
    m_voice->tap(button);
}

// The player is calling its delegate here: it is released at the next play, not now.
void BriskoChatsPlayback::voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool /*flag*/) {
    CORVINA_ASSERT_MAIN_THREAD();
    const std::string& deleted = m_screen.lists().currentDelUrl();
    // An empty URL means no deletion is pending; without that test, a button with an empty URL
    // would count as deleted.
    if (!deleted.empty() && button.voiceURL() == deleted) {
        // The host deleted the post while it played: no credit, but the room's sound returns.
        postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
        return;
    }
    // Only a post not yet marked as read is reported to the delegate, so replaying a read one
    // earns nothing.
    if (button.voice() && !button.voice()->isSelfRead) {
        if (auto d = m_screen.delegate()) d->briskoChatsControllerHandlerWithTypeUserID(2, 2);
    }
    postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
}

// A failed playback reopens the room's audio too, but reports nothing to the delegate.
void BriskoChatsPlayback::voiceButtonPlaybackDidFail(BriskoVoiceButton& /*button*/) {
    postRoomAudio(notification::kOpenRoomAudioWhenBkStopPlay);
}
