/*
 * Builds the list of items for one side of a navigation bar and hands it over in one call. Both
 * setters use the same helper, so left and right follow the same rules.
 */
#include "shell/common/NavigationItemMargin.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"

#include <vector>

namespace margin {

namespace {

std::vector<std::shared_ptr<platform::ui::BarButtonItem>> itemsFor(
    const std::shared_ptr<platform::ui::BarButtonItem>& button) {
    using platform::ui::BarButtonItem;
    auto space =
        BarButtonItem::initWithBarButtonSystemItemTargetAction(BarButtonItem::SystemItem::FixedSpace, nullptr, nullptr);
    space->setWidth(kMarginSpace);
    // The null test comes before the version test, so a null button cannot end up in the list on
    // older systems.
    if (!button) return {space};
    if (platform::ui::Device::currentDevice().systemVersionNumber() < 7.0) return {button};
    return {space, button};
}

}  // namespace

void setLeftBarButtonItem(platform::ui::NavigationItem& item,
                          const std::shared_ptr<platform::ui::BarButtonItem>& button) {
    item.setLeftBarButtonItems(itemsFor(button));
}

void setRightBarButtonItem(platform::ui::NavigationItem& item,
                           const std::shared_ptr<platform::ui::BarButtonItem>& button) {
    item.setRightBarButtonItems(itemsFor(button));
}

}  // namespace margin
