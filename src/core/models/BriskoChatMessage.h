#pragma once
// The chat message record shared by the debate rooms and the offline chat: the posts of a
// live or past debate, the comments on a past debate, the offline messages and the hang-room
// events. A new record has every number zero, every flag false and every text empty (no
// reader tells an absent text from an empty one). Lists, cells and bubbles share a record
// through std::shared_ptr; after hand-over only the main thread changes it.
//
// `showType`: 0 voice, 1 text, 2 picture, 3 deleted. `fromType`: 0 the signed-in user,
// 1 another user, 2 the debate host.
//
// Offline chat: `fromType` 0 own, 1 the partner's; `sendType` of an own message 1 sending,
// 0 delivered, 2 failed (stored in `fromsex` as 5, 4 and 6); `fromsex` 3 marks a gift row;
// a notice of the system conversation carries its kind in `tosex` and its payload in
// `imageUrl`. For a played debate voice only `Id` is set.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Value;
}

struct BriskoChatMessage {
    int32_t showType = 0;
    int32_t fromType = 0;
    int32_t sendType = 0;
    int32_t fromsex = 0;  // sender's sex, or the send state of an own message
    int32_t tosex = 0;
    int32_t fromId = 0;  // the buddy's user id
    int32_t toId = 0;
    int32_t msgType = 0;
    int32_t giftCount = 0;
    int32_t voiceTime = 0;
    int32_t type = 0;
    int32_t uid = 0;
    int32_t Id = 0;      // row id in the local store
    int32_t isSelf = 0;  // 1 for an own message
    int64_t roomidx = 0;
    std::string messageContent;
    std::string voiceURL;
    std::string date;  // message time as stored
    std::string userName;
    std::string toUserName;
    std::string roomName;
    std::string giftName;
    std::string unitname;
    std::string imageUrl;  // icon address

    // Debate posts and comments.
    std::string avatarUrl;                         // empty: the default avatar
    std::string recordFilePath;                    // local path of an own recording until it is uploaded
    std::string voiceTimeStr;                      // whole seconds of an own recording, "%d"
    std::string voiceText;                         // "%d''" or "%d' %d''"
    std::shared_ptr<const std::string> voiceData;  // the downloaded MP3 file, shared
    std::string msgState;
    std::string recordTime;  // length of a voice post in whole seconds, as text
    std::string sendStr;
    bool isRead = false;      // the host has read the post
    bool isSelfRead = false;  // the signed-in user has heard the voice post
    bool isNotiRead = false;
    int32_t parent = 0;  // index of the post replied to, 0 for none
    int32_t level = 0;
    int32_t index = 0;  // 0 is the first post of the topic
    int32_t topicID = 0;
    std::string idx;   // poster's user id as text
    std::string time;  // the room server's time text of a live post
    int32_t picWidth = 0;
    int32_t picHeight = 0;
    bool isGangzhu = false;
    int32_t device = 0;
    std::string atUseridx;
    std::string atUserName;

    // A post of the past-debate voice list ("username" and "txt" are Base64 of GB18030).
    static std::shared_ptr<BriskoChatMessage> initWithDictionary(const platform::Value& dic);
    // A comment of the comment list ("voicetext" is Base64 of UTF-8).
    static std::shared_ptr<BriskoChatMessage> initWithCommentDictionary(const platform::Value& dic);
};
