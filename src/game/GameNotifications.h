#pragma once
// Names of the notifications of the game page. See core/CoreNotifications.h for the rule.

namespace notification {

// The game platform's sign-in failed. Object: Value {"code", "client_id"}.
inline constexpr const char* kHPlatformLoginFailed = "NotifyHPlatformLoginFailed";
// Sign in to the game platform again: the page reloads. No payload.
inline constexpr const char* kHPlatformRevalidate = "NotifyHPlatformRevalidate";

}  // namespace notification
