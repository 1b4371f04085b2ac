#pragma once
// The slide of the full-screen guides (the new-user task and the first-launch guide): where
// they stand on screen, where they wait off it by the status bar's orientation, and the
// window they go over. Main thread.

#include "platform/ui/views/Geometry.h"

#include <memory>

namespace platform::ui {
class PageControl;
class Window;
}  // namespace platform::ui

namespace guide {

inline constexpr double kSlideDuration = 0.4;

// The main screen's application frame.
platform::ui::Rect onScreenFrame();
// Below the screen for portrait (1), above it upside down (2), left of it for landscape
// right (3), right of it for landscape left (4); the on-screen frame for anything else.
platform::ui::Rect offScreenFrame();
// The window the guides and their pop-ups go over: the application delegate's window, or
// the key window when there is none.
std::shared_ptr<platform::ui::Window> mainWindow();
// The guides' page dots on the first of `pages`, centred at `centreX` at the foot of a page
// `height` tall.
std::shared_ptr<platform::ui::PageControl> makePageControl(double centreX, double height, int pages);

}  // namespace guide
