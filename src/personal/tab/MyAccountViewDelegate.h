#pragma once
// The personal tab as the account summary's owner: it opens the payment pages and, for a
// guest, the login screen first. Each operation does nothing unless overridden.

#include <string>

class MyAccountViewDelegate {
public:
    virtual ~MyAccountViewDelegate() = default;
    // Opens the payment page at `url` under `title`.
    virtual void pushTorechargeTitle(const std::string& /*url*/, const std::string& /*title*/) {}
    // Opens the login screen for the button named "Recharge" or "BecomeVIP".
    virtual void pushToLoginViewController(const std::string& /*buttonName*/) {}
    // Opens the in-app recharge screen.
    virtual void pushToInAppRecharge() {}
};
