#pragma once
// Keys of the room's settings in the user defaults (platform::UserDefaults); the rule of these
// headers is in core/CoreSettingsKeys.h.

namespace settings {

// Set at the first room entry (bool): the hint to switch microphones by swiping shows once.
inline constexpr const char* kHaveEverEnterRoom = "HaveEverEnterRoom";

}  // namespace settings
