/*
 * Lets the user write one text and posts it through the shared feedback client, which reports back
 * to this screen as its delegate. make() ties the two together, loadView() builds the label and
 * the text view, and sendAction() posts what was typed. Around editing, m_restFrame holds the
 * view's unshifted frame: beginning to edit records it and may move the view up, and a line break
 * or hideKeyBoard() puts the view back and clears it. An empty m_restFrame therefore means that
 * the view is at rest.
 */
#include "personal/feedback/FeedBack.h"

#include "personal/feedback/FeedbackThreadViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppKeys.h"
#include "shell/common/ViewControllerCustom.h"

#include <algorithm>

using namespace platform::ui;

std::shared_ptr<FeedBack> FeedBack::make() {
    auto screen = std::make_shared<FeedBack>();
    // Done here and not in a constructor, because the delegate is passed as a shared_ptr, which
    // exists only after make_shared has returned. The client has one delegate at a time, so this
    // screen replaces the previous one.
    platform::services::FeedbackClient::sharedInstance().setAppkey(
        kFeedbackAppKey, std::static_pointer_cast<platform::services::FeedbackClientDelegate>(screen));
    return screen;
}

void FeedBack::loadView() {
    const Rect screen = Screen::mainScreen().bounds();
    auto root = View::make(screen);
    m_feedLabel = Label::make({15, 15, screen.size.width - 30, 40});
    m_feedLabel->setFont(Font::systemFontOfSize(14));
    m_feedLabel->setText("请留下您的宝贵意见，我们会不断改进，为您提供更好的服务。");
    m_feedTextView = TextView::make({15, 65, screen.size.width - 30, 150});
    m_feedTextView->setFont(Font::systemFontOfSize(14));
    m_feedTextView->setReturnKeyType(ReturnKeyType::Done);
    root->addSubview(m_feedLabel);
    root->addSubview(m_feedTextView);
    setView(root);
}

void FeedBack::viewDidLoad() {
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    m_feedLabel->setNumberOfLines(0);
    m_feedTextView->setCornerRadius(6);
    m_feedTextView->setBackgroundColor(Color::whiteColor());  // a white box on the page
    // TextViewDelegate is a separate base of FeedBack, so the pointer is first cast down to
    // FeedBack and then up to that base.
    m_feedTextView->setDelegate(
        std::static_pointer_cast<TextViewDelegate>(std::static_pointer_cast<FeedBack>(shared_from_this())));
    custom::customTitle(*this, "反馈意见");
    std::weak_ptr<FeedBack> weak = std::static_pointer_cast<FeedBack>(shared_from_this());
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto s = weak.lock()) custom::backAction(*s);
        }));
    // The send button, drawn as the bar's other buttons are.
    navigationItem().setRightBarButtonItem(
        custom::leftLoginSyleButtonWithTitleTargetAction(*this, "发送", nullptr, [weak](const auto&) {
            if (auto s = weak.lock()) s->sendAction();
        }));
}

void FeedBack::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Observed as the form always was; the form moves itself when editing begins.
    center.addObserver(Keyboard::WillShowNotification, this, [](const platform::Notification&) {});
    center.addObserver(Keyboard::WillHideNotification, this, [](const platform::Notification&) {});
}

void FeedBack::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Pairs with viewWillAppear(), which registers again each time; without it the registrations
    // would add up.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void FeedBack::sendAction() {
    // Loads the view if that has not happened yet, so that the text view exists before its text is
    // read.
    view();
    platform::services::FeedbackClient::sharedInstance().post(
        platform::Value::dictionary({{"content", platform::Value(m_feedTextView->text())},
                                     {"age_group", platform::Value("2")},
                                     {"gender", platform::Value("female")}}));
}

// Puts the view back at once, where the line break handler below animates the same move.
void FeedBack::hideKeyBoard() {
    if (m_restFrame) view()->setFrame(*m_restFrame);
    m_restFrame.reset();
    m_feedTextView->resignFirstResponder();
}

void FeedBack::getFinishedWithError(const std::string& error) {
    if (!error.empty()) platform::logf("FeedBack: {}", error);
}

void FeedBack::postFinishedWithError(const std::string& error) {
    if (error.empty()) return;
    // The text stays, and the person is told it did not go, as the conversation's field tells it.
    platform::logf("FeedBack: {}", error);
    FeedbackThreadViewController::showNotSent(error);
}

// The view moves up from where it rests by as much as the keyboard (as high as it really is; a
// desktop's takes no room) would cover of the text view's reach.
void FeedBack::textViewDidBeginEditing(TextView& textView) {
    // Recorded only when empty: if editing begins again while the view is moved up, the shifted
    // frame must not become the resting one.
    if (!m_restFrame) m_restFrame = view()->frame();
    const double keyboard = std::max(Keyboard::frame().size.height, 0.0);
    const double reach = textView.frame().origin.y + kTextViewReach;
    const double visible = m_restFrame->size.height - keyboard;
    Rect frame = *m_restFrame;
    // The shift is counted from the resting frame, so repeated calls don't add up. The text view
    // starts at 65, which makes the reach 175; in a view 400 high with a keyboard of 260, 140
    // stays visible and the view moves up by 35. If the reach fits, the view stays at rest.
    if (reach > visible) frame.origin.y -= reach - visible;
    view()->setFrame(frame);
}

bool FeedBack::textViewShouldChangeTextInRangeReplacementText(TextView& textView, Range, const std::string& text) {
    // Only a lone line break ends editing; pasted text that contains one among other characters is
    // accepted as it is.
    if (text != "\n") return true;
    // Back to where the view rests.
    if (m_restFrame) {
        std::weak_ptr<View> weakView = view();
        // The frame is copied into the animation because m_restFrame is cleared right after it is
        // started.
        View::animateWithDurationAnimations(0.3, [weakView, rest = *m_restFrame] {
            if (auto v = weakView.lock()) v->setFrame(rest);
        });
        m_restFrame.reset();
    }
    textView.resignFirstResponder();
    // Refuses the change, so the line break doesn't end up in the text.
    return false;
}
