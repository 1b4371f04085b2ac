#pragma once
// GTK's own part of a window's frames, named for the turn watch: from the frame clock's before-paint to its
// after-paint (the widgets' sizes and layout, GDK's paint buffer, its copy to the display, GDK's frame timing), which
// the watch would otherwise count as GLib's dispatch. What the program does in a frame (its frame callback, the
// window's drawing, the window events) is named where it runs and counted apart. Main thread.

#include "platform/foundation/TurnWatch.h"

#include <optional>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkFrameClock GdkFrameClock;

namespace platform::ui {

class FrameClockWork {
public:
    // `toplevel` is realized (it has its frame clock).
    explicit FrameClockWork(GtkWidget* toplevel);
    ~FrameClockWork();
    FrameClockWork(const FrameClockWork&) = delete;
    FrameClockWork& operator=(const FrameClockWork&) = delete;

private:
    static void beforePaint(GdkFrameClock*, void* self);
    static void afterPaint(GdkFrameClock*, void* self);

    GdkFrameClock* m_clock = nullptr;
    std::optional<TurnWatch::Work> m_work;
};

}  // namespace platform::ui
