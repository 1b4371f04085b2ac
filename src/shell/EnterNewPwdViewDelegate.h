#pragma once
// Who hears the password a guest chose in the new-account password pop-up. Does nothing
// unless overridden.

#include <string>

class EnterNewPwdViewDelegate {
public:
    virtual ~EnterNewPwdViewDelegate() = default;
    // The typed password, already checked by the pop-up, which then removes itself.
    virtual void enterNewPwdViewFinishWithPwd(const std::string& /*pwd*/) {}
};
