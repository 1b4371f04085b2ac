/*
 * Keeps the titles and the selected index in step while segments come and go, and turns the place
 * where a touch ends into a selection. Edits from code move or drop the selection without an
 * event; only endTracking() sends value-changed.
 */
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<SegmentedControl> SegmentedControl::initWithItems(std::vector<std::string> titles) {
    // The width is worked out before the titles are moved away: three titles give 180 by 29.
    auto c = std::make_shared<SegmentedControl>(Rect(0, 0, 60.0 * static_cast<double>(titles.size()), 29));
    c->m_titles = std::move(titles);
    return c;
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, size_t index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (index < m_titles.size()) m_titles[index] = std::move(title);
}

void SegmentedControl::insertSegmentWithTitleAtIndexAnimated(std::string title, size_t index, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    // An index past the end appends.
    index = std::min(index, m_titles.size());
    m_titles.insert(m_titles.begin() + static_cast<std::ptrdiff_t>(index), std::move(title));
    // The same segment stays selected: with 1 selected, inserting at 0 or 1 makes it 2, and
    // inserting at 2 leaves it 1. kNoSegment is below every index, so it stays.
    if (m_selected >= static_cast<int>(index)) ++m_selected;
}

void SegmentedControl::removeSegmentAtIndexAnimated(size_t index, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (index >= m_titles.size()) return;
    m_titles.erase(m_titles.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the selected segment clears the selection; with 2 selected, removing 0 makes it 1.
    if (m_selected == static_cast<int>(index))
        m_selected = kNoSegment;
    else if (m_selected > static_cast<int>(index))
        --m_selected;
}

void SegmentedControl::removeAllSegments() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_titles.clear();
    m_selected = kNoSegment;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_selected = index >= 0 && index < static_cast<int>(m_titles.size()) ? index : kNoSegment;
}

void SegmentedControl::endTracking(Point p, bool inside) {
    if (!inside || m_titles.empty() || !bounds().contains(p)) return;
    // A width of 180 with three titles gives 60 each, so x = 130 falls in segment 2.
    const int index = static_cast<int>(p.x / (bounds().width() / static_cast<double>(m_titles.size())));
    if (index < 0 || index >= static_cast<int>(m_titles.size())) return;
    const bool changed = index != m_selected;
    m_selected = m_momentary ? kNoSegment : index;
    if (changed || m_momentary) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void SegmentedControl::describeProperties(std::string& out) const {
    Control::describeProperties(out);
    for (size_t i = 0; i < m_titles.size(); ++i)
        out += fmt::format(" [{}\"{}\"]", static_cast<int>(i) == m_selected ? "*" : "", m_titles[i]);
}

}  // namespace platform::ui
