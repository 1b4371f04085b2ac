/*
 * Compares where a marquee's animation claims to be with where its texts can be seen in the
 * window's picture. follow sets three one-shot timers, and each calls take on the main thread,
 * which copies the picture and the text pixels and hands them to a worker. The worker writes the
 * file, runs locate and posts the answer back to the main queue. The list of looks and their
 * finished flags are changed on the main thread only, so they need no lock; they are shared with
 * the workers' tasks because those can outlast the object.
 */
#include "app/demo/DemoMarqueeShots.h"

#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Image.h"
#include "room/gifts/PMarquee.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ui = platform::ui;

namespace {

// Text pixels, picture columns and the search all count in pixels; views and reported positions
// are in points, so each crossing multiplies or divides by this.
constexpr int kScale = ui::DesktopWindow::kPixelsPerPoint;
// A text pixel counts as found when each channel is this close; a place is the marquee's when
// this share of its text pixels on the picture is found there.
constexpr int kChannelSlack = 48;
// The share must be exceeded, not just met: 60 matches of 100 pixels are too few, 61 are enough.
constexpr double kFoundShare = 0.6;
// Below this many pixels a match could be chance, so the limit applies to the whole text and again
// to the part of it inside the picture.
constexpr size_t kFewestPixels = 40;

// A point of `view`'s superview on the screen.
ui::Point onScreen(const ui::View& view, ui::Point inSuperview) {
    // Going through the superview gives window coordinates, and the window's origin turns them
    // into screen ones. A view without a superview has its point taken as it is.
    const auto parent = view.superview();
    ui::Point p = parent ? parent->convertPointToView(inSuperview, nullptr) : inSuperview;
    if (const auto window = view.window()) {
        p.x += window->frame().origin.x;
        p.y += window->frame().origin.y;
    }
    return p;
}

// Each channel must be close by itself: 200 against 152 passes with a difference of 48, 200
// against 151 does not. Alpha is not compared.
bool near(const ui::Rgba& a, const ui::Rgba& b) {
    return std::abs(a.r - b.r) <= kChannelSlack && std::abs(a.g - b.g) <= kChannelSlack &&
           std::abs(a.b - b.b) <= kChannelSlack;
}

}  // namespace

DemoMarqueeShots::DemoMarqueeShots(std::filesystem::path out) : m_out(std::move(out)) {}

DemoMarqueeShots::~DemoMarqueeShots() {
    // The timers' callbacks hold a plain `this`, so none may fire after this point. Searches
    // already handed to a worker hold only the shared looks and carry on.
    for (auto& planned : m_planned) planned.timer->invalidate();
}

void DemoMarqueeShots::follow(const std::shared_ptr<PMarquee>& marquee, const std::string& kind) {
    if (ui::DesktopWindow::current() == nullptr || !marquee || marquee->passesStarted().count() == 0) return;
    const double pass = marquee->passSeconds();
    std::weak_ptr<PMarquee> weak = marquee;
    for (const int percent : kPercents) {
        // For a pass of 8 seconds the looks fall 2, 4 and 6 seconds after the passes began. A
        // moment already gone by gets a wait of zero instead of a negative one.
        const platform::Nanos due = marquee->passesStarted() + platform::secondsToNanos(pass * percent / 100.0);
        const platform::Nanos wait = std::max(platform::Nanos(0), due - platform::Clock::now());
        m_planned.push_back(
            {kind, platform::Timer::scheduled(
                       wait, false, [this, weak, kind, percent](platform::Timer&) { take(weak, kind, percent); })});
    }
}

bool DemoMarqueeShots::pending(const std::string& kind) const {
    // A look passes through two stages, and both count: first its timer is valid, then its entry
    // exists but the worker's answer has not arrived.
    for (size_t i = 0; i < m_looks->looks.size(); ++i)
        if (m_looks->looks[i].kind == kind && !m_looks->finished[i]) return true;
    return std::any_of(m_planned.begin(), m_planned.end(),
                       [&](const Planned& p) { return p.kind == kind && p.timer->isValid(); });
}

void DemoMarqueeShots::take(const std::weak_ptr<PMarquee>& weak, const std::string& kind, int percent) {
    ui::DesktopWindow* host = ui::DesktopWindow::current();
    const auto marquee = weak.lock();
    // A marquee that has gone or left its window by now yields no entry at all, so nothing stays
    // unfinished for it.
    if (host == nullptr || !marquee || !marquee->window()) return;
    Look look;
    look.kind = kind;
    look.percent = percent;
    // The presentation state is the animation's current position, not the view's final frame. The
    // corner comes from centre and size: a centre at x 200 with a width of 300 puts the left edge
    // at 50.
    const ui::MotionState shown = marquee->presentation();
    const ui::Point row =
        onScreen(*marquee, {shown.center.x - shown.bounds.width() / 2, shown.center.y - shown.bounds.height() / 2});
    look.shownX = row.x;
    look.file = fmt::format("window-marquee-{}-{}.png", kind, percent);
    // The picture as the window shows it now (the damage since the last frame drawn first), copied,
    // and the texts to look for.
    std::function<std::shared_ptr<ui::Image>()> picture;
    std::vector<Ink> inks;
    {
        const platform::TurnWatch::Aside demosOwn;
        // Drawing the damage must come before taking the picture, otherwise the picture could lag
        // behind the position just read and the two would not be comparable.
        host->redrawDamage();
        picture = host->pictureForLater();
        inks = inksOf(*marquee);
    }
    // The index is taken before the entry is added and stays right, because entries are only
    // appended; both lists must grow together.
    const size_t index = m_looks->looks.size();
    m_looks->looks.push_back(std::move(look));
    m_looks->finished.push_back(false);
    // How far left of the screen the row may start, in pixels: a move width of 300 points at 2
    // pixels per point gives 620, with 20 to spare.
    const int reach = marquee->moveWidth() * kScale + 20;
    platform::dispatch::async(platform::dispatch::globalQueue(),
                              [looks = m_looks, index, picture = std::move(picture), inks = std::move(inks),
                               rowY = row.y, reach, path = m_out / m_looks->looks.back().file] {
                                  const std::shared_ptr<ui::Image> image = picture();
                                  platform::BackgroundFiles::write(path, [image] { return image->pngData(); });
                                  const std::optional<double> found = locate(*image, inks, rowY, reach);
                                  platform::dispatch::async(platform::dispatch::mainQueue(), [looks, index, found] {
                                      looks->looks[index].foundX = found;
                                      looks->finished[index] = true;
                                  });
                              });
}

std::vector<DemoMarqueeShots::Ink> DemoMarqueeShots::inksOf(PMarquee& marquee) {
    std::vector<Ink> inks;
    for (const auto& sub : marquee.subviews()) {
        const auto label = std::dynamic_pointer_cast<ui::Label>(sub);
        // Hidden or empty labels put nothing on the screen, so their pixels would only lower the
        // share found.
        if (!label || label->isHidden() || label->text().empty()) continue;
        const auto drawn = ui::ViewRenderer::renderView(*label, kScale);
        const ui::Point at = label->frame().origin;
        const int w = static_cast<int>(drawn->size().width * kScale),
                  h = static_cast<int>(drawn->size().height * kScale);
        // Only fully opaque pixels are kept, since the soft edges of letters blend with whatever
        // lies behind and have no fixed colour to look for. Offsets are from the row's corner: a
        // label at x 10 with scale 2 starts at 20.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (const ui::Rgba p = drawn->pixelAt(x, y); p.a == 255)
                    inks.push_back({static_cast<int>(std::lround(at.x * kScale)) + x,
                                    static_cast<int>(std::lround(at.y * kScale)) + y, p});
    }
    return inks;
}

std::optional<double> DemoMarqueeShots::locate(const ui::Image& picture, const std::vector<Ink>& inks, double rowY,
                                               int reach) {
    if (inks.size() < kFewestPixels) return std::nullopt;
    const int width = static_cast<int>(picture.size().width * picture.scale());
    const int height = static_cast<int>(picture.size().height * picture.scale());
    const int top = static_cast<int>(std::lround(rowY * kScale));
    std::optional<double> best;
    double bestShare = kFoundShare;
    // Only the horizontal place is searched, pixel by pixel, with the row's height taken as known.
    // Every place is tested against the whole list of text pixels, which is why this runs on a
    // worker.
    for (int left = -reach; left <= width + 20; ++left) {
        size_t inside = 0, found = 0;
        for (const Ink& ink : inks) {
            const int x = left + ink.dx, y = top + ink.dy;
            // Pixels beyond the picture's edge are left out of the count, so a marquee half
            // scrolled off is judged by its visible half.
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            ++inside;
            if (near(picture.pixelAt(x, y), ink.colour)) ++found;
        }
        if (inside < kFewestPixels) continue;
        const double share = static_cast<double>(found) / static_cast<double>(inside);
        // Of equally good places the leftmost is kept, as a later one must be strictly better. The
        // result goes back to points: a left edge of 101 pixels at scale 2 is 50.5.
        if (share > bestShare) {
            bestShare = share;
            best = static_cast<double>(left) / kScale;
        }
    }
    return best;
}

std::string DemoMarqueeShots::describe(const Look& look) {
    const std::string found =
        look.foundX ? fmt::format("its texts found at x {:.0f}", *look.foundX) : std::string("its texts not found");
    return fmt::format(
        "{} marquee at {} % of its first pass: {} in the window's picture (the animation shows its "
        "row at x {:.0f}), {}",
        look.kind, look.percent, found, look.shownX, look.file);
}
