#pragma once
// The comment page's input bar, which lies in the application window: the text view and the
// send button for text comments, the hold-to-talk button for voice comments, the recording
// meter, the upload of a recording and the add request of a comment. The delegate of its text
// view; it moves with the keyboard. It reaches the comment page for the topic, the page's view,
// its playback and the list reloaded after an added comment. Main thread only (checked on its
// entry points); the recording's worker threads hand back to it.

#include "platform/http/Http.h"
#include "platform/ui/controls/TextViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BriskoChatMessage;
class BriskoProgressView;
class BriskoHisCommentViewController;
class BriskoVoiceRecording;
class NotiView;

namespace platform {
class Timer;
class Value;
}  // namespace platform
namespace platform::ui {
class Button;
class ImageView;
class TextView;
class View;
}  // namespace platform::ui

class BriskoHisCommentInput : public platform::ui::TextViewDelegate {
public:
    explicit BriskoHisCommentInput(BriskoHisCommentViewController& page);
    ~BriskoHisCommentInput() override;

    // Builds the bar in the application window, the recording and its meter in `root`, and
    // follows the keyboard.
    void load(platform::ui::View& root);

    // The signature of an add request over its values in order.
    static std::string addSign(const std::vector<std::string>& values);

    // The bar: switching between text and voice, sending a text, the keyboard.
    void onTalkClick();
    void sendMessageClick();
    void keyboardWillShow(double height);
    void keyboardWillHide();
    void textViewDidBeginEditing(platform::ui::TextView& view) override;
    bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& view, platform::ui::Range range,
                                                        const std::string& text) override;
    // The sending indicator goes, when it shows.
    void hideProgress();

    // Voice comments: press and release of the hold-to-talk button, the conversion's end, and
    // the meter stopped.
    void onSpeakDown();
    void onSpeakUp();
    void convertMp3Finish(bool ok);
    void audioRecorderDidStop();
    void stopMeter();

    const std::shared_ptr<platform::ui::TextView>& inputTextView() const { return m_inputTextView; }
    const std::shared_ptr<platform::ui::View>& toolbarView() const { return m_toolbarView; }
    const std::shared_ptr<platform::ui::Button>& voiceButton() const { return m_voiceButton; }
    const std::shared_ptr<platform::ui::Button>& speakButton() const { return m_speakButton; }
    const std::shared_ptr<platform::ui::Button>& sendButton() const { return m_sendButton; }
    const std::shared_ptr<BriskoVoiceRecording>& voiceRecording() const { return m_voiceRecording; }
    const std::shared_ptr<NotiView>& notiView() const { return m_notiView; }
    bool isSelTalk() const { return m_bSelTalk; }
    double keyBoardHeight() const { return m_keyBoardHeight; }

private:
    std::weak_ptr<BriskoHisCommentInput> weakSelf();
    void loadToolBarView();
    void loadVoiceButtons();
    void loadTextInput();
    bool mayRecord();
    void startRecordingWithMeter();
    void moveBar(double keyboardHeight);
    void postAdd(const std::string& voiceUrl, int seconds, const std::string& voiceText);
    void addReplied(bool ok, const std::optional<platform::Value>& reply);
    void showAlert(const std::string& title, const std::string& message);
    void loadNotiView();
    void removeNotiView();
    void timerUpdate();
    void sendVoice();
    void upSoundToWebServer();
    platform::http::Callbacks uploadCallbacks(const std::shared_ptr<BriskoProgressView>& box,
                                              std::shared_ptr<std::weak_ptr<platform::http::Call>> call);
    void uploadFinished(int status, const std::optional<platform::Value>& reply);

    BriskoHisCommentViewController& m_page;
    std::shared_ptr<platform::ui::View> m_toolbarView;
    std::shared_ptr<platform::ui::ImageView> m_toolbarBgView;
    std::shared_ptr<platform::ui::Button> m_voiceButton;
    std::shared_ptr<platform::ui::Button> m_speakButton;
    std::shared_ptr<platform::ui::TextView> m_inputTextView;
    std::shared_ptr<platform::ui::Button> m_sendButton;
    bool m_bSelTalk = false;
    double m_keyBoardHeight = 0;
    platform::http::CallPtr m_addCall;
    bool m_progressShown = false;

    std::shared_ptr<BriskoVoiceRecording> m_voiceRecording;
    std::shared_ptr<platform::Timer> m_timer;
    std::shared_ptr<NotiView> m_notiView;
    std::shared_ptr<BriskoChatMessage> m_tempVoice;
    std::vector<platform::http::CallPtr> m_uploads;
    bool m_pressed = false;
    int m_powerLevel = 1;
};
