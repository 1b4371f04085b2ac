#pragma once
// Keys of the hall's settings in the user defaults (platform::UserDefaults); the rule of these
// headers is in core/CoreSettingsKeys.h.

namespace settings {

// How many times the hall was loaded (an integer).
inline constexpr const char* kEnterToHomePageCount = "enterToHomePageCount";
// The guest account handed to this device: {"userName", "password", "date" (yyyyMMddHHmmss)}.
inline constexpr const char* kGuestInfo = "guestInfo";
// Set when the first launch has taken the user into a room of the directory (bool).
inline constexpr const char* kFirstEnterRoom = "firstEnterRoom";
// The recharge type the web service last gave ("0" or "1"), used when it cannot be asked.
inline constexpr const char* kRechargeType = "rechargeType";

}  // namespace settings
