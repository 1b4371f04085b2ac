#pragma once
// What the second page of the new-user task reports to the task screen. Each operation
// does nothing unless overridden.

class StepTwoViewDelegate {
public:
    virtual ~StepTwoViewDelegate() = default;
    virtual void stepTwoFinish() {}
    virtual void backBtnClick() {}
    virtual void playVoiceWithIndex(int /*index*/) {}
};
