/*
 * Assembles one gift cell and turns a tap on it into a selectedGift call carrying the position the
 * caller gave. The cell keeps no gift data beyond what its subviews show, so the delegate must
 * look the gift up by that position.
 */
#include "room/gifts/GiftItem.h"

#include "core/session/FileHelperAPI.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"

namespace ui = platform::ui;

std::shared_ptr<GiftItem> GiftItem::make(const ui::Rect& frame, int position, const std::string& pictureUrl,
                                         const std::string& name, const std::string& price) {
    auto item = std::make_shared<GiftItem>(frame);
    item->setBackgroundColor(ui::Color::clearColor());
    item->m_imageView = ui::WebImageView::make(ui::Rect{7, 0, 50, 50});
    item->m_imageView->setImageWithURLPlaceholderImage(pictureUrl, ui::Image::imageNamed("ic_gift_default.png"));
    item->addSubview(item->m_imageView);
    item->m_maskImageView = ui::ImageView::initWithImage(ui::Image::imageNamed("giftViewMask"));
    item->m_maskImageView->setFrame(ui::Rect{7, 0, 50, 50});
    item->addSubview(item->m_maskImageView);

    // Both text lines span the cell's width and differ in height, colour and size; the helper also
    // adds each one to the cell.
    const auto label = [&](double y, const char* colour, double size, const std::string& text) {
        auto l = ui::Label::make(ui::Rect{0, y, kWidth, 15});
        l->setBackgroundColor(ui::Color::clearColor());
        l->setTextColor(FileHelperAPI::colorWithHexString1(colour));
        l->setFont(ui::Font::systemFontOfSize(size));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setText(text);
        item->addSubview(l);
        return l;
    };
    // The lines stack under the 50-point picture: name from 50 to 65, price from 65 to 80, inside
    // the cell's 85.
    item->m_nameLable = label(50, "#838486", 10, name);
    item->m_valueLabel = label(65, "#e3e7eb", 12, price);

    item->m_btnSelected = ui::Button::buttonWithType(ui::Button::Type::Custom);
    // Added last so that it lies over the picture and mask; at 60 points high it also covers the
    // top 10 points of the name, but not the price.
    item->m_btnSelected->setFrame(ui::Rect{0, 0, kWidth, 60});
    item->m_btnSelected->setTag(position);
    // The cell owns the button, so its handler holds the cell weakly to avoid a cycle.
    std::weak_ptr<GiftItem> weak = item;
    item->m_btnSelected->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>& sender) {
            auto s = weak.lock();
            if (!s) return;
            if (auto delegate = s->m_delegate.lock()) delegate->selectedGift(sender->tag());
        },
        ui::ControlEvent::TouchUpInside);
    item->addSubview(item->m_btnSelected);
    return item;
}
