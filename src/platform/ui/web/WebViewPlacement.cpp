/*
 * Works out where a web view lies on the screen, how much of it its ancestors and the screen leave
 * visible, and whether later-drawn views overlap that part. WebViewPlacement::of computes the
 * frame first, clips it, checks that the chain of views upward is visible and then asks the two
 * covering helpers, which search the view tree and the later windows with drawsOver. The
 * rectangles compared here are in screen points, made so by onScreen.
 */
#include "platform/ui/web/WebViewPlacement.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"

#include <algorithm>

namespace platform::ui {

namespace {

bool seen(const View& view) { return !view.isHidden() && view.alpha() > 0; }

Rect onScreen(const View& view, const Window& window) {
    Rect rect = view.convertRectToView(view.bounds(), nullptr);
    rect.origin.x += window.frame().origin.x;
    rect.origin.y += window.frame().origin.y;
    return rect;
}

// The class name is compared exactly, so a subclass with a name of its own counts as drawing even
// without a background colour.
bool drawsItself(const View& view) {
    if (view.backgroundColor() && view.backgroundColor()->alpha() > 0) return true;
    const std::string name = view.className();
    return name != "View" && name != "Window";
}

// Whether `view` or one of its subviews draws something over `area`.
bool drawsOver(const View& view, const Window& window, const Rect& area) {
    if (!seen(view)) return false;
    const bool overlaps = onScreen(view, window).intersects(area);
    if (overlaps && drawsItself(view)) return true;
    // A clipping view outside the area confines its subviews too; without clipping a subview may
    // reach beyond its parent, so the search goes on.
    if (!overlaps && view.clipsToBounds()) return false;
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [&](const auto& sub) { return drawsOver(*sub, window, area); });
}

// The views drawn after `view` within its window: later siblings of it and of its ancestors.
bool coveredInWindow(const View& webView, const Window& window, const Rect& area) {
    const View* v = &webView;
    while (auto parent = v->superview()) {
        const auto& siblings = parent->subviews();
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == v; });
        if (it == siblings.end()) return false;
        for (++it; it != siblings.end(); ++it)
            if (drawsOver(**it, window, area)) return true;
        v = parent.get();
    }
    return false;
}

bool coveredByLaterWindows(const Window& window, const Rect& area) {
    const auto windows = Application::sharedApplication().windows();
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.get() == &window; });
    if (it == windows.end()) return false;
    for (++it; it < windows.end(); ++it)
        if ((*it)->isVisible() && drawsOver(**it, **it, area)) return true;
    return false;
}

}  // namespace

WebViewPlacement WebViewPlacement::of(const View& webView, double topInset) {
    WebViewPlacement placement;
    auto window = webView.window();
    if (!window || !window->isVisible()) return placement;
    placement.frame = onScreen(webView, *window);
    // With a height of 600, an inset of 700 is cut to 600 and leaves a height of 0, not a negative
    // one.
    const double inset = std::clamp(topInset, 0.0, placement.frame.height());
    placement.frame.origin.y += inset;
    placement.frame.size.height -= inset;
    placement.visible = placement.frame.intersection(Screen::mainScreen().bounds());
    // The web view's own bounds are already the frame, so clipping starts at its parent.
    for (std::shared_ptr<const View> v = webView.superview(); v; v = v->superview())
        if (v->clipsToBounds()) placement.visible = placement.visible.intersection(onScreen(*v, *window));
    // A return here leaves shown false but frame and visible filled in.
    for (std::shared_ptr<const View> v = webView.shared_from_this(); v; v = v->superview())
        if (!seen(*v)) return placement;
    if (placement.visible.isEmpty()) return placement;
    placement.shown = true;
    placement.covered =
        coveredInWindow(webView, *window, placement.visible) || coveredByLaterWindows(*window, placement.visible);
    return placement;
}

}  // namespace platform::ui
