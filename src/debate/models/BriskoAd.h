#pragma once

#include "debate/models/Brisko.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

class Room;

// An ad of the debate hall's pager: its caption and picture, and the topic a tap opens.
class BriskoAd {
public:
    // The ad object has a topic object's shape plus "message", "imgurl" and "Pos"; a missing
    // or mistyped key reads as empty or 0.
    static std::shared_ptr<BriskoAd> initWithJsonData(const platform::Value& json);

    std::shared_ptr<Room> room;
    std::string message;
    std::string imageUrlStr;
    int32_t pos = 0;
    std::shared_ptr<Brisko> bkItem;
};
