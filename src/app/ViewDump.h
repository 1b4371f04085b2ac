#pragma once
// What the window shows, written for a tool outside the program (the desktop tests and the
// soak benchmark, which then click through the X server where a view is): every visible window,
// topmost last, and its visible views, one line each with the part of the view that shows
// (inside the screen and the views that clip it) in the X window's pixels. When CORVINA_VIEW_DUMP
// names the file, the program writes it once its window is open, then each time it gets SIGUSR2
// (a tool waits for the first before it signals):
//
//   dump <n>                      the n-th dump of this run
//   window <X window id> scale <display pixels per picture pixel>
//   front <class of the screen in front>   (AnchorView for the room screen)
//   room frames <video frames the front screen's video views drew> lines <public lines so far>
//   public "<line>"               the room screen's public panel, its newest lines
//   W <class> level <level>       a window, then its views indented two blanks a level:
//     <class> <x> <y> <width> <height> ["text" ...]
//   (a picker's rows and an alert's buttons as views of their own: PickerRow, AlertButton)
//
// Texts are quoted, with \" and \\ and \n escaped. Main thread.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::ui {
class DesktopWindow;
}

namespace ViewDump {

// The environment variable naming the file.
inline constexpr const char* kFileVariable = "CORVINA_VIEW_DUMP";

// The dump of what the windows show now; `serial` numbers it, `publicLines` counts the lines
// the room's public panel was given so far.
std::string describe(const platform::ui::DesktopWindow& host, uint64_t serial, uint64_t publicLines);
// Writes `text` into `file` whole (through a file beside it, renamed); false when it could not.
bool write(const std::filesystem::path& file, const std::string& text);

}  // namespace ViewDump
