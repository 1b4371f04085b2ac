/*
 * Puts a voice picture under the hint dot and turns a tap on the dot's spot into a request for
 * voice 1, using the hint handling of GuideStepView.
 */
#include "shell/guide/StepOneView.h"

#include "platform/ui/views/Image.h"

using namespace platform::ui;

std::shared_ptr<StepOneView> StepOneView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<StepOneView>(frame);
    view->build();
    return view;
}

void StepOneView::build() {
    buildFrame({130, 340, 50, 50}, {160, 380, 50, 60}, {180, 400, 50, 60});
    auto voice = ImageView::make({0, 290, 320, 103});
    voice->setImage(Image::imageNamed("userGuideVoice1.png"));
    backgroundView()->insertSubviewBelowSubview(voice, dotBtn());
    m_touchBtn = addTouchButton(
        dotBtn()->frame(), [](GuideStepView& self) { static_cast<StepOneView&>(self).voiceBtnClick(); },
        ControlEvent::TouchUpInside);
}

void StepOneView::backAction() {
    if (auto d = delegate()) d->backBtnClick();
}

void StepOneView::voiceBtnClick() {
    stopHint();
    removeHint();
    // Taking the button away makes the request a one-time thing: no second tap can reach it while
    // the voice plays.
    m_touchBtn->removeFromSuperview();
    playVoice();
}

void StepOneView::playVoice() {
    if (auto d = delegate()) d->playVoiceWithIndex(1);
}
