#pragma once
// The room tile of the room lists (90 × 105 points): the room's picture with a dark strip
// carrying its number and member count, its title below, and a button over the whole tile
// that hands the room to the delegate. Main thread.
//
//   auto item = HallViewItem::initWithFrame({12.5, 0, 90, 105});
//   item->setDelegate(screen);
//   item->setHallItem(room);

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "shell/views/HallViewItemDelegate.h"

#include <memory>
#include <string>

class Room;

class HallViewItem : public platform::ui::View {
public:
    static constexpr const char* kPlaceholder = "ic_room_default.png";
    // The width its picture, strip and title take from its left edge.
    static constexpr double kWidth = 90;

    static std::shared_ptr<HallViewItem> initWithFrame(const platform::ui::Rect& frame);
    explicit HallViewItem(const platform::ui::Rect& frame);

    // Shows the room and holds it.
    void setHallItem(const std::shared_ptr<Room>& room);
    // Touch down: the button lightens.
    void showBackground();
    // Touch up inside: the delegate's pushToRoom with the room shown.
    void goToRoom(const std::shared_ptr<platform::ui::Button>& button);

    const std::shared_ptr<platform::ui::WebImageView>& iConImage() const { return m_iConImage; }
    void setIConImage(std::shared_ptr<platform::ui::WebImageView> v) { m_iConImage = std::move(v); }
    const std::shared_ptr<platform::ui::ImageView>& blackImage() const { return m_blackImage; }
    void setBlackImage(std::shared_ptr<platform::ui::ImageView> v) { m_blackImage = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& roomIdLabel() const { return m_roomIdLabel; }
    void setRoomIdLabel(std::shared_ptr<platform::ui::Label> v) { m_roomIdLabel = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& peopleNumberLabel() const { return m_peopleNumberLabel; }
    void setPeopleNumberLabel(std::shared_ptr<platform::ui::Label> v) { m_peopleNumberLabel = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& roomTitleLabel() const { return m_roomTitleLabel; }
    void setRoomTitleLabel(std::shared_ptr<platform::ui::Label> v) { m_roomTitleLabel = std::move(v); }
    const std::shared_ptr<platform::ui::Button>& button() const { return m_button; }
    void setButton(std::shared_ptr<platform::ui::Button> v) { m_button = std::move(v); }
    // Not held.
    std::shared_ptr<HallViewItemDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<HallViewItemDelegate>& d) { m_delegate = d; }
    const std::shared_ptr<Room>& pRoom() const { return m_pRoom; }

    std::string className() const override { return "HallViewItem"; }

private:
    std::shared_ptr<platform::ui::WebImageView> m_iConImage;
    std::shared_ptr<platform::ui::ImageView> m_blackImage;
    std::shared_ptr<platform::ui::Label> m_roomIdLabel;
    std::shared_ptr<platform::ui::Label> m_peopleNumberLabel;
    std::shared_ptr<platform::ui::Label> m_roomTitleLabel;
    std::shared_ptr<platform::ui::Button> m_button;
    std::weak_ptr<HallViewItemDelegate> m_delegate;
    std::shared_ptr<Room> m_pRoom;
};
