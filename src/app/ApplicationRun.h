#pragma once
// The program's launch: the application delegate installed on the platform's application,
// the engine application's pause and resume handed to it, then the launch with `options`;
// the window the program started with goes when the launch has built its own. The launch
// goes through on the main loop once the review flag is known (AppDelegate::launchFinished).

#include "platform/foundation/Value.h"

#include <memory>

class AppDelegate;

// The launch's answer.
bool launchApplication(const std::shared_ptr<AppDelegate>& delegate,
                       const platform::Value& options = platform::Value());
