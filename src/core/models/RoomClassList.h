#pragma once
// The room categories of the hall, loaded from the web service. One request at a time: a new
// load stops the one before, so only the latest load reports to the delegate. Main thread only.
//
//   auto classes = std::make_shared<RoomClassList>();
//   classes->setDelegate(hall);
//   classes->loadDataFromNetKType(uid, 0);
//   ... hall->loadRoomClassListDidFinishLoadingWithResult(list, errorMsg): none = success,
//       list.roomClasses() in the reply's order.

#include "core/models/RoomClass.h"
#include "core/models/RoomClassListDelegate.h"
#include "core/models/WebListLoader.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RoomClassList : public WebListLoaderOf<RoomClassList, RoomClassListDelegate,
                                             &RoomClassListDelegate::loadRoomClassListDidReceiveJsonData,
                                             &RoomClassListDelegate::loadRoomClassListDidFinishLoadingWithResult,
                                             &RoomClassListDelegate::loadRoomClassListDidFailWithError> {
public:
    RoomClassList() : WebListLoaderOf("RoomClassList") {}
    // From a list's "data" object.
    explicit RoomClassList(const platform::Value& data) : RoomClassList() { initWithJsonData(data); }

    // Fills from a list's "data": totalNumber, and the categories when "results" is there.
    void initWithJsonData(const platform::Value& data) override;

    // GET RoomList/getRoomClasses.aspx with "uid" and, for a type of 1 or more, "type".
    void loadDataFromNetKType(int64_t uid, int32_t type);
    // The same with "uid", "page" and "count".
    void loadDataFromNetSetPageSetCount(int64_t uid, int32_t page, int32_t count);

    const std::vector<RoomClass>& roomClasses() const { return m_roomClasses; }
    void setRoomClasses(std::vector<RoomClass> v) { m_roomClasses = std::move(v); }

private:
    std::vector<RoomClass> m_roomClasses;
};
