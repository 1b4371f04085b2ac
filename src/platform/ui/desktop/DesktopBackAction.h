#pragma once
// What the Escape key does in the desktop window: going back, as the screens let a person go
// back. In this order:
//   1. an alert or action sheet on top is cancelled (its cancel button, else its first);
//   2. the front-most shown view on the screen with a way back of its own (View::setWayBack: a
//      screen's own cancel button, a panel's or a pop-up's close, the strip that closes the side
//      menu) gets it;
//   3. editing ends and the topmost navigation bar on the screen goes back: its first left bar
//      button when the screen put one there (a custom view gets a tap, as a finger would give
//      it), else its back button pops the navigation controller. At the root of a stack that is
//      not presented, the left bar button is no way back (the side menu's button) and is left
//      alone;
//   4. a centre the side menu put in place of the container's home is left for the menu, as
//      the screens opened from the menu are.
// Main thread only.

namespace platform::ui {

class DesktopBackAction {
public:
    // Returns whether there was something to go back from.
    static bool perform();
};

}  // namespace platform::ui
