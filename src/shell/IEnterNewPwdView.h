#pragma once
// The password pop-up of the accounts module ("EnterNewPwdView", made by name through the
// screen registry as a view over the main screen's bounds), as the new-user task drives it.

#include "shell/EnterNewPwdViewDelegate.h"

#include <memory>

class IEnterNewPwdView {
public:
    virtual ~IEnterNewPwdView() = default;
    // Not retained.
    virtual void setDelegate(const std::weak_ptr<EnterNewPwdViewDelegate>& delegate) = 0;
};
