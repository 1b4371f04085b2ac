#pragma once
// Names of the notifications the session services post (platform::NotificationCenter), with
// what each carries: "object" is the notification's object, "info" its user info. Every
// module's names live in a header like this one (shell/ShellNotifications.h,
// room/RoomNotifications.h, debate/DebateNotifications.h, offmsg/OffMsgNotifications.h,
// personal/PersonalNotifications.h, game/GameNotifications.h); a name used by several modules
// lives in the lowest of them. Call sites use these names, never the text.

namespace notification {

// Offline messages (OffChatSocketManager).
// The unread count changed. Info {"UnReadcount": count text, "readedCount": "0"}. Any thread.
inline constexpr const char* kOffChatNewMessage = "offchat.new.message";
// A chat line arrived for an open offline-message screen: a new one or a stored one.
// Info {"command": command number text, "object": the BriskoChatMessage}.
inline constexpr const char* kDisplayNewChatMessage = "DISPLAY_NEWCHAT_MESSAGE";
inline constexpr const char* kDisplayOffChatMessage = "DISPLAY_OFFCHAT_MESSAGE";
// A hung-up room's message. Info {"command", "object"} as above.
inline constexpr const char* kDisplayHangeRoomMessage = "DISPLAY_HANGEROOM_MESSAGE";
// The receipt of a sent line. Info {"nRet", "nSerialNumber"}.
inline constexpr const char* kDoGetMessageRec = "DoGetMessageRec";
// Friends' online states. Object: a Value dictionary, buddy key -> state text.
inline constexpr const char* kOffListUsersStatus = "UPDETA_OFFLISTUSERS_STATUS";
// One event of the offline-message connection, posted from its socket thread. Info: the event.
inline constexpr const char* kOffChatSocketMessage = "OffChatLoginSocketMessage";

// Sign-in.
// One event of the sign-in connection. Info: the event (LoginSocketMessage).
inline constexpr const char* kLoginSocketMessage = "LoginSocketMessage";
// Signed in again: the room screen reconnects to its room. No payload.
inline constexpr const char* kReconnectRoomServer = "ReconnectRoomServer";

// A line for the on-screen log (AKSDeviceConsole). Info {"logString"}.
inline constexpr const char* kShowLog = "KNotificationShowLog";

}  // namespace notification
