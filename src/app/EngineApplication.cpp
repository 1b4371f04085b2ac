// The one engine application of the process, made before main runs and destroyed at exit.
// The world-props overlay starts the engine through it; the application delegate's
// background and foreground entries pause and resume it, and its becoming inactive and active
// again the director, through the hooks handed over here.
#include "app/EngineApplication.h"

#include "engine/GXDirector.h"
#include "shell/AppDelegate.h"
#include "worldprops/BKAppDelegate.h"

namespace {

BKAppDelegate g_appDelegate;

}  // namespace

void connectEngineHooks(AppDelegate& delegate) {
    delegate.setEngineHooks([] { g_appDelegate.pauseEngine(); }, [] { g_appDelegate.resumeEngine(); });
    delegate.setDirectorHooks([] { gx::GXDirector::sharedDirector()->pause(); },
                              [] { gx::GXDirector::sharedDirector()->resume(); });
}
