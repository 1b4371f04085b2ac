#pragma once
// The chat message record shared by the debate rooms and the offline chat. A new record has
// every number zero and every text empty. For a played debate voice only `Id` is set.
//
// Offline chat: `fromType` 0 own, 1 the partner's; `sendType` of an own message 1 sending,
// 0 delivered, 2 failed (stored in `fromsex` as 5, 4 and 6); `fromsex` 3 marks a gift row;
// a notice of the system conversation carries its kind in `tosex` and its payload in
// `imageUrl`.

#include <cstdint>
#include <string>

struct BriskoChatMessage {
    int32_t showType = 0;
    int32_t fromType = 0;
    int32_t sendType = 0;
    int32_t fromsex = 0;         // sender's sex, or the send state of an own message
    int32_t tosex = 0;
    int32_t fromId = 0;          // the buddy's user id
    int32_t toId = 0;
    int32_t msgType = 0;
    int32_t giftCount = 0;
    int32_t voiceTime = 0;
    int32_t type = 0;
    int32_t uid = 0;
    int32_t Id = 0;              // row id in the local store
    int32_t isSelf = 0;          // 1 for an own message
    int64_t roomidx = 0;
    std::string messageContent;
    std::string voiceURL;
    std::string date;            // message time as stored
    std::string userName;
    std::string toUserName;
    std::string roomName;
    std::string giftName;
    std::string unitname;
    std::string imageUrl;        // icon address
};
