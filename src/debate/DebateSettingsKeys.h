#pragma once
// Keys of the debates' settings in the user defaults (platform::UserDefaults); the rule of these
// headers is in core/CoreSettingsKeys.h.

namespace settings {

// Set the first time a signed-in user opens the debate hall (bool).
inline constexpr const char* kHaveEnterBKView = "haveEnterBKView";
// Set while the live debate screen's support panel is open (bool): a post's follow button then
// shows no toast.
inline constexpr const char* kFollowDefault = "FollowDefault";
// When the final-vote popup went to the background (a date): its countdown goes on from there.
inline constexpr const char* kDate = "DATE";

}  // namespace settings
