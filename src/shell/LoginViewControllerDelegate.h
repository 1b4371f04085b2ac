#pragma once
// Who opened the login screen and hears how it went. Each operation does nothing unless
// overridden.

class LoginViewControllerDelegate {
public:
    virtual ~LoginViewControllerDelegate() = default;
    // The user is signed in, or registered and signed in.
    virtual void loginSuccess() {}
    // Declared for openers; the login screen never calls it.
    virtual void loginFailed() {}
};
