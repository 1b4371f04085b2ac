#pragma once
// What a voice bubble (BriskoVoiceButton) asks of the screen that plays it; the defaults do not
// answer. Apart from the bubble, for the screens that only answer it.

class BriskoVoiceButton;

class BriskoVoiceButtonDelegate {
public:
    virtual ~BriskoVoiceButtonDelegate() = default;
    virtual void didClickVoiceButton(BriskoVoiceButton& /*button*/) {}
    virtual void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& /*button*/, bool /*flag*/) {}
    // The play broke off (a decode error); the bubble has already finished.
    virtual void voiceButtonPlaybackDidFail(BriskoVoiceButton& /*button*/) {}
};
