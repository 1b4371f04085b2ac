#pragma once
// Rooms for the hall's grid in benchmarks (header only): `count` rooms whose pictures are
// already in the image cache, so that drawing the grid fetches nothing.
#include "core/models/Room.h"
#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/views/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace hallbench {

inline std::vector<std::shared_ptr<Room>> makeRooms(int count) {
    using namespace platform::ui;
    auto picture = Image::imageWithColor(Color::redColor(), {90, 75});
    const std::string bytes = picture->pngData();
    std::vector<std::shared_ptr<Room>> rooms;
    for (int i = 0; i < count; ++i) {
        auto room = std::make_shared<Room>();
        room->setRoomId(10000 + i);
        room->setTitle("房间 " + std::to_string(i));
        room->setIconUrl("http://pictures.invalid/uploads/" + std::to_string(10000 + i) + ".png");
        room->setMemberCount(i);
        room->setRoomClassId(-1);
        WebImageCache::shared().storeImage(room->iconUrl(), picture, bytes);
        rooms.push_back(room);
    }
    return rooms;
}

}  // namespace hallbench
