#pragma once
// Who hears how a login went; always on the main thread. Each operation does nothing unless
// overridden.

class AutoLoginDelegate {
public:
    virtual ~AutoLoginDelegate() = default;
    // The user is signed in and the session is filled.
    virtual void autoLoginSuccess() {}
    // The login failed: 1 wrong account or password, 3 banned address, 5 failed (also when
    // the account or password is missing or no login server answered).
    virtual void autoLoginFailed(int /*code*/) {}
};
