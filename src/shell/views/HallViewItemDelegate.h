#pragma once
// The receiver of a room tile's tap (HallViewItem): the hall and the room search, which take
// the user into the room. Does nothing unless overridden.

#include <memory>

class Room;

class HallViewItemDelegate {
public:
    virtual ~HallViewItemDelegate() = default;
    virtual void pushToRoom(const std::shared_ptr<Room>& /*room*/) {}
};
