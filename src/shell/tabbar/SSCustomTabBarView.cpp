/*
 * Lays out the bottom bar and carries a press through to a changed selection. A press enters
 * selectedItem(), which turns the item's tag into an index and passes it to selectedAtIndex();
 * that asks the delegate, and only a yes reaches updateSelectedItem(), which moves the marker and
 * swaps the item looks. For the third item a stored row is read and announced before the delegate
 * is asked.
 */
#include "shell/tabbar/SSCustomTabBarView.h"

#include "core/CoreNotifications.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ImageCategory.h"

#include <algorithm>
#include <charconv>

using namespace platform::ui;

namespace {

// An index past the end of the names gives no image, so an icon list shorter than the titles still
// builds every item.
std::shared_ptr<Image> iconNamed(const std::vector<std::string>& names, size_t index) {
    if (index >= names.size()) return nullptr;
    return imagecat::imageWithNameType(imagecat::getImageName(names[index]), imagecat::getImageType(names[index]));
}

}  // namespace

SSCustomTabBarView::SSCustomTabBarView() : View({0, 0, kWidth, kHeight}) {}

SSCustomTabBarView::~SSCustomTabBarView() = default;

std::shared_ptr<SSCustomTabBarView> SSCustomTabBarView::initWithTitleListIconListSelectedIconList(
    const std::vector<std::string>& titles, const std::vector<std::string>& icons,
    const std::vector<std::string>& selectedIcons) {
    auto bar = std::make_shared<SSCustomTabBarView>();
    // Keeps the full number of titles, even when the limit below creates fewer items.
    bar->m_num = static_cast<int>(titles.size());
    bar->m_currentSelectedIndex = 0;

    auto background = ImageView::make(bar->bounds());
    background->setBackgroundColor(Color::clearColor());
    background->setImage(imagecat::imageWithNameTypeLiftCapWidthTopCapHeight("bg", "png", 22, 0));
    bar->addSubview(background);

    const int n = std::min(static_cast<int>(titles.size()), kMaxItems);
    // Item widths are whole points: five items get 64 each, three get 106 and leave 2 points free
    // at the right. With no titles the full width is used, which avoids dividing by zero.
    const double w = n > 0 ? static_cast<double>(static_cast<int>(kWidth / n)) : kWidth;

    bar->m_slideLabel = Label::make({0, kHeight - 46, w, 46});
    bar->m_slideLabel->setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed("slideBg.png")));
    if (UserStatus::getGlobalUserStatus()->isCheck() && Device::currentDevice().systemVersionNumber() < 7.0)
        bar->m_slideLabel->setHidden(true);
    bar->addSubview(bar->m_slideLabel);

    // The bar owns its items and they own their actions, so a strong pointer in the action would
    // keep the bar alive forever.
    std::weak_ptr<SSCustomTabBarView> weak = bar;
    for (int i = 0; i < n; ++i) {
        const auto index = static_cast<size_t>(i);
        auto item = SSCustomTabBarItemView::initWithFrameTitleImageHightImage(
            {i * w, 0, w, kHeight}, titles[index], iconNamed(icons, index), iconNamed(selectedIcons, index));
        item->selectState(i == 0);
        // The tag is the only link from a pressed item back to its index: 103 means index 3.
        item->setTag(kItemTagBase + i);
        item->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto self = weak.lock())
                    self->selectedItem(std::dynamic_pointer_cast<SSCustomTabBarItemView>(sender));
            },
            ControlEvent::TouchUpInside);
        bar->addSubview(item);
        bar->m_items.push_back(item);
    }
    return bar;
}

std::shared_ptr<SSCustomTabBarItemView> SSCustomTabBarView::itemAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

void SSCustomTabBarView::selectedItem(const std::shared_ptr<SSCustomTabBarItemView>& item) {
    if (!item) return;
    const int index = item->tag() - kItemTagBase;
    if (item->tag() == kItemTagBase + 2) {
        // A third item would show the hung-up room first.
        auto status = UserStatus::getGlobalUserStatus();
        // Stays 0 when there is no user id or when its text does not begin with a number.
        int64_t uid = 0;
        if (const auto id = status->userid()) std::from_chars(id->data(), id->data() + id->size(), uid);
        PDataBase store;
        store.open();
        const auto row = store.getHangeType(uid);
        // The row is held in a local, so the store is already closed when the announcement goes
        // out.
        store.close();
        platform::Value::Dictionary info;
        for (const auto& [key, value] : row) info.set(key, platform::Value(value));
        // Posted even for an empty row, and also when the delegate then refuses the tab.
        platform::NotificationCenter::defaultCenter().post(notification::kDisplayHangeRoomMessage, std::any(),
                                                           platform::Value(std::move(info)));
    }
    selectedAtIndex(index);
}

void SSCustomTabBarView::selectedAtIndex(int index) {
    auto d = delegate();
    // Without a delegate nothing can be selected this way.
    if (!d) return;
    if (d->selectedItemIndex(index)) updateSelectedItem(index);
}

void SSCustomTabBarView::updateSelectedItem(int index) {
    auto item = itemAtIndex(index);
    if (!item) return;
    auto marker = m_slideLabel;
    const double height = bounds().height();
    // The marker's step fits a bar of two items; behind more items it would leave the bar, so
    // there it stands behind the item itself, as wide as the item.
    Rect to{index * kMarkerStep + index * 50 + 3, 0, kMarkerStep, height};
    // With two items, index 1 puts the marker at about 159.7 and its right edge at about 266.3,
    // inside the 320 points; index 2 would start at about 316.3.
    if (m_items.size() > 2) to = item->frame();
    View::animateWithDurationAnimations(kMarkerAnimation, [marker, to] {
        if (marker) marker->setFrame(to);
    });
    // The old item is cleared before the new one is set. When both are the same item, the reverse
    // order would leave the chosen tab looking unselected.
    if (auto old = itemAtIndex(m_currentSelectedIndex)) old->selectState(false);
    item->selectState(true);
    // Opening the third tab takes away its new-message mark.
    if (index == 2) item->messageImageView()->setHidden(true);
    m_currentSelectedIndex = index;
}

void SSCustomTabBarView::setBadgeValueIndex(const std::string& value, int index) {
    if (auto item = itemAtIndex(index)) item->setBadgeValue(value);
}
