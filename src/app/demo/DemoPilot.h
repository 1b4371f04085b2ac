#pragma once
// What the demo's pilot does as a user: it waits until a control can be touched (nothing
// covers it and no animation keeps it away) and taps it through platform::ui::UiTesting, and
// it finds the screens the application shows. Main thread.

#include <chrono>
#include <functional>
#include <memory>

namespace platform::ui {
class View;
class NavigationController;
}  // namespace platform::ui
class HallViewControl;

namespace DemoPilot {

using Clock = std::chrono::steady_clock;

// Whether a touch at the centre of `view` would land on it (it is in a visible window).
bool reachable(const std::shared_ptr<platform::ui::View>& view);
// Runs the main loop until `view` is reachable, then taps it; false when it did not become
// reachable by `deadline` or when `stopped` came to hold, or when the tap landed elsewhere.
bool tapWhenReachable(const std::shared_ptr<platform::ui::View>& view, Clock::time_point deadline,
                      const std::function<bool()>& stopped);
// Taps the middle of the part of `view` that shows in its window (a view partly slid off the
// screen is touched where it shows); false when that part cannot be touched.
bool tapVisiblePart(const std::shared_ptr<platform::ui::View>& view);
// Runs the main loop until `done` holds (true), `deadline` passes or `stopped` holds (false).
bool waitUntil(const std::function<bool()>& done, Clock::time_point deadline, const std::function<bool()>& stopped);

// The hall: the root of the first tab's navigation controller, as the application built it.
std::shared_ptr<HallViewControl> hall();

}  // namespace DemoPilot
