/*
 * Drives the view tree from code as a finger or keyboard would, and looks into it. Touch calls
 * convert a point from the view's coordinates, find the router of the view's root and feed it a
 * began, moved and ended sequence; strokes also advance the main run loop between moves, so timers
 * run as during a real gesture. Searches walk the application's windows, and pictures come from
 * ViewRenderer. A touch begun with touchDown has to be finished with touchUp or touchCancel, which
 * also let go of a router kept for a windowless root.
 */
#include "platform/ui/testing/UiTesting.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/text/Utf16.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>

namespace platform::ui {

namespace {

// Routers for views outside any window, one per root, kept while touches are down.
std::map<const View*, std::unique_ptr<TouchRouter>>& looseRouters() {
    static std::map<const View*, std::unique_ptr<TouchRouter>> routers;
    return routers;
}

std::shared_ptr<View> rootOf(const std::shared_ptr<View>& view) {
    auto r = view;
    while (auto s = r->superview()) r = s;
    return r;
}

// A window brings its own router; another root gets one on first use. Touch ids belong to the
// router that issued them, so the same one must be found again until the touch ends.
TouchRouter& routerFor(const std::shared_ptr<View>& root) {
    if (auto w = std::dynamic_pointer_cast<Window>(root)) return w->touchRouter();
    auto& slot = looseRouters()[root.get()];
    if (!slot) slot = std::make_unique<TouchRouter>(*root);
    return *slot;
}

void releaseRouter(const std::shared_ptr<View>& root) {
    if (std::dynamic_pointer_cast<Window>(root)) return;
    // The router stays while another finger is still down, since erasing it would lose that touch.
    // Hence this is called after ended or cancelled.
    auto it = looseRouters().find(root.get());
    if (it != looseRouters().end() && it->second->activeCount() == 0) looseRouters().erase(it);
}

void stroke(const std::shared_ptr<View>& view, Point from, Point to, int steps, double seconds, bool hold) {
    if (!view) return;
    auto root = rootOf(view);
    // Both ends are converted before the touch begins, so the path stays fixed even if the view
    // scrolls or moves under the finger.
    const Point a = view->convertPointToView(from, nullptr);
    const Point b = view->convertPointToView(to, nullptr);
    // At least one step, as the count divides both the time and the distance.
    steps = std::max(1, steps);
    const auto step = platform::secondsToNanos(seconds / steps);
    const int id = routerFor(root).began(a);
    Point at = a;
    for (int i = 1; i <= steps; ++i) {
        platform::RunLoop::main().advance(step);
        // With 4 steps over 0.2 s from x = 0 to 100, moves come 50 ms apart at 25, 50, 75 and 100;
        // the last step has f = 1 and so lands on the end point.
        const double f = static_cast<double>(i) / steps;
        at = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        routerFor(root).moved(id, at);
    }
    if (hold) {
        // The finger rests: a last move 200 ms later covers no distance, so the lift does not
        // follow straight on movement. A fling leaves this out and lifts right after its last
        // step.
        platform::RunLoop::main().advance(std::chrono::milliseconds(200));
        routerFor(root).moved(id, at);
    }
    routerFor(root).ended(id, at);
    releaseRouter(root);
}

void walk(const std::shared_ptr<View>& v, const std::function<void(const std::shared_ptr<View>&)>& f) {
    f(v);
    // This copy is taken after f has run on v, so the loop is not disturbed if a later call
    // changes the subviews.
    const auto subs = v->subviews();
    for (const auto& s : subs) walk(s, f);
}

// Matches come window by window, a parent before its subviews; hidden views are included.
std::vector<std::shared_ptr<View>> collect(const std::function<bool(const View&)>& pred) {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& w : Application::sharedApplication().windows())
        walk(w, [&](const std::shared_ptr<View>& v) {
            if (pred(*v)) out.push_back(v);
        });
    return out;
}

}  // namespace

bool UiTesting::tap(const std::shared_ptr<View>& view, const std::source_location& where) {
    if (!view) return false;
    return tapAt(view, view->bounds().center(), where);
}

// The touch goes to whatever lies at the point, even when the result is false. The result tells
// whether that was `view` or something inside it, and is worked out before the touch ends, because
// ending it may run actions that change the tree.
bool UiTesting::tapAt(const std::shared_ptr<View>& view, Point point, const std::source_location& where) {
    if (!view) return false;
    const TurnWatch::Work work("tap", where);
    auto root = rootOf(view);
    const Point p = view->convertPointToView(point, nullptr);
    TouchRouter& router = routerFor(root);
    const int id = router.began(p);
    auto hit = router.viewOf(id);
    const bool landed = hit && hit->isDescendantOfView(view.get());
    router.ended(id, p);
    releaseRouter(root);
    return landed;
}

// Sends no touch. Pending layout is done first so that the hit test uses current frames; it asks
// the view's own window, not others that may lie above.
bool UiTesting::isHittable(const std::shared_ptr<View>& view) {
    if (!view) return false;
    auto window = view->window();
    if (!window || window->isHidden()) return false;
    window->layoutIfNeeded();
    auto hit = window->hitTest(view->convertPointToView(view->bounds().center(), window.get()));
    return hit && hit->isDescendantOfView(view.get());
}

// Returns the id to pass to touchMove, touchUp or touchCancel, with a view under the same root.
// Unlike tap, it needs a non-null view.
int UiTesting::touchDown(const std::shared_ptr<View>& view, Point point, const std::source_location& where) {
    const TurnWatch::Work work("touch", where);
    auto root = rootOf(view);
    return routerFor(root).began(view->convertPointToView(point, nullptr));
}

void UiTesting::touchMove(const std::shared_ptr<View>& view, int id, Point point, const std::source_location& where) {
    const TurnWatch::Work work("touch", where);
    auto root = rootOf(view);
    routerFor(root).moved(id, view->convertPointToView(point, nullptr));
}

void UiTesting::touchUp(const std::shared_ptr<View>& view, int id, Point point, const std::source_location& where) {
    const TurnWatch::Work work("touch", where);
    auto root = rootOf(view);
    routerFor(root).ended(id, view->convertPointToView(point, nullptr));
    releaseRouter(root);
}

void UiTesting::touchCancel(const std::shared_ptr<View>& view, int id) {
    auto root = rootOf(view);
    routerFor(root).cancelled(id);
    releaseRouter(root);
}

void UiTesting::drag(const std::shared_ptr<View>& view, Point from, Point to, int steps, double seconds) {
    stroke(view, from, to, steps, seconds, true);
}

void UiTesting::fling(const std::shared_ptr<View>& view, Point from, Point to, double seconds, int steps) {
    stroke(view, from, to, steps, seconds, false);
}

// Types one character at a time, cutting `text` at the offsets decode gives, so a multi-byte
// character goes in whole. A refused character does not stop the rest; the result counts those
// accepted, and is 0 if the field cannot take focus.
size_t UiTesting::typeText(const std::shared_ptr<TextField>& field, const std::string& text,
                           const std::source_location& where) {
    const TurnWatch::Work work("typing", where);
    if (!field || !field->becomeFirstResponder()) return 0;
    size_t accepted = 0;
    for (const Utf16::Char& c : Utf16::decode(text))
        if (field->insertText(text.substr(c.offset, c.size))) ++accepted;
    return accepted;
}

// Searches from the last window and last subview backwards, so the frontmost visible one wins.
// Just the windows' direct subviews are looked at.
std::shared_ptr<View> UiTesting::topAlert() {
    auto windows = Application::sharedApplication().windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        const auto& subs = (*w)->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            if (auto a = std::dynamic_pointer_cast<AlertView>(*it); a && a->isVisible()) return a;
            if (auto s = std::dynamic_pointer_cast<ActionSheet>(*it); s && s->isVisible()) return s;
        }
    }
    return nullptr;
}

// Presses the button through the alert's own method, not by a touch. Without a visible alert both
// casts give null and the result is false.
bool UiTesting::tapAlertButton(int index, const std::source_location& where) {
    const TurnWatch::Work work("alert tap", where);
    auto top = topAlert();
    if (auto a = std::dynamic_pointer_cast<AlertView>(top)) return a->tapButtonAtIndex(index);
    if (auto s = std::dynamic_pointer_cast<ActionSheet>(top)) return s->tapButtonAtIndex(index);
    return false;
}

std::vector<std::shared_ptr<View>> UiTesting::findByTag(int tag) {
    return collect([tag](const View& v) { return v.tag() == tag; });
}

std::vector<std::shared_ptr<View>> UiTesting::findByClass(const std::string& className) {
    return collect([&](const View& v) { return v.className() == className; });
}

// One of the view's texts must equal `text` in full; a part of it does not match.
std::vector<std::shared_ptr<View>> UiTesting::findByText(const std::string& text) {
    return collect([&](const View& v) {
        const auto t = v.texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    });
}

std::vector<std::shared_ptr<View>> UiTesting::findByText(const std::shared_ptr<View>& root, const std::string& text) {
    std::vector<std::shared_ptr<View>> out;
    if (!root) return out;
    walk(root, [&](const std::shared_ptr<View>& v) {
        const auto t = v->texts();
        if (std::find(t.begin(), t.end(), text) != t.end()) out.push_back(v);
    });
    return out;
}

std::string UiTesting::dumpTree() {
    std::string out;
    for (const auto& w : Application::sharedApplication().windows()) out += w->describe();
    return out;
}

bool UiTesting::writePng(const std::filesystem::path& path, const std::shared_ptr<View>& view) {
    const std::shared_ptr<Image> picture = view ? ViewRenderer::renderView(*view) : ViewRenderer::renderScreen();
    const std::string png = picture ? picture->pngData() : std::string();
    // Checked before the file is opened, so a failed drawing leaves an existing file untouched
    // instead of truncating it.
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace platform::ui
