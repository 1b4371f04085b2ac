#pragma once
// Knowing, without waiting for it, that the display's server has done everything this program sent it so far. A
// call that needs an answer from the server waits for all that came before it: right after the window's first
// pictures the server may be busy for tens of milliseconds (an X server touches a large picture's pixels for the
// first time), and the main thread waits that long. Work that will ask the server things can start once it is told
// the server caught up: a change of a property on the program's window, whose notice the server sends back as an
// event once it got to it. Main thread only.

#include <functional>
#include <memory>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;

namespace platform::ui {

class DisplayCatchUp {
public:
    // Asks through the window `widget` is on (realized, on X11); `then` is called from GLib's loop when the server
    // has got to the question, once. Null, and `then` never called, where there is no such window (no display
    // server to wait for, or not yet).
    static std::unique_ptr<DisplayCatchUp> ask(GtkWidget* widget, std::function<void()> then);
    ~DisplayCatchUp();  // `then` is not called after it
    DisplayCatchUp(const DisplayCatchUp&) = delete;
    DisplayCatchUp& operator=(const DisplayCatchUp&) = delete;

    // Makes the name the question is asked with known to the display of `widget` (realized), where telling it takes
    // an answer from the server: the window does it while it opens, before its first pictures.
    static void prepare(GtkWidget* widget);

    struct Watch;  // what the event filter looks for

private:
    DisplayCatchUp() = default;
    GdkWindow* m_window = nullptr;
    std::unique_ptr<Watch> m_watch;
};

}  // namespace platform::ui
