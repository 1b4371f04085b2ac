#pragma once
// A debate topic item: the room a topic object was read into, with the topic's fields copied
// out of it. Every topic list (the debate hall, its ads, the topic search) builds its items
// with itemWithRoom(); the hall's task guide uses the shorter form. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

class Room;

class Brisko {
public:
    // Topic states as the lists show them.
    static constexpr int32_t kStateLive = 2;
    static constexpr int32_t kStateNotBegun = 5;
    static constexpr int32_t kStateOver = -1;

    // Everything the lists show: live flag (the room is no past topic), title, the ids in
    // decimal, state, play count and the recorded media.
    static std::shared_ptr<Brisko> itemWithRoom(const std::shared_ptr<Room>& room);
    // The task guide's form: room, live flag, title, ids and state only.
    static std::shared_ptr<Brisko> shortItemWithRoom(const std::shared_ptr<Room>& room);

    bool isLive = false;
    std::string roomId;
    std::string title;
    // No builder fills these three.
    std::string date;
    std::string beginTime;
    std::string endTime;
    std::shared_ptr<Room> room;
    std::string topicId;
    std::string mainUserId;
    std::string masterId;
    int32_t status = 0;
    std::string videoUrl;
    std::string audioUrl;
    std::string coverState;
    int64_t playNum = 0;
};
