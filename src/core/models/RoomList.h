#pragma once
// A list of rooms loaded from the web service: the rooms of a category, a search by number or
// name, the favourites of a user, or the rooms of a user's recent visits. One request at a
// time: a new load stops the one before, so only the latest load reports. Main thread only.
//
//   auto rooms = std::make_shared<RoomList>();
//   rooms->setDelegate(hall);
//   rooms->loadDataFromNetSetRoomClassId(uid, cid);
//   ... hall->loadRoomListDidFinishLoadingWithResult(list, errorMsg): none = success,
//       list.rooms() in the reply's order.

#include "core/models/RoomListDelegate.h"
#include "core/models/WebListLoader.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Room;

class RoomList : public WebListLoaderOf<RoomList, RoomListDelegate, &RoomListDelegate::loadRoomListDidReceiveJsonData,
                                        &RoomListDelegate::loadRoomListDidFinishLoadingWithResult,
                                        &RoomListDelegate::loadRoomListDidFailWithError> {
public:
    RoomList() : WebListLoaderOf("RoomList") {}
    // From a list's "data" object.
    explicit RoomList(const platform::Value& data) : RoomList() { initWithJsonData(data); }

    // Fills from a list's "data": totalNumber, and the rooms when "results" is there.
    void initWithJsonData(const platform::Value& data) override;

    // GET RoomList/getRoomList.aspx: "type" 2, "uid", "cid"; remembers the category.
    void loadDataFromNetSetRoomClassId(int64_t uid, int64_t roomClassId);
    // The same with "page" and "count".
    void loadDataFromNetSetRoomClassIdSetPageSetCount(int64_t uid, int64_t roomClassId, int32_t page, int32_t count);
    // GET RoomList/searchRooms.aspx: "type" 2, "key" escaped in GB 18030.
    void loadDataFromNetBySearch(std::string_view key);
    // GET RoomList/getFavoriteRoomList.aspx: "type" 2, "uid" (and "page", "count").
    void loadFavoriteRooms(int64_t uid);
    void loadFavoriteRoomsSetPageSetCount(int64_t uid, int32_t page, int32_t count);
    // POST (form) RoomList/getRecentVisitRoomList.aspx: "type" 2, "uid", "ids".
    void loadRecentVisitRoomsSetIDS(int64_t uid, std::string_view ids);

    const std::vector<std::shared_ptr<Room>>& rooms() const { return m_rooms; }
    void setRooms(std::vector<std::shared_ptr<Room>> v) { m_rooms = std::move(v); }
    // The category of the last category load.
    int64_t roomClassId() const { return m_roomClassId; }
    void setRoomClassId(int64_t v) { m_roomClassId = v; }

private:
    // send() with "type" 2.
    void load(std::string_view path, std::string_view method, platform::Value params,
              platform::TextEncoding encoding = platform::TextEncoding::Utf8);

    std::vector<std::shared_ptr<Room>> m_rooms;
    int64_t m_roomClassId = 0;
};
