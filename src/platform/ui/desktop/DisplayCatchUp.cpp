/*
 * Times the X server by changing a property on the toplevel's window and waiting for the
 * PropertyNotify it sends back. X handles one connection's requests in order, so that notice means
 * everything sent earlier has been processed. ask() registers an event filter and sends the
 * change; the filter later runs the callback from GDK's event handling, and destroying the object
 * withdraws it. Without X11, ask() returns null.
 */
#include "platform/ui/desktop/DisplayCatchUp.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#endif

#include <utility>

namespace platform::ui {

struct DisplayCatchUp::Watch {
    unsigned long xid = 0;
    unsigned long atom = 0;
    std::function<void()> then;
};

#ifdef GDK_WINDOWING_X11
namespace {

constexpr const char* kProperty = "_CORVINA_DISPLAY_CATCH_UP";

// The X window of `widget`'s toplevel (GDK has every toplevel's property changes sent to it), or null.
GdkWindow* x11Toplevel(GtkWidget* widget) {
    if (widget == nullptr) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (top == nullptr || !gtk_widget_get_realized(top)) return nullptr;
    GdkWindow* window = gtk_widget_get_window(top);
    return window != nullptr && GDK_IS_X11_WINDOW(window) ? window : nullptr;
}

GdkFilterReturn noticed(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    auto* watch = static_cast<DisplayCatchUp::Watch*>(data);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type == PropertyNotify && event->xproperty.window == watch->xid &&
        event->xproperty.atom == watch->atom && watch->then) {
        // Moved out first, so a second notice finds it empty, and the running callable survives on
        // the stack if it destroys this watch.
        auto then = std::exchange(watch->then, nullptr);
        then();  // may end this watch: nothing of it is used afterwards
    }
    // The event is only observed: GDK and other filters still get it.
    return GDK_FILTER_CONTINUE;
}

}  // namespace
#endif

void DisplayCatchUp::prepare(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
    if (GdkWindow* window = x11Toplevel(widget))
        gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(window), kProperty);
#else
    (void)widget;
#endif
}

std::unique_ptr<DisplayCatchUp> DisplayCatchUp::ask(GtkWidget* widget, std::function<void()> then) {
#ifdef GDK_WINDOWING_X11
    GdkWindow* window = x11Toplevel(widget);
    if (window == nullptr) return nullptr;
    GdkDisplay* display = gdk_window_get_display(window);
    std::unique_ptr<DisplayCatchUp> made(new DisplayCatchUp);
    // The reference keeps the GdkWindow valid for the destructor, even if the widget goes first.
    made->m_window = GDK_WINDOW(g_object_ref(window));
    made->m_watch = std::make_unique<Watch>();
    made->m_watch->xid = gdk_x11_window_get_xid(window);
    // Answered from GDK's cache after prepare(); otherwise this lookup is itself a round trip.
    made->m_watch->atom = gdk_x11_get_xatom_by_name_for_display(display, kProperty);
    made->m_watch->then = std::move(then);
    gdk_window_add_filter(window, &noticed, made->m_watch.get());
    // Straight through Xlib: GDK's own property change looks another name up first (a round trip, the very wait
    // this is to spare).
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    const unsigned char nothing = 0;
    // Replacing the property with the same byte still produces a notice, so repeated asks work.
    XChangeProperty(xdisplay, made->m_watch->xid, made->m_watch->atom, XA_STRING, 8, PropModeReplace, &nothing, 1);
    // Sends the buffered request now, without waiting for a reply as XSync would.
    XFlush(xdisplay);
    return made;
#else
    (void)widget;
    (void)then;
    return nullptr;
#endif
}

DisplayCatchUp::~DisplayCatchUp() {
#ifdef GDK_WINDOWING_X11
    if (m_window != nullptr) {
        // Removal must name the same function and data pointer as the registration, and comes
        // before m_watch is freed.
        gdk_window_remove_filter(m_window, &noticed, m_watch.get());
        g_object_unref(m_window);
    }
#endif
}

}  // namespace platform::ui
