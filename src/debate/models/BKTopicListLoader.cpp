#include "debate/models/BKTopicListLoader.h"

#include "core/models/Room.h"

using platform::Value;

void BKTopicListLoader::send(std::string_view path, Value query, platform::TextEncoding encoding) {
    WebListLoader::send(path, "GET", std::move(query), encoding);
}

void BKTopicListLoader::readTotalAndRooms(const Value& data) {
    m_totalNumber = data.get("totalNumber").intValue();
    if (!data.contains("results")) return;
    std::vector<std::shared_ptr<Room>> rooms;
    for (const Value& item : data.get("results").arrayValue()) rooms.push_back(Room::initBKRoomWithJsonData(item));
    m_rooms = std::move(rooms);
}
