/*
 * Walks the user through two taps in a fixed order, using one dot and one hand for both. The first
 * tap moves them to the new spot and creates m_atBtn, which also serves as the mark that the first
 * stage is over. The second tap clears the hint and reports to the delegate.
 */
#include "shell/guide/StepTwoView.h"

#include "platform/ui/views/Image.h"

using namespace platform::ui;

std::shared_ptr<StepTwoView> StepTwoView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<StepTwoView>(frame);
    view->build();
    return view;
}

void StepTwoView::build() {
    buildFrame({220, 340, 50, 50}, {250, 380, 50, 60}, {270, 400, 50, 60});
    m_voiceImageView = ImageView::make({0, 290, 320, 103});
    m_voiceImageView->setImage(Image::imageNamed("userGuideVoice1.png"));
    backgroundView()->insertSubviewBelowSubview(m_voiceImageView, dotBtn());
    m_touchBtn1 = addTouchButton(
        dotBtn()->frame(), [](GuideStepView& self) { static_cast<StepTwoView&>(self).voiceBtnClick(); },
        ControlEvent::TouchUpInside);
}

void StepTwoView::backAction() {
    if (auto d = delegate()) d->backBtnClick();
}

void StepTwoView::voiceBtnClick() {
    if (m_atBtn) return;  // the first tap happened already
    // The hint is stopped before the hand is moved and restarted at the end with the new
    // positions.
    stopHint();
    m_voiceImageView->setFrame({0, 290, 320, 150});
    m_voiceImageView->setImage(Image::imageNamed("userGuideVoice2.png"));
    dotBtn()->setFrame({34, 394, 50, 50});
    handBtn()->setFrame({64, 434, 50, 60});
    m_touchBtn1->removeFromSuperview();
    // The button has the same frame as the moved dot, so what is marked is what can be tapped;
    // change both together.
    m_atBtn = addTouchButton(
        {34, 394, 50, 50}, [](GuideStepView& self) { static_cast<StepTwoView&>(self).atBtnClick(); },
        ControlEvent::TouchUpInside);
    startHint({64, 434, 50, 60}, {84, 454, 50, 60});
}

void StepTwoView::atBtnClick() {
    stopHint();
    removeHint();
    if (auto d = delegate()) d->stepTwoFinish();
}
