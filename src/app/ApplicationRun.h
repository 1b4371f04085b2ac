#pragma once
// The program's launch: the application delegate installed on the platform's application,
// the engine application's pause and resume handed to it, then the launch with `options`;
// the window the program started with goes when the launch has built its own. The launch
// goes through on the main loop once the review flag is known (AppDelegate::launchFinished).
// Until then, that window can show the launch screen: the program's logo and name on a light
// ground over a spinner, what a person sees from the window's first frame until the first screen.

#include "platform/foundation/Value.h"

#include <memory>

namespace platform::ui {
class Window;
}

class AppDelegate;

// A full-screen window, key and visible, showing the launch screen.
std::shared_ptr<platform::ui::Window> makeLaunchWindow();

// The launch's answer.
bool launchApplication(const std::shared_ptr<AppDelegate>& delegate,
                       const platform::Value& options = platform::Value());
