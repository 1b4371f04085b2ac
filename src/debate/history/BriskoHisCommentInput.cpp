// The past-debate comments' input bar: its controls in the application window and the
// keyboard, text comments, and voice comments over the shared recording road.

#include "debate/history/BriskoHisCommentInput.h"

#include "debate/history/BriskoHisCommentViewController.h"

#include "core/CoreNotifications.h"
#include "core/CoreTexts.h"
#include "core/models/BriskoChatMessage.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/ReplyEnvelope.h"
#include "core/web/ServiceKeys.h"
#include "debate/DebateNotifications.h"
#include "debate/DebateTexts.h"
#include "debate/models/Brisko.h"
#include "debate/views/NotiView.h"
#include "debate/voice/BriskoVoiceRecording.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/http/Reachability.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/Utf16.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

#include <fstream>

#include <fmt/format.h>

using namespace platform::ui;
using platform::media::AudioSession;
using namespace custom;

namespace {

using Page = BriskoHisCommentViewController;
// The bar is laid out for a fixed width of 320, whatever the window's width. The controls' frames
// are written against it: the send button, for one, ends at 255 + 60 = 315.
constexpr double kWidth = 320;
constexpr const char* kUploadPassword = "840297";
// Applies to the voice upload; postAdd sets no timeout of its own on its request.
constexpr auto kVoiceUploadTimeout = std::chrono::seconds(20);

platform::NotificationCenter& center() { return platform::NotificationCenter::defaultCenter(); }
void post(const char* name) { center().post(name); }

// The line travels in the notification's dictionary under "logString", with no object attached, so
// a listener has to read it by that key.
void showLog(const std::string& line) {
    center().post(notification::kShowLog, std::any(), platform::Value::dictionary({{"logString", line}}));
}

// May return null. Layout then falls back to the main screen's height, and loadToolBarView leaves
// the bar without a superview.
std::shared_ptr<Window> appWindow() {
    auto& app = Application::sharedApplication();
    if (auto key = app.keyWindow()) return key;
    return nullptr;
}

// Counts ASCII whitespace only, and an empty text is blank as well.
bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

}  // namespace

// Only the two empty views are built here. The buttons, recorder, meter and keyboard observers
// come with load, which has to run before any handler that touches them.
BriskoHisCommentInput::BriskoHisCommentInput(BriskoHisCommentViewController& page)
    : m_page(page), m_toolbarView(View::make({})), m_inputTextView(TextView::make({})) {}

// The toolbar hangs in the application window, not in the page's view, so it would stay on screen
// after the page if it were not removed here. The repeating timer and the requests still under way
// are stopped as well.
BriskoHisCommentInput::~BriskoHisCommentInput() {
    center().removeObserversOf(this);
    if (m_timer) m_timer->invalidate();
    if (m_addCall) m_addCall->cancel();
    for (const auto& call : m_uploads) call->cancel();
    if (m_toolbarView) m_toolbarView->removeFromSuperview();
}

// The temporary handle from the page goes when this returns, so the weak one stays good only while
// another owner shares it. Callbacks lock it before they touch the bar and do nothing once it has
// expired.
std::weak_ptr<BriskoHisCommentInput> BriskoHisCommentInput::weakSelf() { return m_page.share(*this); }

void BriskoHisCommentInput::load(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    loadToolBarView();
    auto weak = weakSelf();
    const auto documents = platform::paths::documents();
    // Recordings share one pair of file names, so a take's mp3 has to be read before the next one
    // is converted. upSoundToWebServer copies it into memory for the upload.
    m_voiceRecording = BriskoVoiceRecording::make(documents / "speak.caf", documents / "speak.mp3");
    m_voiceRecording->setOnRecorderStopped([weak] {
        if (auto s = weak.lock()) s->audioRecorderDidStop();
    });
    // The meter is made once and stays hidden until a recording shows it. Unlike the toolbar, it
    // belongs to the page's root view.
    if (!m_notiView) {
        m_notiView = NotiView::initWithFrame({0, 0, 122, 122});
        m_notiView->setHidden(true);
        root.addSubview(m_notiView);
    }
    // The observers are registered under `this`, the key by which the destructor removes them. The
    // keyboard's final height is used, so the bar moves straight to its resting place.
    center().addObserver(Keyboard::WillShowNotification, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillShow(Keyboard::endFrame(n).size.height);
    });
    center().addObserver(Keyboard::WillHideNotification, this, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->keyboardWillHide();
    });
}

// Joins the values in the given order with no separator, salts the result, and takes the MD5
// twice, the second time over the upper-case hex text of the first. The order is therefore part of
// the signature: {"12", "7"} signs "127", while {"7", "12"} signs "712".
std::string BriskoHisCommentInput::addSign(const std::vector<std::string>& values) {
    std::string joined;
    for (const auto& v : values) joined += v;
    return platform::md5UpperHex(platform::md5UpperHex(ServiceKeys::salted(joined)));
}

// Puts the bar at the bottom edge of the window. The background goes in first, so the controls
// added after it lie on top.
void BriskoHisCommentInput::loadToolBarView() {
    auto window = appWindow();
    const double windowHeight = window ? window->bounds().size.height : Screen::mainScreen().bounds().size.height;
    m_toolbarView->setFrame({0, windowHeight - Page::kBarHeight, kWidth, Page::kBarHeight});
    m_toolbarBgView = ImageView::make({0, 0, kWidth, Page::kBarHeight});
    m_toolbarBgView->setImage(Image::imageNamed("offchatInputBoardBg@2x"));
    m_toolbarView->addSubview(m_toolbarBgView);
    loadVoiceButtons();
    loadTextInput();
    if (window) window->addSubview(m_toolbarView);
}

// The switch to voice input and the hold-to-talk button it shows.
void BriskoHisCommentInput::loadVoiceButtons() {
    auto weak = weakSelf();
    m_voiceButton = Button::make({10, 3, 34, 34});
    m_voiceButton->setImageForState(Image::imageNamed("ToolViewInputVoice"), ControlStates::Normal);
    m_voiceButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->onTalkClick();
        },
        ControlEvent::TouchUpInside);
    m_toolbarView->addSubview(m_voiceButton);

    // Covers x 60 to 280, over the text field (50 to 250) and part of the send button (from 255).
    // It therefore starts hidden, and onTalkClick shows either this button or those two.
    m_speakButton = Button::make({60, 0, 220, 44});
    m_speakButton->setExclusiveTouch(true);
    m_speakButton->setBackgroundImageForState(Image::imageNamed("voiceRecordButton@2x"), ControlStates::Normal);
    m_speakButton->setBackgroundImageForState(Image::imageNamed("voiceRecordButtonOff@2x"), ControlStates::Highlighted);
    m_speakButton->setTitleColorForState(Color::darkGrayColor(), ControlStates::Normal);
    m_speakButton->setTitleColorForState(Color::whiteColor(), ControlStates::Highlighted);
    m_speakButton->setHidden(true);
    m_speakButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->onSpeakDown();
        },
        ControlEvent::TouchDown);
    // Dragging off the button ends the recording just as lifting the finger does. One gesture can
    // raise several of these events, such as a drag exit followed by a touch up outside; onSpeakUp
    // acts on the first and ignores the rest through m_pressed.
    m_speakButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->onSpeakUp();
        },
        ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchDragExit |
            ControlEvent::TouchDragEnter);
    m_toolbarView->addSubview(m_speakButton);
}

// The text field and its send button.
void BriskoHisCommentInput::loadTextInput() {
    m_inputTextView->setFrame({50, 4, 200, 33});
    m_inputTextView->setBackgroundColor(Color::whiteColor());
    m_inputTextView->setFont(Font::systemFontOfSize(14));
    m_inputTextView->setTextAlignment(TextAlignment::Left);
    // The Send key arrives as a "\n" replacement text, which the text view's delegate method below
    // turns into a send.
    m_inputTextView->setReturnKeyType(ReturnKeyType::Send);
    m_inputTextView->setBorderWidth(1);
    m_inputTextView->setBorderColor(Color::grayColor());
    m_inputTextView->setCornerRadius(5);
    m_inputTextView->setDelegate(m_page.share(*this));
    m_toolbarView->addSubview(m_inputTextView);

    auto weak = weakSelf();
    m_sendButton = Button::make({255, 3, 60, 34});
    m_sendButton->setImageForState(Image::imageNamed("senditem"), ControlStates::Normal);
    m_sendButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->sendMessageClick();
        },
        ControlEvent::TouchUpInside);
    m_toolbarView->addSubview(m_sendButton);
}
// ---- The input bar ---------------------------------------------------------------------------

void BriskoHisCommentInput::onTalkClick() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_bSelTalk = !m_bSelTalk;
    if (m_bSelTalk) {
        m_inputTextView->resignFirstResponder();
        m_voiceButton->setImageForState(Image::imageNamed("ToolViewInputText"), ControlStates::Normal);
        m_inputTextView->setHidden(true);
        m_sendButton->setHidden(true);
        m_speakButton->setHidden(false);
    } else {
        m_voiceButton->setImageForState(Image::imageNamed("ToolViewInputVoice"), ControlStates::Normal);
        m_inputTextView->setHidden(false);
        m_sendButton->setHidden(false);
        m_speakButton->setHidden(true);
        m_inputTextView->becomeFirstResponder();
    }
    // Seats both buttons 3 above the bar's lower edge, measured from the bar's present height. In
    // a bar 44 high, for example, a button 34 high gets y = 44 - 34 - 3 = 7.
    const double barHeight = m_toolbarView->frame().size.height;
    for (const auto& b : {m_voiceButton, m_sendButton}) {
        Rect f = b->frame();
        f.origin.y = barHeight - f.size.height - 3;
        b->setFrame(f);
    }
    post(notification::kStartComment);
}

// Computes the bar's place from the window's height rather than from where the bar is now, so
// repeated keyboard notifications do not add up. With a window of 568, a bar of 44 and a keyboard
// of 216, y is 568 - 44 - 216 = 308.
void BriskoHisCommentInput::moveBar(double keyboardHeight) {
    auto window = appWindow();
    const double windowHeight = window ? window->bounds().size.height : Screen::mainScreen().bounds().size.height;
    auto bar = m_toolbarView;
    Rect to = bar->frame();
    to.origin.y = windowHeight - Page::kBarHeight - keyboardHeight;
    // The animation holds its own handle to the bar view and a copy of the target frame, so it
    // does not depend on this object still being there.
    View::animateWithDurationAnimations(0.3, [bar, to] { bar->setFrame(to); });
}

void BriskoHisCommentInput::keyboardWillShow(double height) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_keyBoardHeight = height;
    moveBar(height);
}

void BriskoHisCommentInput::keyboardWillHide() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_keyBoardHeight = 0;
    moveBar(0);
}

// onTalkClick and onSpeakDown post the same notification, so a listener can hear it more than once
// for a single action, as when switching to text also starts editing.
void BriskoHisCommentInput::textViewDidBeginEditing(TextView&) { post(notification::kStartComment); }

bool BriskoHisCommentInput::textViewShouldChangeTextInRangeReplacementText(TextView& view, Range range,
                                                                           const std::string& text) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Deleting one character is let through first; otherwise the length test below would refuse it
    // once the text is full.
    if (range.length == 1 && text.empty()) return true;
    // Returning false keeps the line break itself out of the text, which sendMessageClick has
    // already read.
    if (text == "\n") {
        view.resignFirstResponder();
        sendMessageClick();
        return false;
    }
    // Measures the text as it stands before the change, so an insertion of several characters can
    // still carry it past the limit; sendMessageClick checks the total again. Lengths are in
    // UTF-16 units, so an emoji outside the basic plane counts as 2.
    return Utf16::length(view.text()) < Page::kMaxTextUnits;
}

// An empty field is ignored silently; the other refusals each show a toast and leave the text in
// place for correction. The text must pass sign-in, length and blankness, in that order, before
// anything is shown or sent.
void BriskoHisCommentInput::sendMessageClick() {
    CORVINA_ASSERT_MAIN_THREAD();
    const std::string text = m_inputTextView->text();
    if (text.empty()) return;
    if (!UserStatus::getGlobalUserStatus()->isLogin()) {
        Toast::showText(texts::kSignInFirstToast);
        return;
    }
    if (Utf16::length(text) > Page::kMaxTextUnits) {
        Toast::showText(" 不能超过50字");
        return;
    }
    if (isBlank(text)) {
        Toast::showText(" 不能发送空消息");
        return;
    }
    // Marks the progress view as this bar's own before the request starts, so that whichever way
    // the request ends, hideProgress knows there is something to remove.
    m_progressShown = true;
    addProgressingViewWithMessage(m_page, "发送中");
    // A text comment has no voice URL and 0 seconds, and its text goes as Base64 in the voicetext
    // field. uploadFinished calls the same method the other way round, with a URL, a duration and
    // no text.
    postAdd("", 0, platform::base64Encode(text));
}

// Voice comments also end here through postAdd but never show this progress view, so the flag
// keeps their replies from removing one that was not added. It also makes a second call do
// nothing.
void BriskoHisCommentInput::hideProgress() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_progressShown) return;
    m_progressShown = false;
    removeProgressingView(m_page);
}

void BriskoHisCommentInput::postAdd(const std::string& voiceUrl, int seconds, const std::string& voiceText) {
    auto status = UserStatus::getGlobalUserStatus();
    // This order is the order that gets signed, and the fields below take their values from it by
    // index. A value added, moved or dropped here changes the signature and shifts those indexes,
    // so both lists must change together. "action" and "sign" stay outside the signature, and
    // absent user details are sent and signed as empty texts.
    const std::vector<std::string> values = {m_page.bkItem()->roomId,
                                             m_page.bkItem()->topicId,
                                             status->userid().value_or(""),
                                             status->nickname().value_or(""),
                                             voiceUrl,
                                             std::to_string(seconds),
                                             std::to_string(status->level()),
                                             status->faceImageUrl().value_or(""),
                                             voiceText,
                                             "1"};
    const platform::http::Fields fields = {
        {"action", "add"},       {"roomidx", values[0]},   {"topicid", values[1]}, {"useridx", values[2]},
        {"username", values[3]}, {"voiceurl", values[4]},  {"seconds", values[5]}, {"level", values[6]},
        {"faceurl", values[7]},  {"voicetext", values[8]}, {"device", values[9]},  {"sign", addSign(values)}};
    auto weak = weakSelf();
    platform::http::Callbacks callbacks;
    callbacks.digest =
        platform::http::readJson([weak](const platform::http::Response& response, platform::http::JsonReply& reply) {
            if (auto s = weak.lock()) {
                // The finished call is let go before the reply is handled, so a later postAdd or
                // the destructor does not cancel a request that is already over.
                s->m_addCall.reset();
                s->addReplied(response.status == 200, reply.json);
            }
        });
    callbacks.onFailure = [weak](const std::string& error) {
        platform::logf("TalkComment add failed: {}", error);
        auto s = weak.lock();
        if (!s) return;
        s->m_addCall.reset();
        Toast::showText(Page::kFailedText);
        s->hideProgress();
    };
    // One add request is kept at a time: starting another, for text or voice, cancels the one
    // before it.
    if (m_addCall) m_addCall->cancel();
    m_addCall = platform::http::start(
        platform::http::formPost(ServiceRoots::webRoot() + "user/TalkComment.aspx", fields), std::move(callbacks));
}

// The field is cleared before the reply is looked at, so a refused comment leaves no text behind,
// whereas a request that fails outright goes to onFailure and keeps it. A reply without JSON just
// ends the progress view; a refusal also shows the failure toast, and success reloads the newest
// comments.
void BriskoHisCommentInput::addReplied(bool statusOk, const std::optional<platform::Value>& reply) {
    m_inputTextView->resignFirstResponder();
    m_inputTextView->setText("");
    if (!reply) {
        hideProgress();
        return;
    }
    if (statusOk && ReplyEnvelope::succeeded(*reply)) {
        hideProgress();
        m_page.reloadNewest();
        return;
    }
    Toast::showText(Page::kFailedText);
    hideProgress();
}

// ---- Voice comments ------------------------------------------------------------------------

void BriskoHisCommentInput::showAlert(const std::string& title, const std::string& message) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(title, message, nullptr, "确定", {})
        ->show();
}

// The microphone is allowed (an alert says otherwise) and someone is signed in (a toast says otherwise).
bool BriskoHisCommentInput::mayRecord() {
    bool allowed = true;
    AudioSession::sharedInstance().requestRecordPermission([&allowed](bool granted) {
        if (granted) return;
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "无法录音", "请在iPhone的设置选项中允许访问你的手机麦克风", nullptr, "好", {})
            ->show();
        allowed = false;
    });
    // Permission is settled before sign-in, so a refusal shows its alert without the sign-in toast
    // on top.
    if (!allowed) return false;
    if (!UserStatus::getGlobalUserStatus()->isLogin()) {
        Toast::showText("请先登录");
        return false;
    }
    return true;
}

void BriskoHisCommentInput::onSpeakDown() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!mayRecord()) return;
    // Other playback is stopped and the page silenced before the audio session is activated for
    // recording. kBkHisStartPlay is answered by kBkHisStopPlay, posted from audioRecorderDidStop
    // or, when recording cannot start, from the failure branches.
    post(notification::kStopBkHisAVPlayer);
    post(notification::kStartComment);
    m_page.silenceForRecording();
    post(notification::kBkHisStartPlay);
    m_pressed = true;
    BriskoVoiceRecording::activateSession();
    // The recorder is created on the first press that needs it and reused afterwards. If it cannot
    // be made, the press is undone, so the release that follows finds m_pressed false and does
    // nothing.
    if (!m_voiceRecording->hasRecorder() && !m_voiceRecording->initAudioRecord()) {
        showAlert(texts::kSystemNotice, texts::kRecordingUnsupported);
        m_pressed = false;
        post(notification::kBkHisStopPlay);
        return;
    }
    // A recording already running keeps its time and meter; starting again would set them back to
    // zero.
    if (m_voiceRecording->isRecording()) return;
    startRecordingWithMeter();
}

void BriskoHisCommentInput::startRecordingWithMeter() {
    m_voiceRecording->setRecordTime(0);
    auto weak = weakSelf();
    m_voiceRecording->startRecording([weak](bool started) {
        auto s = weak.lock();
        // The answer may come after the finger has lifted. By then onSpeakUp has cleared m_pressed
        // and taken over the clean-up, so a failed start is undone here only while the button is
        // still held.
        if (started || !s || !s->m_pressed) return;
        s->showAlert(texts::kSystemNotice, texts::kRecordingUnsupported);
        s->m_pressed = false;
        s->m_voiceRecording->setRecording(false);
        s->stopMeter();
        s->removeNotiView();
        post(notification::kBkHisStopPlay);
    });
    loadNotiView();
    // Any earlier timer is stopped before its handle is replaced, as losing the handle would leave
    // no way to invalidate it. The new one ticks every 10 milliseconds and refreshes both the
    // level and the clock.
    if (m_timer) m_timer->invalidate();
    m_timer = platform::Timer::scheduled(std::chrono::milliseconds(10), true, [weak](platform::Timer&) {
        if (auto s = weak.lock()) s->timerUpdate();
    });
}

// Drops the handle along with the timer, so calling this again, or with no meter running, does
// nothing.
void BriskoHisCommentInput::stopMeter() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_timer) return;
    m_timer->invalidate();
    m_timer.reset();
}

void BriskoHisCommentInput::loadNotiView() { m_notiView->showRecording(m_page.view()->frame().size.width); }

void BriskoHisCommentInput::removeNotiView() { m_notiView->slideAway(); }

void BriskoHisCommentInput::timerUpdate() {
    // The meter starts without waiting for the recorder's answer, so ticks that come before
    // recording is under way are skipped.
    if (!m_voiceRecording->isRecording()) return;
    const float p = m_voiceRecording->averagePower();
    // Begins from the last level, which stands when no range below matches. The ranges are 20
    // wide: a power of -10 gives level 6, -50 gives 4, -70 gives 3 and -120 gives 1.
    int level = m_powerLevel;
    if (p > -20)
        level = 6;
    else if (p > -40 && p < -20)
        level = 5;
    else if (p > -60 && p < -40)
        level = 4;
    else if (p > -80 && p < -60)
        level = 3;
    else if (p > -100 && p < -80)
        level = 2;
    else if (p < -100)
        level = 1;
    m_powerLevel = level;
    m_notiView->setPowerValue(level);
    // Shown as minutes and seconds with the fraction cut off: 75.4 seconds gives 75 / 60 = 1 and
    // 75 % 60 = 15, so "01:15".
    const double t = m_voiceRecording->currentTime();
    m_notiView->titleLabel()->setText(
        fmt::format("录音中..{:02d}:{:02d}", static_cast<int>(t / 60), static_cast<int>(t) % 60));
}

void BriskoHisCommentInput::onSpeakUp() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Passes only the first release event after a press that was accepted. A press refused by
    // mayRecord or undone by a failed start ends here.
    if (!m_pressed) return;
    m_pressed = false;
    m_voiceRecording->setRecording(false);
    m_voiceRecording->setHasMp3File(false);
    stopMeter();
    if (!UserStatus::getGlobalUserStatus()->isLogin()) return;
    // Stays disabled until convertMp3Finish, so no new press can start recording while this take
    // is being converted.
    m_speakButton->setEnabled(false);
    removeNotiView();
    auto weak = weakSelf();
    m_voiceRecording->stopAndConvert([weak](bool ok, const std::string&) {
        if (auto s = weak.lock()) s->convertMp3Finish(ok);
    });
}

// The recorder's stop callback returns the audio session to playback and tells listeners that the
// recording begun in onSpeakDown is over.
void BriskoHisCommentInput::audioRecorderDidStop() {
    CORVINA_ASSERT_MAIN_THREAD();
    VoiceBubblePlayer::usePlaybackSession();
    post(notification::kBkHisStopPlay);
}

// Runs once conversion has ended, well or badly, and enables the talk button again in both cases.
// sendVoice must come before the resets, since it takes the duration from recordTime.
void BriskoHisCommentInput::convertMp3Finish(bool ok) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_voiceRecording->setHasMp3File(true);
    if (ok)
        sendVoice();
    else
        showAlert("", texts::kRecordingFailed);
    m_voiceRecording->setRecordTime(0);
    m_voiceRecording->setHasMp3File(false);
    m_speakButton->setEnabled(true);
}

void BriskoHisCommentInput::sendVoice() {
    const double t = m_voiceRecording->recordTime();
    // Both limits are inclusive: a take of exactly kMinSeconds or kMaxSeconds is sent. The full
    // fractional time is compared, so one slightly over the maximum is refused even though its
    // whole seconds would fit.
    if (t < Page::kMinSeconds) {
        showAlert("录音少于3秒无法发表", "录音语音内容太少");
        return;
    }
    if (t > Page::kMaxSeconds) {
        showAlert(fmt::format("录音大于{}秒无法发表", Page::kMaxSeconds), "录音语音内容太多");
        return;
    }
    auto voice = std::make_shared<BriskoChatMessage>();
    // The fraction is dropped, so 12.9 seconds is sent as 12.
    const int seconds = static_cast<int>(t);
    voice->recordTime = std::to_string(seconds);
    voice->recordFilePath = m_voiceRecording->mp3Path().string();
    voice->voiceTime = seconds;
    voice->voiceTimeStr = std::to_string(seconds);
    voice->fromType = 0;
    voice->showType = 0;
    // Keeps the duration for uploadFinished, because convertMp3Finish sets the recorder's own time
    // back to 0 as soon as this returns.
    m_tempVoice = voice;
    upSoundToWebServer();
}

// First of two requests for a voice comment: the sound file goes to the upload host here, and its
// returned URL is then posted as a comment by uploadFinished. Without a connection nothing is read
// or sent.
void BriskoHisCommentInput::upSoundToWebServer() {
    if (!platform::Reachability::shared().connected()) {
        showAlert("", texts::kNoNetwork);
        return;
    }
    std::string data;
    // A file that cannot be opened leaves `data` empty, so a missing recording and an empty one
    // both end in the same alert below.
    if (std::ifstream in{m_tempVoice->recordFilePath, std::ios::binary})
        data.assign(std::istreambuf_iterator<char>(in), {});
    if (data.empty()) {
        showAlert("", texts::kRecordingFailed);
        return;
    }
    showLog("语音上传开始：");
    auto request = platform::http::multipartPost(
        ServiceRoots::uploadHost() + "api/index.php",
        {{"act", "upload"},
         {"username", ServiceRoots::uploadUserName()},
         {"password", kUploadPassword},
         {"platformid", "1"},
         {"userid", "201"}},
        {{"uploadedfile", m_voiceRecording->mp3Path().filename().string(), "audio/mp3", std::move(data)}});
    request.timeout = kVoiceUploadTimeout;
    Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    auto box = BriskoProgressView::initWithFrameTitle({75, 100, 170, 60}, "语音发送中...");
    // The page's view owns the progress box from here on; the upload's callbacks hold it weakly.
    m_page.view()->addSubview(box);
    // The call's own callbacks see it weakly: the screen holds it.
    auto call = std::make_shared<std::weak_ptr<platform::http::Call>>();
    auto started = platform::http::start(std::move(request), uploadCallbacks(box, call));
    *call = started;
    // Holding the call here lets the destructor cancel it, and `done` takes it out again when the
    // upload ends.
    m_uploads.push_back(std::move(started));
}

// The upload moves `box`'s bar, and takes the box away when it ends either way.
platform::http::Callbacks BriskoHisCommentInput::uploadCallbacks(
    const std::shared_ptr<BriskoProgressView>& box, std::shared_ptr<std::weak_ptr<platform::http::Call>> call) {
    auto weak = weakSelf();
    std::weak_ptr<ProgressView> bar = box->progressView();
    std::weak_ptr<View> weakBox = box;
    platform::http::Callbacks callbacks;
    callbacks.onUploadProgress = [bar](uint64_t sent, uint64_t total) {
        // A total of 0 is skipped, as it would divide by zero. Otherwise the bar gets the sent
        // share: 50,000 of 200,000 bytes gives 0.25.
        if (auto b = bar.lock(); b && total > 0) b->setProgress(static_cast<double>(sent) / static_cast<double>(total));
    };
    // Shared by both endings. The box, the network indicator and the loading notification are
    // dealt with even if the input bar has gone; its list of uploads is touched only if it is
    // still there. The returned handle keeps the bar alive while the caller handles the result,
    // and is null when there is nothing left to tell.
    auto done = [weak, call, weakBox] {
        if (auto b = weakBox.lock()) b->removeFromSuperview();
        Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
        post(notification::kBriskoVoiceStopLoading);
        auto s = weak.lock();
        if (s) std::erase(s->m_uploads, call->lock());
        return s;
    };
    callbacks.digest =
        platform::http::readJson([done](const platform::http::Response& response, platform::http::JsonReply& reply) {
            if (auto s = done()) s->uploadFinished(response.status, reply.json);
        });
    callbacks.onFailure = [done](const std::string& error) {
        platform::logf("comment voice upload failed: {}", error);
        if (auto s = done()) s->showAlert("出错了", "网络连接失败, 请稍后重试.");
    };
    return callbacks;
}

// Each check ends with its own alert, and the comment is posted only after a 200 status, a
// dictionary reply and a `ret` of 1.
void BriskoHisCommentInput::uploadFinished(int status, const std::optional<platform::Value>& reply) {
    if (status != 200) {
        showAlert(texts::kPoorNetwork, "发布声音失败, 请稍后重试.");
        return;
    }
    showLog("语音上传结束：");
    if (!reply || !reply->isDictionary()) {
        showAlert(texts::kPoorNetwork, "");
        return;
    }
    const int ret = (*reply)["ret"].intValue();
    if (ret != 1) {
        // Below 1 the server's own message is shown, above 1 a general text: `ret` 0 shows `msg`,
        // `ret` 2 shows kServerDataError.
        showAlert(texts::kPoorNetwork, ret < 1 ? (*reply)["msg"].stringValue() : texts::kServerDataError);
        return;
    }
    // The reply's url is appended to the file root, and that full address is what the comment
    // carries.
    m_tempVoice->voiceURL = ServiceRoots::fileRoot() + (*reply)["url"].stringValue();
    m_tempVoice->topicID = static_cast<int32_t>(platform::leadingInteger(m_page.bkItem()->topicId));
    m_tempVoice->messageContent.clear();
    // Second request: it adds the comment that points at the uploaded file. From here the voice
    // comment shares the text comment's path, including the reload of the newest comments on
    // success.
    postAdd(m_tempVoice->voiceURL, m_tempVoice->voiceTime, "");
}
