/*
 * Runs a press-and-hold exercise: a repeating timer counts the hold, and a delayed call reports
 * the result. A touch down starts the timer, which drives timerCount; the other touch events end
 * it through onSpeakUp. The third tick takes the button away and queues touchBtnClick3, which
 * tells the delegate. m_count, m_timer2 and the button's superview together hold the state, so
 * they have to change together.
 */
#include "shell/guide/StepThreeView.h"

#include "core/session/FileHelperAPI.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"

#include <chrono>
#include <string>

using namespace platform::ui;

namespace {
constexpr const char* kFinishCall = "touchBtnClick3";

std::shared_ptr<ImageView> imageView(const Rect& frame, const char* name) {
    auto view = ImageView::make(frame);
    view->setImage(Image::imageNamed(name));
    return view;
}
}  // namespace

std::shared_ptr<StepThreeView> StepThreeView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<StepThreeView>(frame);
    view->build();
    return view;
}

StepThreeView::~StepThreeView() {
    if (m_timer2) m_timer2->invalidate();
    // The delayed call is registered under this object's address, so it is withdrawn before the
    // address becomes invalid.
    platform::RunLoop::main().cancelPerforms(this, kFinishCall);
}

void StepThreeView::build() {
    const double h = bounds().height();
    // The dot is centred on the record picture added below: 257.5 + 25 and 255 + 27.5 both give x
    // = 282.5, and both centres lie 32.5 above the bottom. Move one and the other has to follow.
    buildFrame({257.5, h - 57.5, 50, 50}, {290, h - 40, 50, 60}, {300, h - 40, 50, 60});
    auto& bg = backgroundView();

    m_voiceImageView1 = imageView({0, 290, 320, 103}, "userGuideVoice1.png");
    bg->insertSubviewBelowSubview(m_voiceImageView1, dotBtn());
    // Starts where the first picture ends (290 + 103 = 393) and stays hidden until the hold is
    // complete, when it appears as the recorded message.
    m_voiceImageView2 = imageView({0, 393, 320, 103}, "userGuideVoice3.png");
    m_voiceImageView2->setHidden(true);
    bg->insertSubviewBelowSubview(m_voiceImageView2, dotBtn());

    const Size mode = Screen::mainScreen().currentModeSize();
    const bool tall = mode.width == 640 && mode.height == 1136;
    m_remindLabel = Label::make({60, h - (tall ? 165 : 105), 200, 40});
    m_remindLabel->setTextAlignment(TextAlignment::Center);
    m_remindLabel->setFont(Font::systemFontOfSize(15));
    m_remindLabel->setTextColor(FileHelperAPI::colorWithHexString1("#ff6600"));
    m_remindLabel->setBackgroundColor(Color::clearColor());
    m_remindLabel->setText(kRemindText);
    bg->insertSubviewBelowSubview(m_remindLabel, dotBtn());

    m_menuImageView1 = imageView({255, h - 60, 55, 55}, "BriskoRecordBtn.png");
    bg->insertSubviewBelowSubview(m_menuImageView1, dotBtn());
    m_menuImageView2 = imageView({255, h - 110, 55, 55}, "briskoMenuAllAdd.png");
    bg->insertSubviewBelowSubview(m_menuImageView2, dotBtn());

    m_touchBtn1 = addTouchButton(
        dotBtn()->frame(), [](GuideStepView& self) { static_cast<StepThreeView&>(self).onSpeakDown(); },
        ControlEvent::TouchDown);
    // Needs a shared owner already in place, which is why build() runs after make_shared and not
    // in the constructor. The weak pointer keeps the button's action from owning the page.
    std::weak_ptr<View> weak = weak_from_this();
    m_touchBtn1->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<StepThreeView>(weak.lock())) self->onSpeakUp();
        },
        ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchDragExit |
            ControlEvent::TouchDragEnter);
}

// Covers all three sources of later calls: the base class's timers, the countdown and the queued
// finish.
void StepThreeView::stopTimers() {
    GuideStepView::stopTimers();
    stopCountdown();
    platform::RunLoop::main().cancelPerforms(this, kFinishCall);
}

void StepThreeView::backAction() {
    platform::RunLoop::main().cancelPerforms(this, kFinishCall);
    if (auto d = delegate()) d->backBtnClick();
}

void StepThreeView::stopCountdown() {
    if (m_timer2) m_timer2->invalidate();
    m_timer2.reset();
}

void StepThreeView::onSpeakDown() {
    m_count = 0;
    m_remindLabel->setText("3");
    // A second press must not leave two timers raising the same m_count, so the old one goes
    // first.
    stopCountdown();
    std::weak_ptr<View> weak = weak_from_this();
    m_timer2 = platform::Timer::scheduled(platform::secondsToNanos(1.0), true, [weak](platform::Timer& timer) {
        if (auto self = std::static_pointer_cast<StepThreeView>(weak.lock())) {
            self->timerCount();
        } else {
            timer.invalidate();
        }
    });
    // The first tick comes at once, so the "3" set above gives way to "2" immediately and the
    // third tick falls two seconds after the press.
    m_timer2->fire();
}

void StepThreeView::onSpeakUp() {
    // The finger lifted after the hold was complete (the button is gone by then).
    if (!m_touchBtn1->superview()) return;
    m_count = 0;
    m_remindLabel->setText(kTooShortText);
    stopCountdown();
}

void StepThreeView::timerCount() {
    ++m_count;
    // The third tick writes "0" here, but the same call replaces it with the done text below.
    m_remindLabel->setText(std::to_string(3 - m_count));
    if (m_count < 3) return;
    stopCountdown();
    stopHint();
    m_count = 0;
    m_remindLabel->setText(kDoneText);
    m_voiceImageView2->setHidden(false);
    // The missing superview is what onSpeakUp tests, so lifting the finger after this cannot put
    // the warning over the done text.
    m_touchBtn1->removeFromSuperview();
    removeHint();
    std::weak_ptr<View> weak = weak_from_this();
    platform::RunLoop::main().performAfter(
        platform::secondsToNanos(kFinishDelay),
        [weak] {
            if (auto self = std::static_pointer_cast<StepThreeView>(weak.lock())) self->touchBtnClick3();
        },
        this, kFinishCall);
}

void StepThreeView::touchBtnClick3() {
    if (auto d = delegate()) d->stepThreeFinish();
}
