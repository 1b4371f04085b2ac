#include "platform/ui/controls/PickerView.h"
#include "platform/foundation/ThreadCheck.h"

#include <algorithm>
#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<PickerView> PickerView::make(const Rect& frame) { return std::make_shared<PickerView>(frame); }

int PickerView::numberOfRowsInComponent(int c) const {
    return c >= 0 && c < numberOfComponents() ? m_rows[static_cast<size_t>(c)] : 0;
}

int PickerView::selectedRowInComponent(int c) const {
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

bool PickerView::pickRow(int row, int c) {
    if (c < 0 || c >= numberOfComponents() || row < 0 || row >= m_rows[static_cast<size_t>(c)]) return false;
    m_selected[static_cast<size_t>(c)] = row;
    auto keep = shared_from_this();
    if (auto d = m_delegate.lock()) d->pickerViewDidSelectRowInComponent(*this, row, c);
    return true;
}

void PickerView::reloadAllComponents() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto ds = m_dataSource.lock();
    const int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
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
    sel = rows == 0 ? 0 : std::clamp(sel, 0, rows - 1);
}

std::string PickerView::titleForRow(int row, int c) {
    if (auto d = m_delegate.lock()) return d->pickerViewTitleForRowForComponent(*this, row, c);
    return {};
}

void PickerView::describeProperties(std::string& out) const {
    for (int c = 0; c < numberOfComponents(); ++c)
        out += fmt::format(" [{}/{}]", selectedRowInComponent(c), m_rows[static_cast<size_t>(c)]);
}

}  // namespace platform::ui
