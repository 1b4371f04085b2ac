/*
 * Builds items from a title, an image, a custom view or a system kind, and runs their action on
 * demand. The factories fill a default item and pass the target and action through
 * setTargetAction, which performAction later reads.
 */
#include "platform/ui/controls/BarButtonItem.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

#include <fmt/format.h>

namespace platform::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::initWithTitleStyleTargetAction(std::string title, Style style,
                                                                             const std::shared_ptr<void>& target,
                                                                             Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_title = std::move(title);
    item->m_style = style;
    item->setTargetAction(target, std::move(action));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithImageStyleTargetAction(std::shared_ptr<Image> image, Style style,
                                                                             const std::shared_ptr<void>& target,
                                                                             Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_image = std::move(image);
    item->m_style = style;
    item->setTargetAction(target, std::move(action));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithBarButtonSystemItemTargetAction(
    SystemItem systemItem, const std::shared_ptr<void>& target, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_systemItem = systemItem;
    item->setTargetAction(target, std::move(action));
    return item;
}

void BarButtonItem::setTargetAction(const std::shared_ptr<void>& target, Action action) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_target = target;
    // Remembered apart because an empty weak pointer also counts as expired. An item without a
    // target can thus still act, while one whose target has died stays silent.
    m_hasTarget = target != nullptr;
    m_action = std::move(action);
}

void BarButtonItem::performAction() {
    if (!m_enabled || !m_action) return;
    if (m_hasTarget && m_target.expired()) return;
    // A copy, so the action may call setTargetAction on this item without destroying the function
    // being run.
    auto action = m_action;
    // Needs the item to be owned by a shared_ptr, as the factories ensure.
    action(shared_from_this());
}

// Earlier tests win: an item with both image and title is described by its image. An Add item
// gives system(4).
std::string BarButtonItem::describe() const {
    if (m_customView) return "custom(" + m_customView->className() + ")";
    // Tested before the general system case to show the width; a width of -10 gives space(-10).
    if (m_systemItem == SystemItem::FixedSpace) return fmt::format("space({:g})", m_width);
    if (m_image) return "image(" + m_image->name() + ")";
    if (m_systemItem != SystemItem::None) return fmt::format("system({})", static_cast<int>(m_systemItem));
    return "\"" + m_title + "\"";
}

}  // namespace platform::ui
