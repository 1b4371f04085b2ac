#pragma once
// Names of the notifications between the room screen (AnchorView) and its panels, with what
// each carries: "object" is the notification's object, "info" its user info, "no payload"
// neither. Names shared with other screens are in shell/ShellNotifications.h; see
// core/CoreNotifications.h for the rule.

namespace notification {

// A room client report for the room screen, posted by its event road's worker.
// Info {"message", "arg0", "arg1", and "object" when the report has a record}.
inline constexpr const char* kPostMessage = "PostMessage";

// Ready HTML lines for the panels. Object: the line as a std::string (empty: the page is new).
inline constexpr const char* kPublicMessage = "PublicMessage";
inline constexpr const char* kPrivateMessage = "PrivateMessage";
inline constexpr const char* kBroadcastMessage = "BroadcastMessage";
inline constexpr const char* kGiftInfoMessage = "GiftInfoMessage";
// The private panel wrote lines (the public panel counts them). No payload.
inline constexpr const char* kShowMyNewMessage = "showMyNewMessage";
// The loudspeaker panel starts a new page. No payload.
inline constexpr const char* kInitBroadcastWebView = "InitBroadcastWebView";

// The chosen person. Object: the user id text.
inline constexpr const char* kUpdatePeopleNameArray = "UpdatePeopleNameArray";
inline constexpr const char* kUpdateSelectPersonChatTool = "UpdateSelectPersonChatTool";
inline constexpr const char* kUpdateSelectPersonGift = "UpdateSelectPersonGift";
inline constexpr const char* kUpdateSelectPersonColourBar = "UpdateSelectPersonColourBar";
// The user lists were rebuilt. No payload.
inline constexpr const char* kUpdateAdminList = "UpdateAdminList";
inline constexpr const char* kUpdateMacUserList = "UpdateMacUserList";
inline constexpr const char* kUpdateOnlineUserList = "UpdateOnlineUserList";
// The user's coins and score. Object: Value [coins, score].
inline constexpr const char* kUpdateUserCash = "UpdateUserCash";

// The send road: the inputs' requests to the room screen. A refusal has only {"DESC"}.
// Info {"TO_USER_ID", "TO_USER_NAME", "CHAT_MESSAGE_CONTENT", "IS_PRIVATE_MESSAGE", "IS_MY_WORD"}.
inline constexpr const char* kSendPublicChatMessage = "SendPublicChatMessage";
// Info {"TO_USER_ID", "TO_USER_NAME", "GIFT_POSITION", "GIFT_NUM"}.
inline constexpr const char* kSendGift = "SendGift";
// Info {"TO_USER_ID", "TO_USER_NAME", "COLOUR_BAR_POSITION"}.
inline constexpr const char* kSendColourBar = "SendColourBar";
// Info {"BroadCastMessage", "FromUserId", "FromUserName"}.
inline constexpr const char* kSendBroadCast = "SendBroadCast";
// Info {"TempPostMessage"}.
inline constexpr const char* kSendTempPost = "SendTempPost";
// A tapped emoticon. Object: its token text.
inline constexpr const char* kFaceBtnPressed = "FaceBtnPressed";

// Marquees. Gift: info {"FROM_USER_NAME", "TO_USER_NAME", "GIFT_COUNT", "GIFT_NAME", and
// "GIFT_IMAGE" when the picture came}; world props: info {"content"}.
inline constexpr const char* kGiftMarquee = "GiftMarquee";
inline constexpr const char* kWorldPropsMarquee = "WorldPropsMarquee";

// Panels and the screen. No payload unless said.
inline constexpr const char* kCreatChatToolView = "CreatChatToolView";
inline constexpr const char* kRecordReportPerson = "RecordReportPerson";  // object: Value, the person's entry
inline constexpr const char* kKeyboardDidMiss = "keyboarddidmiss";
inline constexpr const char* kResignOnlineTextField = "resignOnlineTextField";
inline constexpr const char* kPlayVideo = "playVideo";
inline constexpr const char* kCloseRoomVideo = "CloseRoomVideo";
inline constexpr const char* kOpenRoomVideo = "OpenRoomVideo";
inline constexpr const char* kRecorderPlayerAction = "audio.Recorder.Player.Action";

}  // namespace notification
