#include "platform/ui/controllers/NavigationBar.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationItem.h"

namespace platform::ui {

namespace {
constexpr double kMargin = 5;
}

void NavigationBar::setTranslucent(bool translucent) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_translucent == translucent) return;
    m_translucent = translucent;
    if (m_translucencyChanged) m_translucencyChanged();
}

void NavigationBar::showItem(NavigationItem* item, bool hasBack) {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto old = subviews();
    for (const auto& v : old) v->removeFromSuperview();
    m_item = item;
    m_hasBack = hasBack;
    if (item == nullptr) return;
    if (auto self = weak_from_this().lock()) item->setShownBy(std::static_pointer_cast<NavigationBar>(self));
    const double w = bounds().width();
    const double h = bounds().height();
    // The title view goes below the buttons: where a wide one overlaps them, the buttons
    // still take the touches.
    if (const auto& t = item->titleView()) {
        const Rect f = t->frame();
        t->setFrame({(w - f.width()) / 2, (h - f.height()) / 2, f.width(), f.height()});
        addSubview(t);
    }
    double x = kMargin;
    for (const auto& b : item->leftBarButtonItems()) {
        if (!b) continue;
        if (const auto& v = b->customView()) {
            const Rect f = v->frame();
            v->setFrame({x, (h - f.height()) / 2, f.width(), f.height()});
            addSubview(v);
            x += f.width();
        } else {
            x += b->width() > 0 || b->systemItem() == BarButtonItem::SystemItem::FixedSpace ? b->width() : 0;
        }
    }
    x = w - kMargin;
    for (const auto& b : item->rightBarButtonItems()) {
        if (!b) continue;
        if (const auto& v = b->customView()) {
            const Rect f = v->frame();
            x -= f.width();
            v->setFrame({x, (h - f.height()) / 2, f.width(), f.height()});
            addSubview(v);
        } else if (b->systemItem() == BarButtonItem::SystemItem::FixedSpace) {
            x -= b->width();
        }
    }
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
std::shared_ptr<Image>& defaultBackground() {
    static std::shared_ptr<Image> image;
    return image;
}
}  // namespace

std::shared_ptr<Image> NavigationBar::defaultBackgroundImage() { return defaultBackground(); }

void NavigationBar::setDefaultBackgroundImage(std::shared_ptr<Image> image) { defaultBackground() = std::move(image); }

std::shared_ptr<Image> NavigationBar::drawnBackgroundImage() const {
    return m_background ? m_background : defaultBackground();
}

}  // namespace platform::ui
