#pragma once
// Names of the notifications the shell posts, and of those that cross between the screens
// above it (room, debates, hall, offline messages, personal centre, accounts, game page,
// world props), with what each carries: "object" is the notification's object, "info" its
// user info, "no payload" neither. See core/CoreNotifications.h for the rule.

namespace notification {

// The application (AppDelegate). No payload.
inline constexpr const char* kEnterBackground = "enterBackGround";
inline constexpr const char* kEnterForeground = "enterForeground";
inline constexpr const char* kWillTerminate = "appwillTerminate";

// Accounts: a new account was registered and signed in. No payload.
inline constexpr const char* kRegisteSuccess = "registeSuccess";
// The settings' "not received" switch changed. No payload.
inline constexpr const char* kOffMsgDidNotReceive = "OFFMSG_DIDNOT_RECEIVE";

// The room screen's side panel of online users shown and hidden. No payload.
inline constexpr const char* kShowOnline = "showOnline";
inline constexpr const char* kHiddenOnline = "hiddenOnline";
// The room screen slides back from its right panel. No payload.
inline constexpr const char* kAnthorRightPush = "AnthorRightPush";
inline constexpr const char* kAgreeProvisionToPushAnthor = "AgreeProvisionToPushAnthor";

// Hung-up rooms and invitations (HangupBar, JBInfoBar, RoomEntry).
// Leave the hung-up room for good. No payload.
inline constexpr const char* kQuitMyHangUpRoom = "QuitMyHangUpRoom";
// The hang-up bar was touched / its exit button pressed. No payload.
inline constexpr const char* kEnterHangupRoom = "EnterHangupRoom";
inline constexpr const char* kQuitHangupRoom = "QuitHangupRoom";
// The invitation bar was touched. Object: the room number text.
inline constexpr const char* kEnterInviteRoom = "EnterInviteRoom";
// A room was hung up. Object: Value {"ROOM_NAME", "ROOM_ICONURL", "ROOM_ID"}.
inline constexpr const char* kHangupRoomMsg = "hangupRoomMsg";
// An invitation to a community room. Object: Value {"USER_NAME", "HEAD_PICURL", "ROOM_ID",
// "MSG_TEXT"}.
inline constexpr const char* kNewInviteCommunityMsg = "newInviteCommunityMsg";

// The answer to a platform user look-up (world props). Info {"nRet", "nIdx", "sNickName"}.
inline constexpr const char* kSearchPlatformUser = "SearchPlatformUser";
// Open the share panel. No payload.
inline constexpr const char* kPopShareGui = "popShareGui";

// Between the room screen and the debate screens.
// The final vote was cast. Object: Value {side text: topic id text}.
inline constexpr const char* kBriskoChatsFinalVote = "BriskoChatsFinalVote";
// A prop's marquee line. Info {"content"}.
inline constexpr const char* kBriskoPropMarquee = "Brisko.PropMarquee";
// Silence the room's sound while a debate recording plays, and bring it back. No payload.
inline constexpr const char* kCloseRoomAudio = "CloseRoomAudio";
inline constexpr const char* kOpenRoomAudio = "OpenRoomAudio";
inline constexpr const char* kCloseRoomAudioWhenBkStartPlay = "CloseRoomAudioWhenBkStartPlay";
inline constexpr const char* kOpenRoomAudioWhenBkStopPlay = "OpenRoomAudioWhenBkStopPlay";
// The room's debate state arrived. No payload.
inline constexpr const char* kJustComeToBrisko = "JustComeToBrisko";
// The debate's user list opened or closed. Info {"state": "open" or "close"}.
inline constexpr const char* kRightViewState = "NotiChangeIsRightViewState";
// Show the new-task guide. No payload.
inline constexpr const char* kShowNewTask = "ShowNewTask";
// The user left the room for good. No payload.
inline constexpr const char* kUserUnhangup = "anchor.user.unhangup";
// The room screen's debate segment was chosen. No payload.
inline constexpr const char* kBriskoSegmentMessage = "brisko.segment.message";
// Debate reports relayed from the room, on the main thread (values are number texts):
inline constexpr const char* kBriskoVoteCount = "brisko.updateVoteCount";      // info {"nRed", "nBlue"}
inline constexpr const char* kBriskoStartFinalVote = "brisko.startFinalVOte";  // no payload
// info {"voteBlues", "voteReds", "winSide", "gzVote"}
inline constexpr const char* kBriskoEndVoteCount = "brisko.updateendVoteCount";
inline constexpr const char* kBriskoUpdateFollow = "brisko.updatefollow";    // info {"nToUseridx", "nType"}
inline constexpr const char* kBriskoUpdateAtRel = "brisko.updateAtRel";      // info {"uid", "nAtNum", "nFan"}
inline constexpr const char* kBriskoLuckyPrize = "brisko.updateLuckyPrize";  // info {"nNum", "nAdddNum", "userID"}
inline constexpr const char* kBriskoCoinBag = "brisko.coinbag";              // info {"pVoteResult", "nNum", "pCount"}
inline constexpr const char* kBriskoCoinBagInfo = "brisko.coinbagInfo";      // info {"bagNum"}
inline constexpr const char* kBriskoLevel = "brisko.level";  // info {"nLevel", "nAdddNum", "nNow", "nFull"}

}  // namespace notification
