#pragma once
// First page of the new-user task: tap the voice message to hear it. The tap stops the
// hint, takes the dot, the hand and the touch button away and asks the task screen for
// voice 1; the screen moves on when the voice ends. Main thread.

#include "shell/guide/GuideStepView.h"
#include "shell/guide/StepOneViewDelegate.h"

class StepOneView : public GuideStepView {
public:
    static std::shared_ptr<StepOneView> initWithFrame(const platform::ui::Rect& frame);
    explicit StepOneView(const platform::ui::Rect& frame) : GuideStepView(frame) {}

    std::shared_ptr<StepOneViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<StepOneViewDelegate>& d) { m_delegate = d; }

    void backAction() override;
    void voiceBtnClick();
    void playVoice();

    const std::shared_ptr<platform::ui::Button>& touchBtn() const { return m_touchBtn; }
    std::string className() const override { return "StepOneView"; }

private:
    void build();

    std::weak_ptr<StepOneViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::Button> m_touchBtn;
};
