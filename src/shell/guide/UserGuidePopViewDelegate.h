#pragma once
// Who shows the invitation to the new-user task (the debate hall) and hears the answer once
// the pop-up has shrunk away. Each operation does nothing unless overridden.

class UserGuidePopViewDelegate {
public:
    virtual ~UserGuidePopViewDelegate() = default;
    // The user accepted the task.
    virtual void goFinishBtnClick() {}
    // The user declined it.
    virtual void popViewCancelBtnClick() {}
};
