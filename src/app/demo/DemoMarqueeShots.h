#pragma once
// The marquees as a person sees them in the window: at a quarter, half and three quarters of a
// marquee's first pass the window's picture is taken (written as
// window-marquee-<kind>-<percent>.png) and the marquee's texts are looked for in it along their
// row; each look tells where it found them beside where the animation shows the row then. Does
// nothing without a window. Main thread; the picture is only copied there (the demo's own time,
// left out of the main loop's turns): it is made, written and searched on a worker, and the
// look's finding comes back to the main loop.

#include "platform/foundation/Clock.h"
#include "platform/ui/views/Image.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PMarquee;

namespace platform {
class Timer;
}

class DemoMarqueeShots {
public:
    static constexpr int kPercents[] = {25, 50, 75};

    struct Look {
        std::string kind;              // "gift", "prize"
        int percent = 0;               // of the first pass
        double shownX = 0;             // the row's left edge on the screen, as the animation shows it
        std::optional<double> foundX;  // where its texts were found in the window's picture
        std::string file;              // the picture, in the output folder
    };

    explicit DemoMarqueeShots(std::filesystem::path out);
    ~DemoMarqueeShots();
    DemoMarqueeShots(const DemoMarqueeShots&) = delete;
    DemoMarqueeShots& operator=(const DemoMarqueeShots&) = delete;

    // Plans the three looks at a marquee that has begun its passes.
    void follow(const std::shared_ptr<PMarquee>& marquee, const std::string& kind);
    // Whether a planned look at a marquee of `kind` is still to come.
    bool pending(const std::string& kind) const;
    const std::vector<Look>& looks() const { return m_looks->looks; }
    static std::string describe(const Look& look);

    // An opaque pixel of the marquee's texts, in pixels from the row's top left corner.
    struct Ink {
        int dx, dy;
        platform::ui::Rgba colour;
    };
    // The marquee's texts drawn alone, as inks (main thread).
    static std::vector<Ink> inksOf(PMarquee& marquee);
    // The screen x of the row whose `inks` `picture` (the screen at 2 pixels per point) shows best
    // along the row at screen y `rowY`, the row's left edge tried from `reach` pixels left of the
    // screen; nothing when no place shows them well. Any thread.
    static std::optional<double> locate(const platform::ui::Image& picture, const std::vector<Ink>& inks, double rowY,
                                        int reach);

private:
    void take(const std::weak_ptr<PMarquee>& marquee, const std::string& kind, int percent);

    std::filesystem::path m_out;
    // The looks, each finished once its picture has been searched (the workers hand their
    // findings back to the main loop, which may come after this is gone).
    struct Looks {
        std::vector<Look> looks;
        std::vector<bool> finished;
    };
    std::shared_ptr<Looks> m_looks = std::make_shared<Looks>();
    struct Planned {
        std::string kind;
        std::shared_ptr<platform::Timer> timer;
    };
    std::vector<Planned> m_planned;
};
