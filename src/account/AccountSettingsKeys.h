#pragma once
// Keys of the accounts' settings in the user defaults (platform::UserDefaults); the rule of these
// headers is in core/CoreSettingsKeys.h.

namespace settings {

// The in-app purchases' receipts not yet answered by the web service (a list of dictionaries),
// and the newest of them (a dictionary), which the recharge screen offers to post again.
inline constexpr const char* kPendingIAPs = "pendingIAPs";
inline constexpr const char* kLastIAP = "lastIAP";

}  // namespace settings
