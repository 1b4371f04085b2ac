#pragma once
// The receiver of the room an invitation row of the community news asks to enter.

#include <memory>

class Room;

class DetailedCommunityViewDelegate {
public:
    virtual ~DetailedCommunityViewDelegate() = default;
    virtual void pushAnchorFromDetailedCommunityView(const std::shared_ptr<Room>& /*room*/) {}
};
