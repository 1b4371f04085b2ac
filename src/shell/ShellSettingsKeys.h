#pragma once
// Keys of the settings kept in the user defaults (platform::UserDefaults) by the shell and by
// the modules above it that share them; the rule of these headers is in core/CoreSettingsKeys.h.

namespace settings {

// Launches. Set on the first launch for good (bool).
inline constexpr const char* kEverLaunched = "everLaunched";
// True during the first launch, false from the second on (bool).
inline constexpr const char* kFirstLaunch = "firstLaunch";
// The user has left a room since the first room entry (bool): the hall and the debate hall then
// show the invitation to the referrer's room.
inline constexpr const char* kHasOutRoom = "hasOutRoom";
// The review flag the web service last gave ("0" or "1"), used when it cannot be asked.
inline constexpr const char* kCheckInfo = "checkInfo";
// The user's answer to the provisions in review mode: "YES" agreed, "NO" or absent not yet.
inline constexpr const char* kHaveRead = "haveread";
// When the invitation to the referrer's room was last announced (a date; once a day).
inline constexpr const char* kShowInviteRoomMsgDate = "ShowInviteRoomMsgDate";

// The new-user task. Finished (bool): the debate hall offers it no more.
inline constexpr const char* kHaveFinishedNewTask = "haveFinishedNewTask";
// Asked from the room (bool): the debate hall opens the task's guide as it appears.
inline constexpr const char* kShowNewTask = "showNewTask";

// Sharing and binding. The saved authorisations of the share panel's Sina Weibo client
// ({"AccTokenKey", "ExpirationKey", "UserKey", "refreshToken"}), of the account-binding
// screen's Sina Weibo client ({"AccessTokenKey", "ExpirationDateKey", "UserIDKey"}) and of the
// Tencent Weibo client ({"TAccokenKey", "TExpirationKey", "TUserKey"}); the two Sina keys differ
// only in the first letter's case.
inline constexpr const char* kSinaWeiboAuthData = "sinaWeiboAuthData";
inline constexpr const char* kBindingSinaWeiboAuthData = "SinaWeiboAuthData";
inline constexpr const char* kTWeiboAuthData = "TWeiboAuthData";
// Whether the user cancelled the Sina Weibo and the Tencent Weibo authorisation: "YES", or
// "NO" while it stands.
inline constexpr const char* kCancelSina = "cancelSina";
inline constexpr const char* kCancelTen = "cancelTen";

}  // namespace settings
