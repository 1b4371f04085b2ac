/*
 * Turns the place where a touch ends into a slot index for the tap handler, and reports the items'
 * titles and badges as text.
 */
#include "platform/ui/controllers/TabBar.h"

#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {

void TabBar::touchesBegan(const Touches&) {}

void TabBar::touchesEnded(const Touches& touches) {
    if (touches.empty() || m_items.empty() || bounds().width() <= 0) return;
    const Point p = touches.front()->locationInView(this);
    if (!bounds().contains(p)) return;
    // Four items on a width of 320 give slots of 80, so x = 170 falls in slot 2.
    const auto index = static_cast<size_t>(p.x / (bounds().width() / static_cast<double>(m_items.size())));
    if (index < m_items.size() && m_onTap) m_onTap(index);
}

std::vector<std::string> TabBar::texts() const {
    std::vector<std::string> out;
    for (const TabBarItem* i : m_items) out.push_back(i->title());
    return out;
}

void TabBar::describeProperties(std::string& out) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        // The selected slot gets an asterisk, as in [*"Home" badge=3].
        out += i == m_selected ? " [*\"" : " [\"";
        out += m_items[i]->title() + "\"";
        if (!m_items[i]->badgeValue().empty()) out += " badge=" + m_items[i]->badgeValue();
        out += "]";
    }
}

}  // namespace platform::ui
