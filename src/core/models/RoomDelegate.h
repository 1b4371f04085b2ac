#pragma once
// The receiver of a Room's favourite request. Each operation does nothing unless overridden.

#include <optional>
#include <string>

class Room;

class RoomDelegate {
public:
    virtual ~RoomDelegate() = default;
    // The exchange failed (with the request's error) or the reply was not JSON (none).
    virtual void createFavoriteRoomDidFailWithError(Room& /*room*/, const std::optional<std::string>& /*error*/) {}
    // The reply text, before it is read.
    virtual void createFavoriteRoomDidReceiveJsonData(Room& /*room*/, const std::string& /*json*/) {}
    // The reply was read: none on success, else the text to show.
    virtual void createFavoriteRoomDidFinishLoadingWithResult(Room& /*room*/,
                                                              const std::optional<std::string>& /*errorMsg*/) {}
};
