#pragma once
// The debate topic current in the room the user is in: built by the room screen from the
// room client's topic record, handed to the debate screen and shared by both. A plain
// record: a new one has every text absent and every number 0.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BriskoRoomInfo {
public:
    using Text = std::optional<std::string>;
    static std::shared_ptr<BriskoRoomInfo> make() { return std::make_shared<BriskoRoomInfo>(); }

    int32_t index = 0;
    int32_t userid = 0;      // the topic's host
    int32_t topicId = 0;
    Text name;               // the host's name
    Text title;
    Text date;
    Text time1;              // start, "yyyy-MM-dd HH:mm:ss" of the room server's clock
    Text time2;              // end
    Text serverTime;
    Text titleBlue;
    Text titleRed;
    int32_t voteBlue = 0;
    int32_t voteRed = 0;
    int32_t nIsVote = 0;     // 1 while the final vote is open
    int32_t nGZVote = 0;     // the host's final vote
    int32_t nMyVote = 0;     // the user's own final vote
    int32_t winSide = 0;
    int32_t nGangzhuFans = 0;
};
