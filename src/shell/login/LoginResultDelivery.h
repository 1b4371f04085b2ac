#pragma once
// A login screen's sign-in on a worker: started with the screen as the auto-login's delegate, and
// the outcome, reported on a worker, handed to the screen on the main thread, provided the screen
// is still alive by then; and the words a screen shows for a refused login.

#include "core/login/AutoLogin.h"
#include "core/login/AutoLoginDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/Toast.h"
#include "shell/ShellTexts.h"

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

// `code` 0 is a success, any other the login server's refusal.
template <class Screen>
void deliverLoginResult(const std::shared_ptr<Screen>& screen, int code) {
    platform::log(code == 0 ? "click button login success..." : "click button login failed...");
    std::weak_ptr<Screen> weak = screen;
    platform::RunLoop::main().perform([weak, code] {
        if (auto alive = weak.lock()) alive->doLoginResult(code);
    });
}

// A refusal of the login server as the screens show it: a wrong account or password (1), a
// banned address (3) and a failed login (5) have their toast; another code is only logged.
inline void showLoginRefusal(int code) {
    using platform::ui::Toast;
    switch (code) {
        case 1: Toast::showText(texts::kWrongAccountOrPassword); break;
        case 3: Toast::showText(texts::kIpBlocked); break;
        case 5: Toast::showText(texts::kSignInFailed); break;
        default: platform::logf("login refused with code {}", code); break;
    }
}
