#pragma once
// The app's engine application: it runs the world-props scene when the overlay host starts
// the engine, stops and restarts the frame loop (and pauses and resumes the background
// music) when the app goes to the background and comes back, and reaches the world-props
// layer in the running scene. One instance exists, made before main and destroyed at exit.
// Main thread only.

#include "engine/platform/GXApplication.h"

class BKAppDelegate : public gx::GXApplication {
public:
    BKAppDelegate() = default;
    // Ends the simple audio engine's front (made first when there is none). Only heap
    // objects that static destruction never frees are used, so this may run at exit.
    ~BKAppDelegate() override;

    // Runs the world-props scene; true.
    bool startEngine() override;
    // Stops the frame loop, cancels the touches the engine holds, pauses the music.
    void pauseEngine() override;
    // Starts the frame loop again while the overlay is on screen and resumes the music.
    void resumeEngine() override;

    // The world-props layer (tag 99) of the running scene plays the prop; nothing without one.
    static void playWorldPropsAnimation(int type);
    // False without a running scene or without the layer.
    static bool isWorldPropsAnimationPlaying();
};
