/*
 * Swaps one side's button list for a single button, or empties it on null, then refreshes the bar
 * that shows the item.
 */
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationBar.h"

namespace platform::ui {

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_left.clear();
    if (item) m_left.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_right.clear();
    if (item) m_right.push_back(std::move(item));
    changed();
}

void NavigationItem::changed() {
    auto bar = m_shownBy.lock();
    // A bar that has gone on to another item is left alone.
    if (bar && bar->topItem() == this) bar->showItem(this, bar->hasBack());
}

}  // namespace platform::ui
