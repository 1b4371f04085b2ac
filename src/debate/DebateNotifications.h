#pragma once
// Names of the notifications between the debate screens, with what each carries ("object" is
// the notification's object). Names shared with the room screen are in
// shell/ShellNotifications.h; see core/CoreNotifications.h for the rule.

namespace notification {

// The replay and its comment page: a recording started or stopped, commenting began, and
// each page asking the other to stop its player. No payload.
inline constexpr const char* kBkHisStartPlay = "BkHisStartPlay";
inline constexpr const char* kBkHisStopPlay = "BkHisStopPlay";
inline constexpr const char* kStartComment = "StartComment";
inline constexpr const char* kStopBkHisAVPlayer = "StopBkHisAVPlayer";
inline constexpr const char* kStopBkComAVPlayer = "StopBkComAVPlayer";
// A voice post was sent: the bubbles stop their loading marks. No payload.
inline constexpr const char* kBriskoVoiceStopLoading = "BRISKOVOICESTOPLOADING";
// A recording was heard: its bubbles drop the unread mark. Object: the voice URL text.
inline constexpr const char* kHideSelfUnread = "HideSelfUnreadImage";

}  // namespace notification
