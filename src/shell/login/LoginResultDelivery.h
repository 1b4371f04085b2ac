#pragma once
// A login screen's sign-in on a worker: started with the screen as the auto-login's delegate, and
// the outcome, reported on a worker, handed to the screen on the main thread, provided the screen
// is still alive by then.

#include "core/login/AutoLogin.h"
#include "core/login/AutoLoginDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

#include <memory>
#include <optional>
#include <string>

// The delegate is set here, on the main thread, so that no reference to the screen travels to
// the worker (a screen is released only on the main thread).
inline void startLoginOnWorker(const std::shared_ptr<AutoLoginDelegate>& screen, std::optional<std::string> username,
                               std::optional<std::string> password) {
    AutoLogin::getAutoLogin()->setDelegate(screen);
    platform::dispatch::async(platform::dispatch::globalQueue(), [username, password] {
        AutoLogin::getAutoLogin()->doAutoLoginSetPasswordSetGuest(username, password, false);
    });
}

template <class Screen>
void deliverLoginResult(const std::shared_ptr<Screen>& screen, int code) {
    std::weak_ptr<Screen> weak = screen;
    platform::RunLoop::main().perform([weak, code] {
        if (auto alive = weak.lock()) alive->doLoginResult(code);
    });
}
