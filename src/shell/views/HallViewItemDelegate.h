#pragma once
// Who hears a tap on a room tile (HallViewItem). Does nothing unless overridden.

#include <memory>

class Room;

class HallViewItemDelegate {
public:
    virtual ~HallViewItemDelegate() = default;
    // The tile's button was tapped; `room` is the tile's room.
    virtual void pushToRoom(const std::shared_ptr<Room>& /*room*/) {}
};
