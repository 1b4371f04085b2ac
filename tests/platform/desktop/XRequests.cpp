/*
 * Both functions look up GDK's default display on each call, so that display must already be open.
 */
#include "XRequests.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace xrequests {

namespace {
Display* display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }
}  // namespace

unsigned long next() { return XNextRequest(display()); }
unsigned long atom(const char* name) { return gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), name); }

}  // namespace xrequests
