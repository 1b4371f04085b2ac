/*
 * Lays out a room tile at fixed positions, fills it from a room and reports taps. A transparent
 * button above the other subviews takes the touches: touch down tints it, and touch up inside
 * clears the tint and hands the stored room to the delegate. The room is kept by setHallItem, so
 * that call has to come before a tap can deliver one.
 */
#include "shell/views/HallViewItem.h"

#include "core/models/Room.h"
#include "platform/foundation/Log.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

#include <fmt/format.h>

using namespace platform::ui;

HallViewItem::HallViewItem(const Rect& frame) : View(frame) {}

// Built outside the constructor because the button's actions need a weak reference to a tile
// already owned by a shared_ptr. The order of addSubview calls is the stacking order: picture,
// dark strip, then the texts over it.
std::shared_ptr<HallViewItem> HallViewItem::initWithFrame(const Rect& frame) {
    auto item = std::make_shared<HallViewItem>(frame);

    item->m_iConImage = WebImageView::make({0, 5, 90, 75});
    item->m_iConImage->setImage(Image::imageNamed(kPlaceholder));
    item->addSubview(item->m_iConImage);

    // The picture spans 5 to 80 vertically, so a strip at 66 that is 14 high ends on its lower
    // edge, where the title begins. The number and the member count share this rectangle, aligned
    // left and right.
    const Rect strip{0, 66, 90, 14};
    item->m_blackImage = ImageView::make(strip);
    item->m_blackImage->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.5));
    item->addSubview(item->m_blackImage);

    item->m_roomIdLabel = Label::make(strip);
    item->m_roomIdLabel->setFont(Font::systemFontOfSize(10));
    item->m_roomIdLabel->setTextColor(Color::whiteColor());
    item->m_roomIdLabel->setTextAlignment(TextAlignment::Left);
    item->m_roomIdLabel->setBackgroundColor(Color::clearColor());
    item->addSubview(item->m_roomIdLabel);

    item->m_roomTitleLabel = Label::make({0, 80, 90, 20});
    item->m_roomTitleLabel->setFont(Font::systemFontOfSize(11));
    item->m_roomTitleLabel->setTextAlignment(TextAlignment::Center);
    item->m_roomTitleLabel->setLineBreakMode(LineBreakMode::CharWrapping);
    item->m_roomTitleLabel->setBackgroundColor(Color::clearColor());
    item->addSubview(item->m_roomTitleLabel);

    item->m_peopleNumberLabel = Label::make(strip);
    item->m_peopleNumberLabel->setFont(Font::systemFontOfSize(10));
    item->m_peopleNumberLabel->setTextColor(Color::whiteColor());
    item->m_peopleNumberLabel->setTextAlignment(TextAlignment::Right);
    item->m_peopleNumberLabel->setBackgroundColor(Color::clearColor());
    item->addSubview(item->m_peopleNumberLabel);

    // Covers the whole frame, not just the 90 points of content, so a wider tile reacts to taps in
    // its margin too.
    item->m_button = Button::make({0, 0, frame.size.width, frame.size.height});
    std::weak_ptr<HallViewItem> weak = item;
    item->m_button->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->showBackground();
        },
        ControlEvent::TouchDown);
    item->m_button->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->goToRoom(std::static_pointer_cast<Button>(sender));
        },
        ControlEvent::TouchUpInside);
    item->addSubview(item->m_button);
    item->bringSubviewToFront(item->m_button);
    return item;
}

// A null room is ignored and the tile keeps what it showed before. Calling it again replaces the
// texts, the picture and the held room together.
void HallViewItem::setHallItem(const std::shared_ptr<Room>& room) {
    if (!room) return;
    m_roomIdLabel->setText(fmt::format("{}", room->roomId()));
    m_iConImage->setImageWithURLPlaceholderImage(room->iconUrl(), Image::imageNamed(kPlaceholder));
    m_roomTitleLabel->setText(room->title());
    m_peopleNumberLabel->setText(fmt::format("{}", room->memberCount()));
    m_pRoom = room;
    m_button->setTag(static_cast<int>(room->roomId()));
}

void HallViewItem::showBackground() { m_button->setBackgroundColor(Color::colorWithWhiteAlpha(1, 0.2)); }

// The room comes from m_pRoom, not from the button's tag. Before any setHallItem it is null: the
// log shows 0 and the delegate receives the null pointer.
void HallViewItem::goToRoom(const std::shared_ptr<Button>& button) {
    platform::logf("goToRoom: {}", m_pRoom ? m_pRoom->roomId() : 0);
    if (button) button->setBackgroundColor(Color::clearColor());
    if (auto delegate = m_delegate.lock()) delegate->pushToRoom(m_pRoom);
}
