#pragma once
// One conversation row of the offline-message list.

#include <cstdint>
#include <string>

struct OffMsgListItem {
    int64_t Id = 0;       // row id in the local store
    int64_t uid = 0;      // the signed-in user the row belongs to
    int64_t fromUid = 0;  // the buddy's user id; 0 for the system conversation
    int32_t fromSex = 0;
    int32_t unReadCount = 0;
    std::string content;  // last message
    std::string strTime;  // time of the last message
    int32_t roomid = 0;
    std::string strFromNickName;
    std::string strIconUrl;  // the buddy's picture address
    std::string roomName;
    int32_t state = 0;  // the buddy's online state; 1 online
};
