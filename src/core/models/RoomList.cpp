/*
 * Loads rooms from the service. The public loads build their parameters and go through load(),
 * which adds the type they share and passes them to send(). Whatever the query was, the reply
 * comes back through initWithJsonData(), so rooms() is replaced by it and not merged with it.
 */
#include "core/models/RoomList.h"

#include "core/models/Room.h"
#include "platform/foundation/Log.h"

#include <exception>

using platform::log;
using platform::Value;

void RoomList::initWithJsonData(const Value& data) {
    try {
        m_totalNumber = data.get("totalNumber").intValue();
        if (data.contains("results")) {
            const Value& results = data.get("results");
            // Filled aside so that an exception midway leaves m_rooms as it was. Without "results"
            // the old rooms stay too, while m_totalNumber is already the new one.
            std::vector<std::shared_ptr<Room>> rooms;
            rooms.reserve(results.size());
            for (const Value& item : results.arrayValue()) rooms.push_back(Room::initWithJsonData(item));
            m_rooms = std::move(rooms);
        }
    } catch (const std::exception&) {
        log("create RoomList by json data failed...please check!");
    }
}

void RoomList::load(std::string_view path, std::string_view method, Value params, platform::TextEncoding encoding) {
    params.set("type", "2");
    send(path, method, std::move(params), encoding);
}

void RoomList::loadDataFromNetSetRoomClassId(int64_t uid, int64_t roomClassId) {
    log("RoomList loadDataFromNet by uid and cid...");
    // Set before the request goes out, so roomClassId() names the new category while rooms() may
    // still hold the old one's rooms.
    m_roomClassId = roomClassId;
    load("RoomList/getRoomList.aspx", "GET",
         Value::dictionary({{"uid", std::to_string(uid)}, {"cid", std::to_string(roomClassId)}}));
}

void RoomList::loadDataFromNetSetRoomClassIdSetPageSetCount(int64_t uid, int64_t roomClassId, int32_t page,
                                                            int32_t count) {
    log("RoomList loadDataFromNet by uid, cid, page and count...");
    // After page 2 with a count of 20 is read, rooms() has that page alone, so a caller that wants
    // both pages must keep page 1 itself.
    load("RoomList/getRoomList.aspx", "GET",
         Value::dictionary({{"uid", std::to_string(uid)},
                            {"cid", std::to_string(roomClassId)},
                            {"page", std::to_string(page)},
                            {"count", std::to_string(count)}}));
}

void RoomList::loadDataFromNetBySearch(std::string_view key) {
    log("loadDataFromNetBySearch by id or name...");
    // The encoding decides the bytes escaped into the key: 中 is D6 D0 in GB 18030 but E4 B8 AD in
    // UTF-8, which the other loads use.
    load("RoomList/searchRooms.aspx", "GET", Value::dictionary({{"key", Value(key)}}), platform::TextEncoding::Gb18030);
}

void RoomList::loadFavoriteRooms(int64_t uid) {
    log("loadFavoriteRooms by uid...");
    load("RoomList/getFavoriteRoomList.aspx", "GET", Value::dictionary({{"uid", std::to_string(uid)}}));
}

void RoomList::loadFavoriteRoomsSetPageSetCount(int64_t uid, int32_t page, int32_t count) {
    log("loadFavoriteRooms by uid, page, and count...");
    load("RoomList/getFavoriteRoomList.aspx", "GET",
         Value::dictionary(
             {{"uid", std::to_string(uid)}, {"page", std::to_string(page)}, {"count", std::to_string(count)}}));
}

void RoomList::loadRecentVisitRoomsSetIDS(int64_t uid, std::string_view ids) {
    log("loadRecentVisitRooms by uid and ids...");
    // The ids go out as the caller joined them; nothing here splits or checks them.
    load("RoomList/getRecentVisitRoomList.aspx", "POST",
         Value::dictionary({{"uid", std::to_string(uid)}, {"ids", Value(ids)}}));
}
