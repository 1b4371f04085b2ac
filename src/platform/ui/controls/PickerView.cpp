/*
 * Keeps a row count and a selected row for each component, filled from the data source on reload,
 * and turns touches into picks. m_rows and m_selected run in parallel and must keep the same
 * length; the counts are copies, so a change in the data source shows only after a reload. rowRect
 * lays the rows out around the selection, and touchesEnded reads that layout backwards to find the
 * row under a finger.
 */
#include "platform/ui/controls/PickerView.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Touch.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

std::shared_ptr<PickerView> PickerView::make(const Rect& frame) { return std::make_shared<PickerView>(frame); }

int PickerView::numberOfRowsInComponent(int c) const {
    return c >= 0 && c < numberOfComponents() ? m_rows[static_cast<size_t>(c)] : 0;
}

int PickerView::selectedRowInComponent(int c) const {
    // An empty component still stores a selection of 0, so its row count has to be checked to
    // report -1.
    if (c < 0 || c >= numberOfComponents() || m_rows[static_cast<size_t>(c)] == 0) return -1;
    return m_selected[static_cast<size_t>(c)];
}

void PickerView::selectRowInComponentAnimated(int row, int c, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (c < 0 || c >= numberOfComponents()) return;
    const int rows = m_rows[static_cast<size_t>(c)];
    if (rows == 0) return;
    m_selected[static_cast<size_t>(c)] = std::clamp(row, 0, rows - 1);
}

// A row out of range is refused here, not clamped as in selectRowInComponentAnimated. Picking the
// row already selected still tells the delegate.
bool PickerView::pickRow(int row, int c) {
    if (c < 0 || c >= numberOfComponents() || row < 0 || row >= m_rows[static_cast<size_t>(c)]) return false;
    m_selected[static_cast<size_t>(c)] = row;
    // Keeps the picker alive through the delegate call, which may drop the last other reference to
    // it.
    auto keep = shared_from_this();
    if (auto d = m_delegate.lock()) d->pickerViewDidSelectRowInComponent(*this, row, c);
    return true;
}

void PickerView::reloadAllComponents() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto ds = m_dataSource.lock();
    const int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
    // Both vectors get their new size first, because reloadComponent rejects a component beyond
    // them. Components that remain keep their selection.
    m_rows.assign(static_cast<size_t>(n), 0);
    m_selected.resize(static_cast<size_t>(n), 0);
    for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int c) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto ds = m_dataSource.lock();
    if (!ds || c < 0 || c >= numberOfComponents()) return;
    const int rows = std::max(0, ds->pickerViewNumberOfRowsInComponent(*this, c));
    m_rows[static_cast<size_t>(c)] = rows;
    int& sel = m_selected[static_cast<size_t>(c)];
    // Row 7 stays selected among 10 rows and becomes row 4 among 5.
    sel = rows == 0 ? 0 : std::clamp(sel, 0, rows - 1);
}

std::string PickerView::titleForRow(int row, int c) {
    if (auto d = m_delegate.lock()) return d->pickerViewTitleForRowForComponent(*this, row, c);
    return {};
}

double PickerView::rowHeight(int c) {
    const double h = m_delegate.lock() ? m_delegate.lock()->pickerViewRowHeightForComponent(*this, c) : 44;
    // A height that is not positive falls back to 44, so touchesEnded can divide by it.
    return h > 0 ? h : 44;
}

Rect PickerView::rowRect(int row, int c) {
    const int n = std::max(1, numberOfComponents());
    const double width = bounds().width() / n;
    const double height = rowHeight(c);
    const int selected = c >= 0 && c < numberOfComponents() ? m_selected[static_cast<size_t>(c)] : 0;
    // In a picker 200 high with rows of 44, the selected row starts at 100 - 22 = 78 and the next
    // at 122.
    return {width * c, bounds().height() / 2 + (row - selected - 0.5) * height, width, height};
}

std::vector<std::pair<int, int>> PickerView::shownRows() {
    std::vector<std::pair<int, int>> shown;
    for (int c = 0; c < numberOfComponents(); ++c)
        for (int row = 0; row < m_rows[static_cast<size_t>(c)]; ++row) {
            const Rect r = rowRect(row, c);
            if (r.maxY() > 0 && r.minY() < bounds().height()) shown.emplace_back(c, row);
        }
    return shown;
}

std::vector<std::string> PickerView::texts() const {
    std::vector<std::string> out;
    auto d = m_delegate.lock();
    if (!d) return out;
    auto& self = const_cast<PickerView&>(*this);
    for (int c = 0; c < numberOfComponents(); ++c)
        if (const int row = selectedRowInComponent(c); row >= 0)
            out.push_back(d->pickerViewTitleForRowForComponent(self, row, c));
    return out;
}

void PickerView::touchesBegan(const Touches& touches) {
    const double width = bounds().width();
    // One touch turns a wheel at a time; while it is tracked, new ones go to the base class.
    if (m_touchID >= 0 || touches.empty() || numberOfComponents() == 0 || width <= 0)
        return View::touchesBegan(touches);
    const Point at = touches.front()->locationInView(this);
    // With 3 components across 300 points, x = 250 gives 250 * 3 / 300 = 2. The clamp covers x on
    // or past an edge.
    const int c = std::clamp(static_cast<int>(at.x * numberOfComponents() / width), 0, numberOfComponents() - 1);
    if (m_rows[static_cast<size_t>(c)] == 0) return;
    m_touchID = touches.front()->identifier();
    m_touchComponent = c;
    m_touchStart = at;
}

void PickerView::touchesEnded(const Touches& touches) {
    for (const auto& touch : touches) {
        if (touch->identifier() != m_touchID) continue;
        const int c = m_touchComponent;
        // Tracking ends before pickRow calls the delegate, so the picker is ready for a new touch
        // by then.
        m_touchID = -1;
        m_touchComponent = -1;
        // A reload during the touch may have removed the component or its rows.
        if (c < 0 || c >= numberOfComponents() || m_rows[static_cast<size_t>(c)] == 0) return;
        const Point at = touch->locationInView(this);
        const double height = rowHeight(c);
        const double moved = at.y - m_touchStart.y;
        constexpr double kTapSlop = 10;
        // A tap: the row drawn under the finger. A drag: the wheel follows the finger.
        const double rows = std::abs(moved) < kTapSlop ? (at.y - bounds().height() / 2) / height : -moved / height;
        // With rows of 44, a drag 90 down gives -2.05, so two rows earlier; a tap 50 below the
        // middle gives 1.14, so the next row.
        const int row = std::clamp(m_selected[static_cast<size_t>(c)] + static_cast<int>(std::lround(rows)), 0,
                                   m_rows[static_cast<size_t>(c)] - 1);
        pickRow(row, c);
        return;
    }
    View::touchesEnded(touches);
}

void PickerView::touchesCancelled(const Touches& touches) {
    // Gives the touch up without picking, so the selection stays as it was.
    for (const auto& touch : touches)
        if (touch->identifier() == m_touchID) m_touchID = -1;
    View::touchesCancelled(touches);
}

void PickerView::describeProperties(std::string& out) const {
    for (int c = 0; c < numberOfComponents(); ++c)
        out += fmt::format(" [{}/{}]", selectedRowInComponent(c), m_rows[static_cast<size_t>(c)]);
}

}  // namespace platform::ui
