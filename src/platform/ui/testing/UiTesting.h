#pragma once
// Helpers for driving screens from tests: touches, typing, alert buttons, searching the
// visible windows and dumping them. Touches, typing and alert taps are named for the main loop's
// turn watch after where they were made (as the window names its input events).

#include "platform/ui/views/Geometry.h"

#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace platform::ui {

class AlertView;
class TextField;
class View;

class UiTesting {
public:
    // A tap at the centre of `view` (or at `point` in its coordinates), delivered through
    // its window, or through its root when it is in none — so whatever covers the point
    // receives it. Returns whether the touch landed on `view` or inside it.
    static bool tap(const std::shared_ptr<View>& view,
                    const std::source_location& where = std::source_location::current());
    static bool tapAt(const std::shared_ptr<View>& view, Point point,
                      const std::source_location& where = std::source_location::current());
    // Whether a tap at the centre of `view` would land on it (or inside it) now: it is in a
    // visible window and nothing covers that point (the window laid out first, as for a touch).
    static bool isHittable(const std::shared_ptr<View>& view);
    // A touch held down, moved and lifted; points in `view`'s coordinates.
    static int touchDown(const std::shared_ptr<View>& view, Point point,
                         const std::source_location& where = std::source_location::current());
    static void touchMove(const std::shared_ptr<View>& view, int id, Point point,
                          const std::source_location& where = std::source_location::current());
    static void touchUp(const std::shared_ptr<View>& view, int id, Point point,
                        const std::source_location& where = std::source_location::current());
    static void touchCancel(const std::shared_ptr<View>& view, int id);

    // A finger put down at `from` and moved to `to` (in `view`'s coordinates at the start,
    // so a view that scrolls under the finger does not shift the stroke) in `steps` moves
    // spread over `seconds`, the main run loop advanced between moves (a manual clock moves
    // with it). drag() then holds the finger still for 0.2 s before lifting, so nothing
    // keeps moving; fling() lifts at once, at the stroke's speed.
    static void drag(const std::shared_ptr<View>& view, Point from, Point to, int steps = 10, double seconds = 0.5);
    static void fling(const std::shared_ptr<View>& view, Point from, Point to, double seconds = 0.05, int steps = 5);

    // Takes the keyboard (through should-begin) and types `text` one character at a time,
    // each through should-change. Returns how many characters were accepted.
    static size_t typeText(const std::shared_ptr<TextField>& field, const std::string& text,
                           const std::source_location& where = std::source_location::current());

    // The topmost visible alert or action sheet and a tap on its button `index`.
    static std::shared_ptr<View> topAlert();
    static bool tapAlertButton(int index, const std::source_location& where = std::source_location::current());

    // Searches every visible window (lowest level first, depth first).
    static std::vector<std::shared_ptr<View>> findByTag(int tag);
    static std::vector<std::shared_ptr<View>> findByClass(const std::string& className);
    static std::vector<std::shared_ptr<View>> findByText(const std::string& text);
    // Within one subtree.
    static std::vector<std::shared_ptr<View>> findByText(const std::shared_ptr<View>& root, const std::string& text);
    static std::string dumpTree();

    // The picture of `view`'s subtree (null: of the whole screen, every visible window) at the
    // screen's scale, written as a PNG file. False when it cannot be written.
    static bool writePng(const std::filesystem::path& path, const std::shared_ptr<View>& view = nullptr);
};

}  // namespace platform::ui
