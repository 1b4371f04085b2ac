/*
 * Converts the room client's fixed-size topic record into the shared record used by the debate
 * screen. The numbers are copied as they are, and the text slots are cut to valid UTF-8. Two free
 * functions go with it: one measures how far the device clock runs ahead of the server's, the
 * other tells whether a record has usable start and end times.
 */
#include "core/models/BriskoRoomInfo.h"

#include <chrono>
#include <cstring>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Utf8.h"
#include "protocol/room/RoomRecords.h"

namespace {

constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

// The slot up to its first NUL (or its end), then the longest valid UTF-8 prefix of that.
template <size_t N>
std::string readSlot(const char (&slot)[N]) {
    // The search is bounded by the slot, so a slot filled to its end without a NUL is read whole
    // and not beyond N bytes.
    const void* nul = std::memchr(slot, 0, N);
    const size_t len = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - slot) : N;
    std::string_view text(slot, len);
    size_t pos = 0;
    size_t valid = 0;
    while (pos < text.size()) {
        if (!platform::nextCodePoint(text, pos)) break;
        // Moves on only after a whole code point, so "ab" followed by the first two bytes of a
        // three-byte character gives "ab".
        valid = pos;
    }
    return std::string(text.substr(0, valid));
}

// 19 is the length of "yyyy-MM-dd HH:mm:ss"; a longer text loses its tail.
std::string cut19(std::string text) {
    if (text.size() >= 20) text.resize(19);
    return text;
}

}  // namespace

std::shared_ptr<BriskoRoomInfo> BriskoRoomInfo::fromBriskoInfo(const _TBriskoInfo& t) {
    auto info = std::make_shared<BriskoRoomInfo>();
    info->userid = t.nUserIdx;
    info->topicId = t.nTopicID;
    info->voteBlue = t.nVoteBlue;
    info->voteRed = t.nVoteRed;
    info->nIsVote = t.nIsVote;
    info->nGZVote = t.nGZVote;
    info->nMyVote = t.nMyVote;
    info->name = readSlot(t.szName);
    info->title = readSlot(t.szTitle);
    info->time1 = readSlot(t.szTime1);
    info->time2 = readSlot(t.szTime2);
    info->serverTime = readSlot(t.szServerTime);
    info->titleRed = readSlot(t.szTitleReds);
    info->titleBlue = readSlot(t.szTitleBlues);
    return info;
}

double briskoClockOffset(const std::string& serverTime, platform::WallTime now) {
    platform::DateFormatter formatter(kPattern);
    auto server = formatter.parse(cut19(serverTime));
    if (!server) return 0.0;
    // Formatting and parsing the device time again drops its fraction and reads it just like the
    // server's: 12:00:05.7 against 12:00:00 gives 5.
    auto current = formatter.parse(cut19(formatter.format(now)));
    if (!current) return 0.0;
    return std::chrono::duration<double>(*current - *server).count();
}

bool briskoRoomInfoIsUsable(const BriskoRoomInfo& info) {
    return platform::utf16Length(info.time1) >= 8 && platform::utf16Length(info.time2) >= 8;
}
