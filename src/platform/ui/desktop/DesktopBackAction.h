#pragma once
// What the Escape key does in the desktop window: the back button. An alert or action sheet
// on top is cancelled (its cancel button, else its first); otherwise editing ends and the
// topmost navigation bar on the screen goes back: its first left bar button when the screen
// put one there (a custom view gets a tap, as a finger would give it), else its back button
// pops the navigation controller. Main thread only.

namespace platform::ui {

class DesktopBackAction {
public:
    // Returns whether there was something to go back from.
    static bool perform();
};

}  // namespace platform::ui
