#pragma once
// Names of the notifications between the offline-message screens, with what each carries
// ("object" is the notification's object). See core/CoreNotifications.h for the rule.

namespace notification {

// A friend's picture was fetched. Object: Value {"USER": the friend's entry}.
inline constexpr const char* kDidDownloadUserAvatar = "DID_DOWNLOAD_USER_AVATAR";
// The recommendation page draws its scratch card. No payload.
inline constexpr const char* kDrawScratchComponent = "drawSratchCompent";
// A scratch card was scratched away. Object: the ScratchCoverView.
inline constexpr const char* kDrawFinish = "drawFinish";
// The notice page loads its web page. No payload.
inline constexpr const char* kLoadWeb = "loadWeb";

}  // namespace notification
