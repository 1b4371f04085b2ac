#pragma once
// Keys of the personal centre's settings in the user defaults (platform::UserDefaults); the rule
// of these headers is in core/CoreSettingsKeys.h.

namespace settings {

// The phone number and the QQ number last typed into the feedback form (texts).
inline constexpr const char* kSaveUMPhoneNumber = "SaveUMPhoneNumber";
inline constexpr const char* kSaveUMQQNumber = "SaveUMQQNumber";

}  // namespace settings
