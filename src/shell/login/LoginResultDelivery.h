#pragma once
// Hands the auto-login outcome, reported on a worker, to a login screen on the main thread,
// provided the screen is still alive by then.

#include "platform/foundation/RunLoop.h"

#include <memory>

template <class Screen>
void deliverLoginResult(const std::shared_ptr<Screen>& screen, int code) {
    std::weak_ptr<Screen> weak = screen;
    platform::RunLoop::main().perform([weak, code] {
        if (auto alive = weak.lock()) alive->doLoginResult(code);
    });
}
