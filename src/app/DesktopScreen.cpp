#include "app/DesktopScreen.h"

#include "app/Console.h"
#include "app/Interrupts.h"
#include "app/Options.h"
#include "engine/platform/GXEGLSurface.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "worldprops/GXSurfaceView.h"

#include <cstdlib>
#include <mutex>

std::unique_ptr<platform::ui::DesktopWindow> DesktopScreen::open(const Options& options) {
    auto window = openWindow(options);
    loadGlDriverAhead();
    return window;
}

void DesktopScreen::loadGlDriverAhead() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::dispatch::async(platform::dispatch::globalQueue(platform::dispatch::Priority::Background),
                                  [] { gx::GXEGLSurface::openProcessDisplay(); });
    });
}

std::unique_ptr<platform::ui::DesktopWindow> DesktopScreen::openWindow(const Options& options) {
    using platform::ui::DesktopWindow;
    if (options.headless) return nullptr;
    if (!DesktopWindow::displayAvailable()) {
        Console::say("window: no display, running headless");
        return nullptr;
    }
    std::string error;
    // Remote pages (the recharge page, the game page, the activity page) are a tap away from the hall. WebKit starts
    // their web process in one call of 40-70 ms (most of it waiting for its sandbox's bus proxy): it is made ready
    // before the window shows, not in a turn of its loop.
    auto window = DesktopWindow::open("corvina", &error, DesktopWindow::WebPagesReady::BeforeShown);
    if (!window) {
        Console::say("window: " + error + "; running headless");
        return nullptr;
    }
    // The signal watcher takes it like a user's SIGTERM, so the program winds down as usual.
    window->setCloseHandler([] { Interrupts::closeWindow(); });
    // The world props' GL frames are drawn over the screens in the window.
    gx::GXSurfaceView::setShowsFramesOnScreen(true);
    Console::say("window: the screens are shown on the display (Escape goes back; --headless for none)");
    platform::log("corvina: window opened");
    return window;
}

void DesktopScreen::useSoftwareGl() {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    gx::GXSurfaceView::setReadsBackLater(true);
}
