#pragma once
// The debate screen's playback of voice posts, as the bubbles' delegate: the shared player
// plays one bubble at a time with the room's sound muted meanwhile; the part keeps the
// listened-to record and asks for the level credit of a first full listening. Main thread
// only (checked).

#include "debate/views/BriskoVoiceButtonDelegate.h"

#include <memory>

class BriskoChatsController;
class VoiceBubblePlayer;

namespace platform::media {
class AudioPlayer;
}

class BriskoChatsPlayback : public BriskoVoiceButtonDelegate {
public:
    explicit BriskoChatsPlayback(BriskoChatsController& screen);
    ~BriskoChatsPlayback() override;

    void didClickVoiceButton(BriskoVoiceButton& button) override;
    void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& button, bool flag) override;
    void voiceButtonPlaybackDidFail(BriskoVoiceButton& button) override;
    void playVoice(const std::shared_ptr<BriskoVoiceButton>& button);
    // Stops the sound and the current bubble's animation (a recording starts).
    void stopPlayback();
    // The room is left for good: the player stops and goes.
    void userUnHangUpAction();
    // The current bubble is dropped without a stop (its post was deleted).
    void forget();

    const std::shared_ptr<platform::media::AudioPlayer>& voicePlayer() const;
    // The bubble being loaded or played, if any.
    std::shared_ptr<BriskoVoiceButton> curVoiceButton() const;
    void setCurVoiceButton(const std::shared_ptr<BriskoVoiceButton>& b);

private:
    static std::shared_ptr<VoiceBubblePlayer> makeVoicePlayer();

    BriskoChatsController& m_screen;
    // One bubble at a time; its current bubble is not kept alive once the lists drop it.
    std::shared_ptr<VoiceBubblePlayer> m_voice;
};
