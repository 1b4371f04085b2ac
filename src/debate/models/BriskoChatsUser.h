#pragma once
// A poster the mention list offers: one per user who posted in the topic.

#include <cstdint>
#include <string>

struct BriskoChatsUser {
    std::string userIdx;
    std::string userName;
    int32_t level = 0;
    std::string avatarUrl;  // empty: the default picture
    int32_t index = 0;
    int32_t topicID = 0;
};
