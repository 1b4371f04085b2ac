#pragma once
// The program's screen on a desktop: the window host opened when a display is present and
// --headless was not given. Closing the window ends the program as SIGTERM does, told as the
// window's close (Interrupts::closeWindow).

#include <memory>

struct Options;

namespace platform::ui {
class DesktopWindow;
}

class DesktopScreen {
public:
    // Null (and a console line saying why) when the program runs headless. WebKit is made ready for the window's
    // remote pages before it shows. Either way the GL driver is then loaded on a worker (loadGlDriverAhead).
    static std::unique_ptr<platform::ui::DesktopWindow> open(const Options& options);
    // The world props' GL on Mesa's software renderer, with no shader cache in the home folder (unless the environment
    // says otherwise); before any GL is made. The renderer draws the frames on two threads of its own, and the
    // overlay reads each back once it is drawn (GXSurfaceView::setReadsBackLater), not waiting for it on the main
    // thread.
    static void useSoftwareGl();

private:
    static std::unique_ptr<platform::ui::DesktopWindow> openWindow(const Options& options);
    // Loads the GL driver on a worker, once. Loading it holds the C library's lock on thread-local storage, which
    // every thread being made takes, for a fifth of a second: loaded when a room is entered, it held each thread the
    // room's start made on the main thread that long. It starts once the environment is complete (the GL settings,
    // the data root's, the window's): the driver reads the environment as it loads, and changing the environment while
    // another thread reads it can crash the process.
    static void loadGlDriverAhead();
};
