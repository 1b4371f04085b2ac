#pragma once
// The program's application loop: the application delegate installed on the platform's
// application, the engine's hooks handed to it, the launch with the given options, then the
// main run loop until the application terminates (or `stop` holds).

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>

class AppDelegate;

// The launch's answer.
bool runApplication(const std::shared_ptr<AppDelegate>& delegate, const platform::Value& options,
                    const std::function<bool()>& stop);
