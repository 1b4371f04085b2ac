#pragma once
// The debate topic that is current in the entered room. The room screen builds one from the
// room client's topic record and hands it to the debate screen; both hold it through
// std::shared_ptr. After the hand-over only the main thread reads or changes it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Clock.h"

struct _TBriskoInfo;

struct BriskoRoomInfo {
    int32_t topicId = 0;
    int32_t userid = 0;  // the host's user number
    std::string name;    // the host's user name
    std::string title;
    std::string time1;  // start, "yyyy-MM-dd HH:mm:ss" on the server's clock
    std::string time2;  // end, same form
    std::string serverTime;
    std::string titleRed;
    std::string titleBlue;
    int32_t voteRed = 0;
    int32_t voteBlue = 0;
    int32_t nMyVote = 0;
    int32_t nGZVote = 0;
    int32_t nIsVote = 0;
    int32_t winSide = 0;

    // Fills a record from the room client's topic record. Each text slot is read to its
    // first NUL within the slot; bytes that are not UTF-8 keep their longest valid prefix.
    static std::shared_ptr<BriskoRoomInfo> fromBriskoInfo(const _TBriskoInfo& info);
};

// The device clock minus the server clock in seconds: both read as "yyyy-MM-dd HH:mm:ss"
// in local time, each cut to 19 characters. A server time that does not parse gives 0.
double briskoClockOffset(const std::string& serverTime, platform::WallTime now);

// A record may be handed over only when `time1` and `time2` both hold at least 8 characters.
bool briskoRoomInfoIsUsable(const BriskoRoomInfo& info);
