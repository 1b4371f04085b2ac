#pragma once
// The display-link driver: calls the director's main loop once every ⌊interval × 60⌋ screen
// refreshes of 1/60 s, on the main run loop's timer (which reads the program's clock, so a
// test with a manual clock drives it by advancing time), or once per step() by hand.

#include <memory>

namespace platform {
class Timer;
}

namespace gx {

class GXDirectorCaller {
public:
    // The one driver; never destroyed.
    static GXDirectorCaller* sharedDirectorCaller();
    // Stops the driver for good until the next startMainLoop().
    static void destroy();

    // Starts (or restarts) the frame timer on the main run loop.
    void startMainLoop();
    void stopMainLoop();
    // Seconds between frames; a running timer is scheduled again with the new period.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_interval; }
    // Refreshes between two frames: ⌊interval × 60⌋, at least 1.
    int frameInterval() const;
    bool isRunning() const { return m_timer != nullptr; }

    // One frame by hand (tests): calls the main loop once.
    void step();
    // Main-loop calls so far.
    unsigned long frames() const { return m_frames; }

private:
    GXDirectorCaller() = default;
    void fire();

    double m_interval = 1.0 / 60.0;
    unsigned long m_frames = 0;
    std::shared_ptr<platform::Timer> m_timer;
};

}  // namespace gx
