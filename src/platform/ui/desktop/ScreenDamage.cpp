#include "platform/ui/desktop/ScreenDamage.h"

#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::ui {

namespace {

// How far a view's drawing may reach past its frame: its shadow and border.
double reach(const View& view) {
    double out = 1 + view.borderWidth();
    if (view.shadowOpacity() > 0)
        out +=
            view.shadowRadius() + std::max(std::abs(view.shadowOffset().width), std::abs(view.shadowOffset().height));
    return out;
}

// An alert or a sheet dims the whole screen under its box.
bool dimsTheScreen(const View& view) {
    return dynamic_cast<const AlertView*>(&view) != nullptr || dynamic_cast<const ActionSheet*>(&view) != nullptr;
}

// What the view draws and where: its own drawn state, its place on the screen as shown now
// (animations included) and the alpha it is drawn with (their bytes: compared, never read).
void signatureOf(const View& view, const AffineTransform& toScreen, double alpha, std::string& out) {
    out.clear();
    view.appendDrawnState(out);
    const double place[] = {toScreen.a, toScreen.b, toScreen.c, toScreen.d, toScreen.tx, toScreen.ty, alpha};
    out.append(reinterpret_cast<const char*>(place), sizeof place);
}

// From the view's own coordinates to its superview's, as the view is shown.
AffineTransform placement(const MotionState& shown) {
    const Rect& b = shown.bounds;
    return AffineTransform::makeTranslation(-b.x() - b.width() / 2, -b.y() - b.height() / 2)
        .concat(shown.transform)
        .concat(AffineTransform::makeTranslation(shown.center.x, shown.center.y));
}

void add(std::vector<Rect>& damage, const Rect& rect) {
    if (!rect.isEmpty()) damage.push_back(rect);
}

}  // namespace

std::vector<Rect> ScreenDamage::collect() {
    const Rect screen = Screen::mainScreen().bounds();
    std::vector<Rect> damage;
    for (auto& [view, seen] : m_seen) seen.marked = false;
    for (const auto& window : Application::sharedApplication().windows()) {
        if (!window->isVisible() || window->isHidden()) continue;
        window->layoutIfNeeded();
        visit(*window, AffineTransform::identity(), 1, damage);
    }
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (it->second.marked) {
            ++it;
            continue;
        }
        add(damage, it->second.rect);  // gone or hidden
        it = m_seen.erase(it);
    }
    std::string statusBar = ViewRenderer::statusBarState();
    const bool statusBarChanged = statusBar != m_statusBar;
    m_statusBar = std::move(statusBar);
    if (m_first) {
        m_first = false;
        return {screen};
    }
    // The status bar: its own change, or a change reaching up to it (a bar right below it
    // reaches behind it).
    const Rect band(0, 0, screen.width(), ViewRenderer::kStatusBarHeight);
    const bool below = std::any_of(damage.begin(), damage.end(),
                                   [&](const Rect& r) { return r.minY() <= band.maxY() + 2 && r.maxY() > 0; });
    if (statusBarChanged || below) damage.push_back(band);
    for (Rect& r : damage) r = r.intersection(screen);
    std::erase_if(damage, [](const Rect& r) { return r.isEmpty(); });
    return fewest(std::move(damage), kMaxRects);
}

namespace {
double area(const Rect& r) { return r.width() * r.height(); }
// What merging two rectangles costs: the area their box adds to theirs.
double cost(const Rect& a, const Rect& b) { return area(a.unionWith(b)) - area(a) - area(b); }
}  // namespace

std::vector<Rect> ScreenDamage::fewest(std::vector<Rect> rects, size_t most) {
    // Those inside another go first (a view's subviews inside it, moved with it).
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return area(a) > area(b); });
    std::vector<Rect> kept;
    for (const Rect& r : rects)
        if (std::none_of(kept.begin(), kept.end(), [&](const Rect& k) { return k.intersection(r) == r; }))
            kept.push_back(r);
    if (kept.size() <= most) return kept;
    // Then the two whose box adds least are merged, until few enough are left. Each keeps its best partner, found
    // again when that one was merged away; a merged box may become a better partner for any other.
    const size_t n = kept.size();
    std::vector<bool> alive(n, true);
    std::vector<size_t> partner(n, 0);
    std::vector<double> best(n, 0);
    const auto findPartner = [&](size_t i) {
        best[i] = std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < n; ++j) {
            if (j == i || !alive[j]) continue;
            if (const double c = cost(kept[i], kept[j]); c < best[i]) {
                best[i] = c;
                partner[i] = j;
            }
        }
    };
    for (size_t i = 0; i < n; ++i) findPartner(i);
    for (size_t left = n; left > most; --left) {
        size_t i = n;
        for (size_t k = 0; k < n; ++k)
            if (alive[k] && (i == n || best[k] < best[i])) i = k;
        const size_t j = partner[i];
        kept[i] = kept[i].unionWith(kept[j]);
        alive[j] = false;
        findPartner(i);
        for (size_t k = 0; k < n; ++k) {
            if (!alive[k] || k == i) continue;
            if (partner[k] == i || partner[k] == j) {
                findPartner(k);
            } else if (const double c = cost(kept[k], kept[i]); c < best[k]) {
                best[k] = c;
                partner[k] = i;
            }
        }
    }
    std::vector<Rect> out;
    for (size_t i = 0; i < n; ++i)
        if (alive[i]) out.push_back(kept[i]);
    return out;
}

void ScreenDamage::visit(const View& view, const AffineTransform& parentToScreen, double parentAlpha,
                         std::vector<Rect>& damage) {
    if (view.isHidden()) return;
    const MotionState shown = view.presentation();
    const double alpha = parentAlpha * shown.alpha;
    if (alpha <= 0) return;
    const AffineTransform toScreen = placement(shown).concat(parentToScreen);
    auto [it, added] = m_seen.try_emplace(&view);
    Seen& seen = it->second;
    if (added) seen.dimsTheScreen = dimsTheScreen(view);  // its class stays
    const double margin = reach(view);
    const Rect rect = seen.dimsTheScreen
                          ? Screen::mainScreen().bounds()
                          : toScreen.apply(Rect(shown.bounds.origin, shown.bounds.size)).insetBy(-margin, -margin);
    signatureOf(view, toScreen, alpha, m_signature);
    // The picture it draws for itself, kept while seen (a picture gone could leave its address to the next one). A
    // layer's new picture is no damage: the window draws its layers over the screen every time.
    std::shared_ptr<Image> content = ViewRenderer::isLayer(view) ? nullptr : view.drawnContent();
    if (added) {
        add(damage, rect);
    } else if (seen.signature != m_signature || seen.content != content) {
        add(damage, seen.rect);
        add(damage, rect);
    }
    if (seen.signature != m_signature) seen.signature.swap(m_signature);
    seen.content = std::move(content);
    seen.rect = rect;
    seen.marked = true;
    for (const auto& sub : view.subviews()) visit(*sub, toScreen, alpha, damage);
}

void ScreenDamage::reset() {
    m_seen.clear();
    m_first = true;
}

}  // namespace platform::ui
