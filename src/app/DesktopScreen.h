#pragma once
// The program's screen on a desktop: the window host opened when a display is present and
// --headless was not given. Closing the window ends the program as SIGTERM does.

#include <memory>

struct Options;

namespace platform::ui {
class DesktopWindow;
}

class DesktopScreen {
public:
    // Null (and a console line saying why) when the program runs headless. WebKit is made ready for the window's
    // remote pages before it shows.
    static std::unique_ptr<platform::ui::DesktopWindow> open(const Options& options);
    // The world props' GL on Mesa's software renderer, on the main thread alone, with no shader
    // cache in the home folder (unless the environment says otherwise); before any GL is made.
    static void useSoftwareGl();
};
