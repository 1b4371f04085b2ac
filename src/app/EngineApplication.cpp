// The one engine application of the process, made before main runs and destroyed at exit.
// The world-props overlay starts the engine through it; the application delegate's
// background and foreground entries pause and resume it, and its becoming inactive and active
// again the director, through the hooks handed over here (once the engine's start off the
// main thread is over, when one is under way).
#include "app/EngineApplication.h"

#include "engine/GXDirector.h"
#include "shell/AppDelegate.h"
#include "worldprops/BKAppDelegate.h"
#include "worldprops/BKWorldPropsManage.h"

namespace {

BKAppDelegate g_appDelegate;

}  // namespace

// While the overlay starts the engine off the main thread, these wait for it.
void connectEngineHooks(AppDelegate& delegate) {
    delegate.setEngineHooks([] { BKWorldPropsManage::useEngine([] { g_appDelegate.pauseEngine(); }); },
                            [] { BKWorldPropsManage::useEngine([] { g_appDelegate.resumeEngine(); }); });
    delegate.setDirectorHooks(
        [] { BKWorldPropsManage::useEngine([] { gx::GXDirector::sharedDirector()->pause(); }); },
        [] { BKWorldPropsManage::useEngine([] { gx::GXDirector::sharedDirector()->resume(); }); });
}
