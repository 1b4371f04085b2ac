#pragma once
// Second page of the new-user task: tap the voice message, then the spot the changed
// picture marks. The first tap swaps the picture, moves the dot and the hand and lays a
// new button over the spot, whose tap reports stepTwoFinish. Main thread.

#include "shell/guide/GuideStepView.h"
#include "shell/guide/StepTwoViewDelegate.h"

class StepTwoView : public GuideStepView {
public:
    static std::shared_ptr<StepTwoView> initWithFrame(const platform::ui::Rect& frame);
    explicit StepTwoView(const platform::ui::Rect& frame) : GuideStepView(frame) {}

    std::shared_ptr<StepTwoViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<StepTwoViewDelegate>& d) { m_delegate = d; }

    void backAction() override;
    void voiceBtnClick();
    void atBtnClick();

    const std::shared_ptr<platform::ui::ImageView>& voiceImageView() const { return m_voiceImageView; }
    const std::shared_ptr<platform::ui::Button>& touchBtn1() const { return m_touchBtn1; }
    // The button over the second spot (after the first tap).
    const std::shared_ptr<platform::ui::Button>& atBtn() const { return m_atBtn; }
    std::string className() const override { return "StepTwoView"; }

private:
    void build();

    std::weak_ptr<StepTwoViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::ImageView> m_voiceImageView;
    std::shared_ptr<platform::ui::Button> m_touchBtn1, m_atBtn;
};
