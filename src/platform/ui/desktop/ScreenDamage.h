#pragma once
// What changed on the screen since the last look: every view of the visible windows leaves a
// signature (what it draws of itself, where it sits on the screen and how opaque it is as its
// animations show it now, and the picture it draws for itself, except a layer's: see
// ViewRenderer); a view whose signature changed, appeared or went away damages the screen where
// it was and where it is now (an alert or a sheet, which dims the screen under it: the whole
// screen); the status bar damages its band when what it shows changes (the
// minute, its style) or a change reaches up to it. The first look damages the whole screen.
// Main thread only.

#include "platform/ui/views/Geometry.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::ui {

class Image;
class View;

class ScreenDamage {
public:
    // At most this many damaged rectangles are returned: past it, those that add least
    // area when boxed together are merged (fewest()).
    static constexpr size_t kMaxRects = 16;

    // The damaged rectangles in screen points (clipped to the screen), none when nothing
    // changed. Lays the windows out first, as drawing does.
    std::vector<Rect> collect();
    // Forgets what was seen: the next collect() damages the whole screen.
    void reset();

    // `rects` covered by at most `most` rectangles (at least one): those inside another dropped,
    // then the two whose box adds least area to theirs merged into it, again and again.
    static std::vector<Rect> fewest(std::vector<Rect> rects, size_t most);

private:
    struct Seen {
        std::string signature;
        std::shared_ptr<Image> content;  // what it drew for itself
        Rect rect;
        bool marked = false;
        bool dimsTheScreen = false;  // an alert or a sheet
    };
    void visit(const View& view, const AffineTransform& parentToScreen, double parentAlpha, std::vector<Rect>& damage);

    std::unordered_map<const View*, Seen> m_seen;
    std::string m_statusBar;  // what the status bar showed at the last look
    std::string m_signature;  // the one being made
    bool m_first = true;
};

}  // namespace platform::ui
