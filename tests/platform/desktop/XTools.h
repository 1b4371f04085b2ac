#pragma once
// The X tools a window test drives the window with (xdotool), run as a person's input: through
// the X server, the window's own connection reading it.

#include <string>
#include <vector>

namespace desktoptest {

// Runs a tool to its end without serving the window meanwhile, as a busy machine may: what the
// tool sends waits in the X connection until the tool has ended.
bool runToolWhileBusy(const std::vector<std::string>& args);
// Runs a tool to its end while the run loop keeps serving the window (GLib watches the child).
bool runTool(const std::vector<std::string>& args);

}  // namespace desktoptest
