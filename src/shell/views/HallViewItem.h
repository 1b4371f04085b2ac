#pragma once
// The room tile of the room lists (the hall and the personal centre's lists): the room's
// picture, its name and its member count, under a button across the whole tile that tells
// the delegate which room was tapped. Main thread.

#include "platform/ui/views/View.h"
#include "shell/views/HallViewItemDelegate.h"

#include <memory>

namespace platform::ui {
class Button;
class Label;
class WebImageView;
}  // namespace platform::ui

class Room;

class HallViewItem : public platform::ui::View {
public:
    static constexpr const char* kPlaceholderImage = "room_default.png";

    static std::shared_ptr<HallViewItem> initWithFrame(const platform::ui::Rect& frame);
    explicit HallViewItem(const platform::ui::Rect& frame);

    // Not owned.
    void setDelegate(const std::shared_ptr<HallViewItemDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<HallViewItemDelegate> delegate() const { return m_delegate.lock(); }
    // Fills the tile from the room (none empties it).
    void setHallItem(const std::shared_ptr<Room>& room);
    const std::shared_ptr<Room>& hallItem() const { return m_room; }

    // The button's action.
    void buttonAction();

    const std::shared_ptr<platform::ui::Button>& button() const { return m_button; }
    const std::shared_ptr<platform::ui::WebImageView>& iconView() const { return m_icon; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return m_title; }
    const std::shared_ptr<platform::ui::Label>& numberLabel() const { return m_number; }

    std::string className() const override { return "HallViewItem"; }

private:
    void build();

    std::weak_ptr<HallViewItemDelegate> m_delegate;
    std::shared_ptr<Room> m_room;
    std::shared_ptr<platform::ui::WebImageView> m_icon;
    std::shared_ptr<platform::ui::Label> m_title;
    std::shared_ptr<platform::ui::Label> m_number;
    std::shared_ptr<platform::ui::Button> m_button;
};
