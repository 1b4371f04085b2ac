#pragma once
// Keys of the engine's settings in the user defaults (platform::UserDefaults); the rule of these
// headers is in core/CoreSettingsKeys.h.

namespace settings {

// The user's languages, most wanted first (an array of texts such as "zh-Hans" or "en-GB").
inline constexpr const char* kAppleLanguages = "AppleLanguages";

}  // namespace settings
