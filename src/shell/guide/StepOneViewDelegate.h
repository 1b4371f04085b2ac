#pragma once
// What the first page of the new-user task reports to the task screen. Each operation
// does nothing unless overridden.

class StepOneViewDelegate {
public:
    virtual ~StepOneViewDelegate() = default;
    virtual void stepOneFinish() {}
    virtual void backBtnClick() {}
    virtual void playVoiceWithIndex(int /*index*/) {}
};
