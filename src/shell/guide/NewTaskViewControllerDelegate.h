#pragma once
// Who runs the new-user task (the debate hall) and hears how it went. Each operation does
// nothing unless overridden.

#include <string>

class NewTaskViewControllerDelegate {
public:
    virtual ~NewTaskViewControllerDelegate() = default;
    // At the start of every hideGuide (the task screen never restores the status bar itself).
    virtual void guideViewWillHidden() {}
    // The hide slide finished; the screen leaves the window next.
    virtual void guideViewDidHidden() {}
    // The user quit the task, or a reward request failed.
    virtual void guideViewBack() {}
    // The user confirmed the VIP-reward alert.
    virtual void newTaskFinishedWithGoToBkRoom() {}
    // The user confirmed the new-account alert.
    virtual void newTaskFinishedWithNewUserNamePwd(const std::string& /*userName*/, const std::string& /*pwd*/) {}
};
