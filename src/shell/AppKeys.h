#pragma once
// The application's key with the analytics service, which the feedback service shares: one
// value for the launch, the side menu's feedback screen and the more tab's feedback row.

inline constexpr const char* kAnalyticsAppKey = "7ad3e09f6b1c2e84d5a0f37b";
inline constexpr const char* kFeedbackAppKey = kAnalyticsAppKey;
