#pragma once
// The voice bubble of a voice post: the play button with the post's length, the unread marks
// and the loading spinner. It plays nothing itself: a tap asks its delegate, which downloads
// and plays the post and drives the bubble's loading and playing states. The lists that show
// it give it its frame (widthForSeconds / the x rules below) and keep it. Main thread; the
// two notifications it observes may be posted from any thread.

#include "debate/views/BriskoVoiceButtonDelegate.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/views/View.h"

#include <cstdint>
#include <memory>
#include <string>

class BriskoChatMessage;

namespace platform {
class Timer;
}
namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class BriskoVoiceButton : public platform::ui::View, public platform::media::AudioPlayerDelegate {
public:
    static constexpr double kHeight = 40;
    static constexpr double kTop = 40;

    static std::shared_ptr<BriskoVoiceButton> initWithFrame(const platform::ui::Rect& frame);
    explicit BriskoVoiceButton(const platform::ui::Rect& frame);
    ~BriskoVoiceButton() override;
    std::string className() const override { return "BriskoVoiceButton"; }

    // Width of the bubble of a post `seconds` long: 100 up to 2 s, then growing with log10.
    static double widthForSeconds(double seconds);
    // x of a right-aligned (own) bubble of that length.
    static double rightAlignedXForSeconds(double seconds);

    // Keeps the post and takes its address, path, sender and length.
    void setVoice(std::shared_ptr<BriskoChatMessage> voice);
    const std::shared_ptr<BriskoChatMessage>& voice() const { return m_voice; }
    const std::string& voiceURL() const { return m_voiceURL; }
    const std::string& recordFilePath() const { return m_recordFilePath; }
    int32_t fromType() const { return m_fromType; }
    int32_t voiceTime() const { return m_voiceTime; }

    int32_t style() const { return m_style; }
    void setStyle(int32_t style) { m_style = style; }
    int32_t index() const { return m_index; }
    void setIndex(int32_t index) { m_index = index; }
    std::shared_ptr<BriskoVoiceButtonDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BriskoVoiceButtonDelegate> delegate) { m_delegate = std::move(delegate); }

    // The downloaded voice file, kept for the bubble's life.
    const std::shared_ptr<const std::string>& voiceData() const { return m_voiceData; }
    void setVoiceData(std::shared_ptr<const std::string> data) { m_voiceData = std::move(data); }

    // Playing look: the 0.5 s animation 001, 002, 003, 000, ... resting on 003.
    void startPlayVoice();
    // As startPlayVoice, ending by itself after the post's length.
    void showPlayingHUD();
    void endShowPlayingHUD();
    void setPlayPause(bool paused) { m_isPlayPause = paused; }
    // The end of a play: heard, marks hidden, resting picture, "HideSelfUnreadImage".
    void playingFinish();
    bool isPlayingVoice() const { return m_isPlaying; }
    const std::string& playVoiceImageName() const { return m_playVoiceImageName; }
    const std::shared_ptr<platform::ui::ImageView>& animateImageView() const { return m_animateImageView; }
    // AudioPlayerDelegate
    void audioPlayerDidFinishPlayingSuccessfully(platform::media::AudioPlayer& player, bool flag) override;
    void audioPlayerDecodeErrorDidOccur(platform::media::AudioPlayer& player, const std::string& error) override;

    bool isLoading() const { return m_isLoading; }
    void showLoading();
    void unShowLoading();
    // The host-unread and the own-unread marks.
    void hideIsReadImageView();
    void hideIsSelfReadImageView();
    // "HideSelfUnreadImage": the post at `url` was heard.
    void hideSelfUnread(const std::string& url);

    const std::shared_ptr<platform::ui::Button>& playBtn() const { return m_playBtn; }
    const std::shared_ptr<platform::ui::Label>& voiceTimeLabel() const { return m_voiceTimeLabel; }
    const std::shared_ptr<platform::ui::ImageView>& isReadImageView() const { return m_isReadImageView; }
    const std::shared_ptr<platform::ui::ImageView>& isSelfReadImageView() const { return m_isSelfReadImageView; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& loadingView() const { return m_loadingView; }

protected:
    void layoutSubviews() override;

private:
    void observe();
    void playBtnAction();
    void setTimer();
    void timerUpdate();
    void showPicture(int number);

    std::shared_ptr<BriskoChatMessage> m_voice;
    std::string m_voiceURL;
    std::string m_recordFilePath;
    int32_t m_fromType = 0;
    int32_t m_voiceTime = 0;
    int32_t m_style = 0;
    int32_t m_index = 0;
    bool m_isLoading = false;
    bool m_isPlaying = false;
    bool m_isPlayPause = false;
    int m_curVoicePicNum = 1;
    std::string m_playVoiceImageName;
    std::shared_ptr<platform::Timer> m_timer;
    std::shared_ptr<const std::string> m_voiceData;
    std::weak_ptr<BriskoVoiceButtonDelegate> m_delegate;
    std::shared_ptr<platform::ui::Button> m_playBtn;
    std::shared_ptr<platform::ui::Label> m_voiceTimeLabel;
    std::shared_ptr<platform::ui::ImageView> m_animateImageView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_loadingView;
    std::shared_ptr<platform::ui::ImageView> m_isSelfReadImageView;
    std::shared_ptr<platform::ui::ImageView> m_isReadImageView;
};
