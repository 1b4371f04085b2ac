/*
 * Lays out a navigation item's views as the bar's subviews and reports the bar as text. showItem()
 * rebuilds it all: left views run rightwards from one margin, right views run leftwards from the
 * other, and the two positions reached bound the title view. The item is kept as a raw pointer
 * that texts() and describeProperties() read later, so it must stay alive until another showItem()
 * call replaces it.
 */
#include "platform/ui/controllers/NavigationBar.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationItem.h"

#include <algorithm>

namespace platform::ui {

namespace {
constexpr double kMargin = 5;
}

void NavigationBar::setTranslucent(bool translucent) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Setting the same value does not call back; on a change the field is written first, because
    // the callback's layout reads isTranslucent().
    if (m_translucent == translucent) return;
    m_translucent = translucent;
    if (m_translucencyChanged) m_translucencyChanged();
}

void NavigationBar::showItem(NavigationItem* item, bool hasBack) {
    CORVINA_ASSERT_MAIN_THREAD();
    // A copy, since removing the views changes the list being walked.
    const auto old = subviews();
    for (const auto& v : old) v->removeFromSuperview();
    m_item = item;
    m_hasBack = hasBack;
    if (item == nullptr) return;
    // The item can be told which bar shows it only when a shared_ptr owns this bar.
    if (auto self = weak_from_this().lock()) item->setShownBy(std::static_pointer_cast<NavigationBar>(self));
    const double w = bounds().width();
    const double h = bounds().height();
    double x = kMargin;
    for (const auto& b : item->leftBarButtonItems()) {
        if (!b) continue;
        if (const auto& v = b->customView()) {
            // A negative space pulls a button towards the edge, never past it.
            x = std::max(x, 0.0);
            const Rect f = v->frame();
            v->setFrame({x, (h - f.height()) / 2, f.width(), f.height()});
            addSubview(v);
            x += f.width();
        } else {
            // An item without a custom view takes room only by a positive width or as a fixed
            // space, whose width may be negative: -16 takes x from 5 to -11, and the next view is
            // then put at 0.
            x += b->width() > 0 || b->systemItem() == BarButtonItem::SystemItem::FixedSpace ? b->width() : 0;
        }
    }
    const double leftEnd = x;
    x = w - kMargin;
    for (const auto& b : item->rightBarButtonItems()) {
        if (!b) continue;
        if (const auto& v = b->customView()) {
            const Rect f = v->frame();
            // Mirrors the left side: x is the left edge of what is placed so far, held to the
            // bar's width before the view's own width comes off.
            x = std::min(x, w) - f.width();
            v->setFrame({x, (h - f.height()) / 2, f.width(), f.height()});
            addSubview(v);
        } else if (b->systemItem() == BarButtonItem::SystemItem::FixedSpace) {
            x -= b->width();
        }
    }
    if (const auto& t = item->titleView()) placeTitleView(t, leftEnd, x);
}

// The title view keeps clear of the buttons: centred on the bar where it fits there; else moved
// aside where it fits between the buttons; else narrowed — about the bar's middle, as wide as the
// nearer button leaves, unless that keeps less than half the room between the buttons. It goes
// below the buttons.
void NavigationBar::placeTitleView(const std::shared_ptr<View>& title, double leftEnd, double rightStart) {
    const double w = bounds().width(), h = bounds().height();
    const Rect f = title->frame();
    const double room = std::max(0.0, rightStart - leftEnd);
    // Centred room is what remains when the wider side is kept free on both sides: with w 320,
    // leftEnd 60 and rightStart 300 it is 200, while room is 240.
    const double centredRoom = std::max(0.0, w - 2 * std::max(leftEnd, w - rightStart));
    double width = f.width();
    if (width > room) width = centredRoom >= room / 2 ? centredRoom : room;
    double x = (w - width) / 2;
    // The width is at most room by now, so no more than one of these two shifts applies. In a 320
    // bar with ends 60 and 300, a title 220 wide moves from x 50 to 60.
    if (x < leftEnd) x = leftEnd;
    if (x + width > rightStart) x = rightStart - width;
    title->setFrame({x, (h - f.height()) / 2, width, f.height()});
    insertSubviewAtIndex(title, 0);
}

std::vector<std::string> NavigationBar::texts() const {
    if (m_item == nullptr || m_item->title().empty()) return {};
    return {m_item->title()};
}

void NavigationBar::describeProperties(std::string& out) const {
    if (m_item == nullptr) return;
    if (!m_item->title().empty()) out += " title=\"" + m_item->title() + "\"";
    for (const auto& b : m_item->leftBarButtonItems())
        if (b) out += " left=" + b->describe();
    for (const auto& b : m_item->rightBarButtonItems())
        if (b) out += " right=" + b->describe();
    if (m_hasBack && !m_item->hidesBackButton() && m_item->leftBarButtonItems().empty()) out += " back";
    if (auto image = drawnBackgroundImage()) out += " image=" + image->describe();
}

namespace {
// Built on first use, so it does not depend on the order in which other statics are initialised.
std::shared_ptr<Image>& defaultBackground() {
    static std::shared_ptr<Image> image;
    return image;
}
}  // namespace

std::shared_ptr<Image> NavigationBar::defaultBackgroundImage() { return defaultBackground(); }

void NavigationBar::setDefaultBackgroundImage(std::shared_ptr<Image> image) { defaultBackground() = std::move(image); }

std::shared_ptr<Image> NavigationBar::drawnBackgroundImage() const {
    // Looked up at each call, so a new default also reaches bars that already exist.
    return m_background ? m_background : defaultBackground();
}

}  // namespace platform::ui
