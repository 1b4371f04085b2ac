#pragma once
// Names of the notifications between the personal centre's screens. See
// core/CoreNotifications.h for the rule.

namespace notification {

// The follow or fan list changed: the profile reloads its counts. No payload.
inline constexpr const char* kLoadFellowNumber = "loadFellowNumber";

}  // namespace notification
