/*
 * Copies a room's topic fields into a list item. The full form starts from the short one, so a
 * field added to the short form reaches both.
 */
#include "debate/models/Brisko.h"

#include "core/models/Room.h"

std::shared_ptr<Brisko> Brisko::shortItemWithRoom(const std::shared_ptr<Room>& room) {
    auto item = std::make_shared<Brisko>();
    item->room = room;
    // A null room still gives an item, with its fields at their defaults, so the result is never
    // null.
    if (!room) return item;
    item->isLive = !room->isHistory();
    item->title = room->bkTitle();
    item->topicId = room->bkTopicId();
    item->roomId = std::to_string(room->roomId());
    item->mainUserId = std::to_string(room->bkMainUserId());
    item->masterId = std::to_string(room->bkMasterId());
    item->status = room->bkStatus();
    return item;
}

std::shared_ptr<Brisko> Brisko::itemWithRoom(const std::shared_ptr<Room>& room) {
    auto item = shortItemWithRoom(room);
    if (!room) return item;
    item->playNum = room->playNum();
    item->videoUrl = room->videoUrl();
    item->audioUrl = room->audioUrl();
    item->coverState = room->coverState();
    return item;
}
