#pragma once
// The screen a person looks at: from the key window's root controller through whatever each
// screen presents, the side menu while it is shown (else the container's centre), the tab bar
// controller's selected tab and a navigation stack's top. Null without a key window or root.
// Main thread only.

#include <memory>

namespace platform::ui {

class ViewController;

std::shared_ptr<ViewController> frontScreen();

}  // namespace platform::ui
