/*
 * Keeps the current page within the page count and turns a touch lifted inside into a step of one
 * page.
 */
#include "platform/ui/controls/PageControl.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>
#include <algorithm>

namespace platform::ui {

std::shared_ptr<PageControl> PageControl::make(const Rect& frame) { return std::make_shared<PageControl>(frame); }

void PageControl::setNumberOfPages(int pages) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_pages = std::max(0, pages);
    // The count may have shrunk: with 3 pages left, page index 4 becomes 2.
    setCurrentPage(m_current);
}

void PageControl::setCurrentPage(int page) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
}

void PageControl::endTracking(Point p, bool inside) {
    if (!inside || m_pages < 2) return;
    const int before = m_current;
    // The bounds' middle decides the direction; at either end the clamp leaves the page unchanged,
    // so no event goes out.
    setCurrentPage(m_current + (p.x >= bounds().midX() ? 1 : -1));
    if (m_current != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void PageControl::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    out += fmt::format(" page={}/{}", m_current, m_pages);
}

}  // namespace platform::ui
