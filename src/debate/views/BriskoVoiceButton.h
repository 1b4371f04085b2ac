#pragma once
// The voice bubble of a voice post: the play button with the post's length, the unread marks
// and the loading spinner. It plays nothing itself: a tap asks its delegate, which downloads
// and plays the post and drives the bubble's loading and playing states. The lists that show
// it give it its frame (widthForSeconds / the x rules below) and keep it. Main thread; the
// two notifications it observes may be posted from any thread.

#include "core/models/BriskoChatMessage.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>

class BriskoVoiceButton;

// What a bubble asks of the screen that plays it; the defaults do not answer.
class BriskoVoiceButtonDelegate {
public:
    virtual ~BriskoVoiceButtonDelegate() = default;
    virtual void didClickVoiceButton(BriskoVoiceButton& /*button*/) {}
    virtual void voiceButtonDidFinishPlayingSuccessfully(BriskoVoiceButton& /*button*/, bool /*flag*/) {}
};

class BriskoVoiceButton : public platform::ui::View {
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

    std::shared_ptr<BriskoChatMessage> m_voice;
    std::string m_voiceURL;
    std::string m_recordFilePath;
    int32_t m_fromType = 0;
    int32_t m_voiceTime = 0;
    int32_t m_style = 0;
    int32_t m_index = 0;
    bool m_isLoading = false;
    std::weak_ptr<BriskoVoiceButtonDelegate> m_delegate;
    std::shared_ptr<platform::ui::Button> m_playBtn;
    std::shared_ptr<platform::ui::Label> m_voiceTimeLabel;
    std::shared_ptr<platform::ui::ImageView> m_animateImageView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_loadingView;
    std::shared_ptr<platform::ui::ImageView> m_isSelfReadImageView;
    std::shared_ptr<platform::ui::ImageView> m_isReadImageView;
};
