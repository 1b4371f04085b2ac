#include "platform/ui/desktop/ScreenDamage.h"

#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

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

// What the view draws and where: its own description, its place on the screen as shown now
// (animations included) and the alpha it is drawn with. A layer's new picture is no damage: the
// window draws its layers over the screen every time.
std::string signatureOf(const View& view, const AffineTransform& toScreen, double alpha) {
    std::string out = view.describeSelf();
    const bool layer = ViewRenderer::isLayer(view);
    fmt::format_to(std::back_inserter(out), " @{:g},{:g},{:g},{:g},{:g},{:g} a{:g} {}", toScreen.a, toScreen.b,
                   toScreen.c, toScreen.d, toScreen.tx, toScreen.ty, alpha,
                   layer ? nullptr : static_cast<const void*>(view.drawnContent().get()));
    return out;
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
    if (damage.size() > kMaxRects) {
        Rect all = damage.front();
        for (const Rect& r : damage) all = all.unionWith(r);
        damage = {all};
    }
    return damage;
}

void ScreenDamage::visit(const View& view, const AffineTransform& parentToScreen, double parentAlpha,
                         std::vector<Rect>& damage) {
    if (view.isHidden()) return;
    const MotionState shown = view.presentation();
    const double alpha = parentAlpha * shown.alpha;
    if (alpha <= 0) return;
    const AffineTransform toScreen = placement(shown).concat(parentToScreen);
    Rect rect = toScreen.apply(Rect(shown.bounds.origin, shown.bounds.size));
    const double margin = reach(view);
    rect = dimsTheScreen(view) ? Screen::mainScreen().bounds() : rect.insetBy(-margin, -margin);
    std::string signature = signatureOf(view, toScreen, alpha);
    auto [it, added] = m_seen.try_emplace(&view);
    Seen& seen = it->second;
    if (added) {
        add(damage, rect);
    } else if (seen.signature != signature) {
        add(damage, seen.rect);
        add(damage, rect);
    }
    seen.signature = std::move(signature);
    seen.rect = rect;
    seen.marked = true;
    for (const auto& sub : view.subviews()) visit(*sub, toScreen, alpha, damage);
}

void ScreenDamage::reset() {
    m_seen.clear();
    m_first = true;
}

}  // namespace platform::ui
