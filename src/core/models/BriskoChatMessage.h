#pragma once
// The chat message record shared by the debate rooms and the offline chat. A new record has
// every number zero and every text empty. For a played debate voice only `Id` is set.

#include <cstdint>
#include <string>

struct BriskoChatMessage {
    int32_t Id = 0;              // row id in the local store
    int32_t isSelf = 0;          // 1 for an own message
    int32_t fromsex = 0;         // sender's sex, or the send state of an own message
    std::string messageContent;
    std::string date;            // message time as stored
    int64_t roomidx = 0;
    int32_t tosex = 0;
    std::string imageUrl;        // icon address
    int32_t fromId = 0;          // the buddy's user id
};
