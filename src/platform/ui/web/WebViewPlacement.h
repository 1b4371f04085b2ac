#pragma once
// Where a web view is on the screen and whether it can be seen there: its frame and the part of
// it its ancestors and the screen do not clip away (screen points), whether it is shown at all
// (in a visible window, no hidden or transparent view on its way up) and whether something drawn
// above it (a later sibling of it or of an ancestor, or a later window: an alert, a toast, a
// popup) overlaps the visible part. A view counts as drawn when it has a background colour that
// is not fully transparent or is not a plain container; plain clear containers count through
// their subviews. Transforms count through the box around the turned frame. Main thread only.

#include "platform/ui/views/Geometry.h"

namespace platform::ui {

class View;

struct WebViewPlacement {
    bool shown = false;
    Rect frame;
    Rect visible;
    bool covered = false;

    // `topInset`: the top of the view a bar lies over (its scroll view's top inset); the page
    // starts below it.
    static WebViewPlacement of(const View& webView, double topInset = 0);
};

}  // namespace platform::ui
