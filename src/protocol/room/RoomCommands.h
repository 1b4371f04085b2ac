#pragma once
// Command IDs of the room protocol: the messages the room server sends (handled by
// CRoomSocket::Dispatch) and the requests the room client writes. Some IDs serve both ways.
// The debate replies (ROOM_CMD_TALK_VOTE to ROOM_CMD_TALK_HOST_FANS) are also reported to the
// room screen under their own ID as the message code.
//
// The room fuzz target's seed generator reads the names and the ROOM_ARRIVALS order from
// this file: keep one `constexpr uint32_t NAME = 0x...;` per line.

#include <cstdint>

// Entering, media setup, keep-alive.
constexpr uint32_t ROOM_CMD_ROOM_KEY = 0x1102175;            // arrival: the room key
constexpr uint32_t ROOM_CMD_ENTER = 0x1246;                  // request: enter after the room key
constexpr uint32_t ROOM_CMD_ENTER_MD5 = 0x222;               // request: enter with a password digest
constexpr uint32_t ROOM_CMD_ENTER_REPLY = 0x80000220;        // arrival: the enter reply
constexpr uint32_t ROOM_CMD_AV_SERVER_ADDRESS = 0x80020220;  // arrival: media server addresses
constexpr uint32_t ROOM_CMD_AV_CONFIG = 0x1119251;           // arrival: media configuration
constexpr uint32_t ROOM_CMD_OWN_VALUES = 0x102159;           // arrival: own balance
constexpr uint32_t ROOM_CMD_AV_HEAD = 0x10102159;            // arrival: own balance on entering
constexpr uint32_t ROOM_CMD_SERVER_PING = 0x1111111;         // arrival: server ping
constexpr uint32_t ROOM_CMD_HEARTBEAT = 0x11111111;          // request: answer to the ping

// Room information, users, microphones.
constexpr uint32_t ROOM_CMD_ROOM_INFO = 0x100281;        // arrival: room information
constexpr uint32_t ROOM_CMD_USER_LIST = 0x281;           // arrival: compressed user list
constexpr uint32_t ROOM_CMD_USER_ENTER = 0x240;          // arrival: users enter
constexpr uint32_t ROOM_CMD_USER_LEAVE = 0x245;          // arrival: a user leaves
constexpr uint32_t ROOM_CMD_MAC_ADD = 0x2111;            // arrival: joins the microphone queue
constexpr uint32_t ROOM_CMD_MAC_REMOVE = 0x2114;         // arrival: leaves the microphone queue
constexpr uint32_t ROOM_CMD_AUCHOR_CHANGE = 0x80002130;  // arrival: microphone result, new host
constexpr uint32_t ROOM_CMD_AUCHOR_LEAVE = 0x80002140;   // arrival: a host leaves
constexpr uint32_t ROOM_CMD_SET_ADMIN = 0x80002180;      // arrival: administrator rank 50
constexpr uint32_t ROOM_CMD_SET_ADMIN40 = 0x80002183;    // arrival: administrator rank 40
constexpr uint32_t ROOM_CMD_CANCEL_ADMIN = 0x2190;       // arrival: administrator rank removed

// Chat, gifts, coins, loudspeakers, notices, fireworks.
constexpr uint32_t ROOM_CMD_CHAT = 0x235;                // both: a chat line
constexpr uint32_t ROOM_CMD_COLOR_WORD = 0x236;          // both: colour word / colour bar
constexpr uint32_t ROOM_CMD_GIFT = 0x102301;             // both: gift request and result
constexpr uint32_t ROOM_CMD_LUXURY_GIFT = 0x2401;        // both: luxury gift, world prop
constexpr uint32_t ROOM_CMD_GIFT_NOTICE = 0x220013;      // arrival: gift notice
constexpr uint32_t ROOM_CMD_ADD_MONEY = 0x102157;        // arrival: lucky-gift winnings
constexpr uint32_t ROOM_CMD_COIN_CHANGE = 0x1119244;     // arrival: own coins and score
constexpr uint32_t ROOM_CMD_SMALL_BROADCAST = 0x19106;   // both: small loudspeaker
constexpr uint32_t ROOM_CMD_BIG_BROADCAST = 0x1019107;   // both: big loudspeaker
constexpr uint32_t ROOM_CMD_TYPED_NOTIFY = 0x19107;      // arrival: typed notice
constexpr uint32_t ROOM_CMD_TEMP_POST = 0x15106;         // both: room notice
constexpr uint32_t ROOM_CMD_FIRE_ITEM = 0x19813;         // both: firework request, own result
constexpr uint32_t ROOM_CMD_FIREWORK_NOTICE = 0x220218;  // arrival: firework notice
constexpr uint32_t ROOM_CMD_HANGUP = 0x1051;             // request: hang-up state

// Kicks and settings.
constexpr uint32_t ROOM_CMD_KICK_USER = 0x275;           // arrival: sent out of the room
constexpr uint32_t ROOM_CMD_KICK_USER_BY_ID = 0x102155;  // arrival: sent out, text form
constexpr uint32_t ROOM_CMD_KICK_USER_EX = 0x1040;       // arrival: sent out, numeric form
constexpr uint32_t ROOM_CMD_BLOCK_SYSINFO = 0x8106;      // arrival: room setting
constexpr uint32_t ROOM_CMD_VISITOR_PRIVATE = 0x19723;   // arrival: room setting

// Other arrivals.
constexpr uint32_t ROOM_CMD_AUDIO_STATES = 0x19244;  // arrival: audio states
constexpr uint32_t ROOM_CMD_PRIVATE_MIC = 0x20009;   // arrival: private microphone
constexpr uint32_t ROOM_CMD_SEARCH_USER = 0x129261;  // both: user search and its answer

// Debate.
constexpr uint32_t ROOM_CMD_TALK_VOICE = 0x1119253;             // both: a post
constexpr uint32_t ROOM_CMD_TALK_POST_COUNTS = 0x1119254;       // arrival: post counts
constexpr uint32_t ROOM_CMD_TALK_ROOM_INFO = 0x1319366;         // arrival: debate room details
constexpr uint32_t ROOM_CMD_TALK_ROOM_INFO_EX = 0x1319369;      // arrival: debate room details
constexpr uint32_t ROOM_CMD_TALK_POST_LIST = 0x1319367;         // arrival: post list
constexpr uint32_t ROOM_CMD_TALK_MORE_POSTS = 0x1319368;        // request: older posts
constexpr uint32_t ROOM_CMD_TALK_VOTE = 0x1319340;              // both: back a side; (result, 0)
constexpr uint32_t ROOM_CMD_TALK_VOTE_COUNTS = 0x1319341;       // arrival: (blue votes, red votes)
constexpr uint32_t ROOM_CMD_TALK_FINAL_VOTE_START = 0x1319342;  // arrival: (1, 0)
constexpr uint32_t ROOM_CMD_TALK_VOTE_FINAL = 0x1319343;        // both: final vote; (value, 0)
constexpr uint32_t ROOM_CMD_TALK_RESULT = 0x1319344;            // arrival: final result record
constexpr uint32_t ROOM_CMD_TALK_FANS = 0x1319345;              // both: follow a user; two values, text
constexpr uint32_t ROOM_CMD_TALK_FANS_INFO = 0x1319346;         // both: fan relation; two values, text
constexpr uint32_t ROOM_CMD_TALK_USER_VALUES = 0x1319347;       // arrival: two values, text
constexpr uint32_t ROOM_CMD_TALK_COIN_BAG = 0x1319348;          // both: buy lucky bags; two values, text
constexpr uint32_t ROOM_CMD_TALK_VALUE = 0x1319349;             // arrival: (value, 0)
constexpr uint32_t ROOM_CMD_TALK_BAG_INFO = 0x1319350;          // both: bag contents; (count, 0)
constexpr uint32_t ROOM_CMD_TALK_LEVEL = 0x1319351;             // both: debate level; level record
constexpr uint32_t ROOM_CMD_TALK_FAN_COUNT = 0x1319354;         // arrival: (fan count, 0)
constexpr uint32_t ROOM_CMD_TALK_HOST_FANS = 0x1319355;         // both: the host's fans; (value, 0)

// Every arrival the dispatch handles, in ascending order of ID. The room fuzz target picks
// commands by their index here and its seed corpus depends on it: a new ID goes at the end.
inline constexpr uint32_t ROOM_ARRIVALS[] = {
    ROOM_CMD_CHAT,
    ROOM_CMD_COLOR_WORD,
    ROOM_CMD_USER_ENTER,
    ROOM_CMD_USER_LEAVE,
    ROOM_CMD_KICK_USER,
    ROOM_CMD_USER_LIST,
    ROOM_CMD_KICK_USER_EX,
    ROOM_CMD_MAC_ADD,
    ROOM_CMD_MAC_REMOVE,
    ROOM_CMD_CANCEL_ADMIN,
    ROOM_CMD_LUXURY_GIFT,
    ROOM_CMD_BLOCK_SYSINFO,
    ROOM_CMD_TEMP_POST,
    ROOM_CMD_SMALL_BROADCAST,
    ROOM_CMD_TYPED_NOTIFY,
    ROOM_CMD_AUDIO_STATES,
    ROOM_CMD_VISITOR_PRIVATE,
    ROOM_CMD_FIRE_ITEM,
    ROOM_CMD_PRIVATE_MIC,
    ROOM_CMD_ROOM_INFO,
    ROOM_CMD_KICK_USER_BY_ID,
    ROOM_CMD_ADD_MONEY,
    ROOM_CMD_OWN_VALUES,
    ROOM_CMD_GIFT,
    ROOM_CMD_SEARCH_USER,
    ROOM_CMD_GIFT_NOTICE,
    ROOM_CMD_FIREWORK_NOTICE,
    ROOM_CMD_BIG_BROADCAST,
    ROOM_CMD_ROOM_KEY,
    ROOM_CMD_SERVER_PING,
    ROOM_CMD_COIN_CHANGE,
    ROOM_CMD_AV_CONFIG,
    ROOM_CMD_TALK_VOICE,
    ROOM_CMD_TALK_POST_COUNTS,
    ROOM_CMD_TALK_VOTE,
    ROOM_CMD_TALK_VOTE_COUNTS,
    ROOM_CMD_TALK_FINAL_VOTE_START,
    ROOM_CMD_TALK_VOTE_FINAL,
    ROOM_CMD_TALK_RESULT,
    ROOM_CMD_TALK_FANS,
    ROOM_CMD_TALK_FANS_INFO,
    ROOM_CMD_TALK_USER_VALUES,
    ROOM_CMD_TALK_COIN_BAG,
    ROOM_CMD_TALK_VALUE,
    ROOM_CMD_TALK_BAG_INFO,
    ROOM_CMD_TALK_LEVEL,
    ROOM_CMD_TALK_FAN_COUNT,
    ROOM_CMD_TALK_HOST_FANS,
    ROOM_CMD_TALK_ROOM_INFO,
    ROOM_CMD_TALK_POST_LIST,
    ROOM_CMD_TALK_ROOM_INFO_EX,
    ROOM_CMD_AV_HEAD,
    ROOM_CMD_ENTER_REPLY,
    ROOM_CMD_AUCHOR_CHANGE,
    ROOM_CMD_AUCHOR_LEAVE,
    ROOM_CMD_SET_ADMIN,
    ROOM_CMD_SET_ADMIN40,
    ROOM_CMD_AV_SERVER_ADDRESS,
};
