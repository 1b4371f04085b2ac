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
#include "core/web/PRequestDeletegate.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PRequest;
class Room;

class RoomList : public PRequestDeletegate, public std::enable_shared_from_this<RoomList> {
public:
    RoomList() = default;
    // From a list's "data" object.
    explicit RoomList(const platform::Value& data) { initWithJsonData(data); }
    ~RoomList() override;
    RoomList(const RoomList&) = delete;
    RoomList& operator=(const RoomList&) = delete;

    // Fills from a list's "data": totalNumber, and the rooms when "results" is there.
    void initWithJsonData(const platform::Value& data);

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
    // `reply` is `data` read as JSON.
    void handleResponseData(const std::string& data, const ReplyEnvelope& reply);
    void parserJsonData(const ReplyEnvelope& reply);

    // Not owned.
    void setDelegate(const std::shared_ptr<RoomListDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<RoomListDelegate> delegate() const { return m_delegate.lock(); }
    const std::shared_ptr<PRequest>& request() const { return m_request; }

    int32_t totalNumber() const { return m_totalNumber; }
    void setTotalNumber(int32_t v) { m_totalNumber = v; }
    const std::vector<std::shared_ptr<Room>>& rooms() const { return m_rooms; }
    void setRooms(std::vector<std::shared_ptr<Room>> v) { m_rooms = std::move(v); }
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    void setErrorMsg(std::optional<std::string> v) { m_errorMsg = std::move(v); }
    // The category of the last category load.
    int64_t roomClassId() const { return m_roomClassId; }
    void setRoomClassId(int64_t v) { m_roomClassId = v; }

    // PRequestDeletegate
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    void load(std::string_view path, std::string_view method, platform::Value params,
              platform::TextEncoding encoding = platform::TextEncoding::Utf8);

    int32_t m_totalNumber = 0;
    std::vector<std::shared_ptr<Room>> m_rooms;
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    std::weak_ptr<RoomListDelegate> m_delegate;
    int64_t m_roomClassId = 0;
};
