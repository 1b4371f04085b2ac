#include "shell/views/HallViewItem.h"

#include "core/models/Room.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/WebImageView.h"
#include "platform/ui/text/Font.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {
constexpr double kInset = 4;
constexpr double kTextHeight = 16;
}  // namespace

HallViewItem::HallViewItem(const Rect& frame) : View(frame) {}

std::shared_ptr<HallViewItem> HallViewItem::initWithFrame(const Rect& frame) {
    auto item = std::make_shared<HallViewItem>(frame);
    item->build();
    return item;
}

void HallViewItem::build() {
    const double w = frame().size.width, h = frame().size.height;
    const double iconHeight = std::max(0.0, h - 2 * kInset - 2 * kTextHeight);
    m_icon = WebImageView::make({kInset, kInset, std::max(0.0, w - 2 * kInset), iconHeight});
    m_icon->setImage(Image::imageNamed(kPlaceholderImage));
    addSubview(m_icon);

    m_title = Label::make({kInset, kInset + iconHeight, std::max(0.0, w - 2 * kInset), kTextHeight});
    m_title->setFont(Font::systemFontOfSize(12));
    m_title->setBackgroundColor(Color::clearColor());
    addSubview(m_title);

    m_number = Label::make({kInset, kInset + iconHeight + kTextHeight, std::max(0.0, w - 2 * kInset), kTextHeight});
    m_number->setFont(Font::systemFontOfSize(10));
    m_number->setTextColor(Color::grayColor());
    m_number->setBackgroundColor(Color::clearColor());
    addSubview(m_number);

    m_button = Button::make({0, 0, w, h});
    std::weak_ptr<HallViewItem> weak = std::static_pointer_cast<HallViewItem>(shared_from_this());
    m_button->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->buttonAction();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_button);
}

void HallViewItem::setHallItem(const std::shared_ptr<Room>& room) {
    m_room = room;
    if (!room) {
        m_icon->cancelCurrentImageLoad();
        m_icon->setImage(Image::imageNamed(kPlaceholderImage));
        m_title->setText("");
        m_number->setText("");
        return;
    }
    if (room->iconUrl().empty()) {
        m_icon->cancelCurrentImageLoad();
        m_icon->setImage(Image::imageNamed(kPlaceholderImage));
    } else {
        m_icon->setImageWithURLPlaceholderImage(room->iconUrl(), Image::imageNamed(kPlaceholderImage));
    }
    m_title->setText(room->title());
    m_number->setText(fmt::format("{}({}人)", room->roomId(), room->memberCount()));
}

void HallViewItem::buttonAction() {
    if (!m_room) return;
    if (auto delegate = m_delegate.lock()) delegate->pushToRoom(m_room);
}
