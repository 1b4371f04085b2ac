#pragma once
// The receiver of a RoomClassList's load. Each operation does nothing unless overridden.

#include <optional>
#include <string>

class RoomClassList;

class RoomClassListDelegate {
public:
    virtual ~RoomClassListDelegate() = default;
    // The exchange failed (with the request's error) or the reply was not JSON (its reason or none).
    virtual void loadRoomClassListDidFailWithError(RoomClassList& /*list*/,
                                                   const std::optional<std::string>& /*error*/) {}
    // The reply text, before it is read.
    virtual void loadRoomClassListDidReceiveJsonData(RoomClassList& /*list*/, const std::string& /*json*/) {}
    // The reply was read: none on success, else the text to show.
    virtual void loadRoomClassListDidFinishLoadingWithResult(RoomClassList& /*list*/,
                                                             const std::optional<std::string>& /*errorMsg*/) {}
};
