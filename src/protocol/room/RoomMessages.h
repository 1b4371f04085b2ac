#pragma once
// Codes the room client reports to the room screen through the message callback, as
// (code, first integer, second integer, record). The comment says what the integers and the
// record are; "no record" means null. A record belongs to the receiver: TakeRoomRecord
// (CRoomSocket.h) takes it over by its code. The debate replies are reported under
// their command ID (ROOM_CMD_TALK_* in RoomCommands.h), WM_CONNECTION_LOST is in MsgHead.h.

#include "protocol/base/MsgHead.h"

// Chat.
// (1 private chat refused, or 10/11/12 a kind-4/5/6 line to another user; 0); no record
constexpr int ROOM_MSG_CHAT_NOTICE = 1124;
constexpr int ROOM_MSG_PRIVATE_CHAT = 1125;  // (1, 0, _TChatFontInfo)
constexpr int ROOM_MSG_PUBLIC_CHAT = 1126;   // (1, 0, _TChatFontInfo)
// (3 small loudspeaker, 7 big loudspeaker, 11 firework; 0; _TChatFontInfo)
constexpr int ROOM_MSG_BROADCAST = 1166;
constexpr int WM_NOTIFY_SYSINFO = 1132;  // (0, 0, text)

// Users, hosts, microphones.
constexpr int ROOM_MSG_USER_LISTS_CHANGED = 1127;  // (0, 0): administrators or hosts changed
constexpr int ROOM_MSG_USER_ENTERED = 1130;        // (user number, 0)
constexpr int ROOM_MSG_USER_LEFT = 1131;           // (user number, 0)
constexpr int ROOM_MSG_ADMIN_ENTERED = 1163;       // (user number, 0)
constexpr int ROOM_MSG_FIRST_HOST = 1136;          // (first host's user number, 0)
constexpr int ROOM_MSG_HOST_SEATED = 1137;         // (seat 0 to 2, user number)
constexpr int ROOM_MSG_HOST_LEFT = 1138;           // (user number, 0)
constexpr int ROOM_MSG_MIC_RESULT = 1225;          // (result, own user number): own microphone request refused
constexpr int ROOM_MSG_MIC_QUEUE_LEFT = 1226;      // (result, user number)
constexpr int ROOM_MSG_MIC_QUEUE_JOINED = 1227;    // (result, user number)
constexpr int WM_CHANGEAUDIO_STATES = 1162;        // (first value, second value)
constexpr int ROOM_MSG_PRIVATE_MIC = 1233;         // (0, 0, _TPrivateMicInfo)
constexpr int ROOM_MSG_SEARCH_USER = 1234;         // (0, 0, _TSearchUserInfo)

// Gifts, coins, notices.
constexpr int ROOM_MSG_GIFT = 1128;                 // (1, 0, CGiftItem)
constexpr int WM_ADD_ITEMMESSAGE_LUXURIOUS = 1129;  // (1, 0, CGiftItem)
constexpr int ROOM_MSG_LUCKY_WIN = 1139;            // (0, 0, _TAVOddsRes)
constexpr int ROOM_MSG_NOTICE = 1150;               // (0, 0, _TAVTempPost)
constexpr int ROOM_MSG_OWN_VALUES_CHANGED = 1224;   // (0, 10 after an own gift or 0): own coins or score
constexpr int ROOM_MSG_TYPED_NOTICE = 1331;         // (value, 0)

// Entering, leaving, room state.
constexpr int WM_ENTERROOM_SUCCESS = 1134;   // (block-system-info flag, 0)
constexpr int WM_ENTERROOM_FAILED = 1135;    // (result, minutes for result 11)
constexpr int WM_MULTIROOM_PWDERROR = 1144;  // (0, 0)
constexpr int WM_ROOM_CLOSED = 1155;         // (9, 0)
constexpr int WM_NOTIFY_KICKED = 1228;       // (0, 0, text): somebody was sent out
// (0, minutes before the user may come back or -1, text): the user was sent out
constexpr int WM_KICKED = 1229;
constexpr int WM_QUI_MULTIROOM = 1230;           // (0, 0): quit the room
constexpr int WM_EXITAPP = 1231;                 // (0, administrator number, text): leave the application
constexpr int ROOM_MSG_SETTINGS_CHANGED = 1232;  // (0, 0)
constexpr int ROOM_MSG_DEBATE_STATE = 1332;      // (debate state, 0)

// Debate.
constexpr int ROOM_MSG_DEBATE_TOPIC = 1324;  // (1, 0, _TBriskoInfo): the room's debate with its votes
constexpr int ROOM_MSG_DEBATE_POST = 1325;   // (1, 0, CVoiceInfo): one new post
// (1, 0, std::list<CVoiceInfoPtr>), or no record once the room's own post list is filled
constexpr int ROOM_MSG_DEBATE_POSTS = 1326;
constexpr int ROOM_MSG_DEBATE_TOPIC_UPDATE = 1328;  // (1, 0, _TBriskoInfo): the topic of a debate message
constexpr int ROOM_MSG_DEBATE_CLOSED = 1329;        // (1, 0): the room's debate ended (form 5)
constexpr int ROOM_MSG_DEBATE_POST_COUNTS = 1330;   // (1, 0, _TTalkValues9)

// Made by the room screen itself: set up the room and enter it. (0, 0)
constexpr int WM_ENTER_ROOM_FEED = 1141;

// WM_RECONNECT (made by the receivers themselves) is in MsgHead.h.
