#pragma once
// The receiver of a RoomList's loads. Each operation does nothing unless overridden.

#include <optional>
#include <string>

class RoomList;

class RoomListDelegate {
public:
    virtual ~RoomListDelegate() = default;
    // The exchange failed (with the request's error) or the reply was not JSON (its reason or none).
    virtual void loadRoomListDidFailWithError(RoomList& /*list*/, const std::optional<std::string>& /*error*/) {}
    // The reply text, before it is read.
    virtual void loadRoomListDidReceiveJsonData(RoomList& /*list*/, const std::string& /*json*/) {}
    // The reply was read: none on success, else the text to show.
    virtual void loadRoomListDidFinishLoadingWithResult(RoomList& /*list*/,
                                                        const std::optional<std::string>& /*errorMsg*/) {}
};
