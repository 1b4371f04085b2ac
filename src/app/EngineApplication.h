#pragma once
// The one engine application of the process (made before main) and its hand-over to the
// application delegate, whose background and foreground entries pause and resume it.

class AppDelegate;

// Gives `delegate` the engine application's pauseEngine and resumeEngine as its hooks.
void connectEngineHooks(AppDelegate& delegate);
