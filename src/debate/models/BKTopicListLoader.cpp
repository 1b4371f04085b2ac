/*
 * Sends the topic loaders' requests, reads the rooms out of a reply and hands out copies of them
 * grouped by state.
 */
#include "debate/models/BKTopicListLoader.h"

#include "core/models/Room.h"
#include "debate/models/Brisko.h"

using platform::Value;

void BKTopicListLoader::send(std::string_view path, Value query, platform::TextEncoding encoding) {
    WebListLoader::send(path, "GET", std::move(query), encoding);
}

void BKTopicListLoader::readTotalAndRooms(const Value& data) {
    m_totalNumber = data.get("totalNumber").intValue();
    // Without "results" the rooms read earlier stay, while the total has already been taken from
    // this reply.
    if (!data.contains("results")) return;
    std::vector<std::shared_ptr<Room>> rooms;
    for (const Value& item : data.get("results").arrayValue()) rooms.push_back(Room::initBKRoomWithJsonData(item));
    m_rooms = std::move(rooms);
}

namespace {

// copyOfListing() supplies the listing part and the setters add the topic fields one by one; a new
// topic field reaches the copies only if it is added here.
std::shared_ptr<Room> copyOfTopic(const Room& room) {
    auto copy = room.copyOfListing();
    copy->setBkTitle(room.bkTitle());
    copy->setIsHistory(room.isHistory());
    copy->setBkIconUrl(room.bkIconUrl());
    copy->setBkTopicId(room.bkTopicId());
    copy->setBkMainUserId(room.bkMainUserId());
    copy->setBkMasterId(room.bkMasterId());
    copy->setBkStatus(room.bkStatus());
    copy->setPlayNum(room.playNum());
    copy->setVideoUrl(room.videoUrl());
    copy->setAudioUrl(room.audioUrl());
    copy->setCoverState(room.coverState());
    return copy;
}

}  // namespace

void BKTopicListLoader::appendCopiesByState(std::vector<std::shared_ptr<Room>>& out) const {
    // One pass per state gives the grouping: states 5, 2, -1, 2 come out as 2, 2, 5, -1. Null
    // rooms are skipped.
    for (const int32_t state : {Brisko::kStateLive, Brisko::kStateNotBegun, Brisko::kStateOver})
        for (const auto& room : m_rooms)
            if (room && room->bkStatus() == state) out.push_back(copyOfTopic(*room));
}
