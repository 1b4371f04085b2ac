#pragma once
// One room category of the hall.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

struct RoomClass {
    int64_t roomClassId = 0;
    std::string title;  // shown as sent (not Base64)
    std::string iconUrl;
    int32_t classNumber = 0;  // rooms in the category

    RoomClass() = default;
    // From one item of a category list: "cid", "title", "icon", "number".
    explicit RoomClass(const platform::Value& json);
};
