// The one engine application of the process, made before main runs and destroyed at exit.
// The world-props overlay starts the engine through it; the shell's background and
// foreground handlers and the room screen's overlay requests reach it once those screens
// are part of the program.
#include "worldprops/BKAppDelegate.h"

namespace {

BKAppDelegate g_appDelegate;

}  // namespace
