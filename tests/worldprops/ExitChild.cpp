// The engine application as the app holds it: a global object made before main and destroyed
// at exit. The process shows the world prop named on its command line (0 or 1) from the bundle
// (CORVINA_BUNDLE), lets it complete on a manual clock and exits 0 when it did, 1 otherwise.
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"
#include "worldprops/BKAppDelegate.h"
#include "worldprops/BKWorldPropsManage.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

BKAppDelegate g_appDelegate;

}  // namespace

int main(int argc, char** argv) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ::setenv("LP_NUM_THREADS", "0", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const int type = argc > 1 ? std::atoi(argv[1]) : 0;
    platform::ScopedManualClock clock;
    auto window = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();

    BKWorldPropsManage::worldPropsAnimationShow(type);
    platform::RunLoop::main().advance(std::chrono::milliseconds(1100));
    const bool started = BKAppDelegate::isWorldPropsAnimationPlaying();
    platform::RunLoop::main().advance(std::chrono::seconds(4));
    const bool ended = !BKAppDelegate::isWorldPropsAnimationPlaying();
    window.reset();
    platform::ui::Application::sharedApplication().reset();
    return started && ended ? 0 : 1;
}
