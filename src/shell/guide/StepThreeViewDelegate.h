#pragma once
// What the third page of the new-user task reports to the task screen. Each operation
// does nothing unless overridden.

class StepThreeViewDelegate {
public:
    virtual ~StepThreeViewDelegate() = default;
    virtual void stepThreeFinish() {}
    virtual void backBtnClick() {}
    virtual void playVoiceWithIndex(int /*index*/) {}
};
