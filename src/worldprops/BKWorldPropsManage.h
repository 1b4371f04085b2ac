#pragma once
// The world-props overlay host. The room screen asks it (on the main queue) to show a prop:
// the first request puts a clear overlay view (tag 110) with the engine's GL view over the
// key window and starts the engine in it; every request then, one second later, shows the
// overlay again and plays the prop, unless a prop is playing still (the request is dropped).
// A request for another type than 0 or 1, or with no key window, builds nothing and is
// logged. The room may prepare the overlay when it is entered: the engine is started off the
// main thread (the GL driver loaded, the surface and its context made, the props loaded and drawn
// once), then the main thread takes it over and builds the overlay hidden, the engine paused and
// without a frame loop; the first request then costs no start. A request made while the engine
// starts plays once it is there, a second after. Main thread only.

#include <functional>
#include <memory>

namespace platform::ui {
class View;
}

class BKWorldPropsManage {
public:
    // Type 0 plays the spacecraft, type 1 the missile.
    static void worldPropsAnimationShow(int type);
    // Nothing when the overlay exists, the engine is starting or there is no key window.
    static void prepareWorldProps();
    // Whether the engine is being started off the main thread now.
    static bool isStarting();
    // Runs `use` of the engine now, or once its start off the main thread is over (the engine is
    // the starting worker's meanwhile).
    static void useEngine(std::function<void()> use);

    // The key window's overlay view, null before the first request (or without a key window).
    static std::shared_ptr<platform::ui::View> overlayView();
    // Cancels every touch the engine holds: those the overlay's GL view passed on and any other.
    static void cancelEngineTouches();

    // The name the delayed play of a request carries on the main loop:
    // `RunLoop::main().cancelPerforms(nullptr, kDelayedPlay)` drops the plays still waiting.
    static constexpr const char* kDelayedPlay = "BKWorldPropsManage.play";
};
