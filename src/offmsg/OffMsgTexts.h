#pragma once
// Texts of the offline-message screens that the user reads; the rule of these headers is in
// platform/PlatformTexts.h.

namespace texts {

// The three kinds of the service's notices: their rows, their screens' titles.
inline constexpr const char* kReferralAwards = "推广奖励";
inline constexpr const char* kSystemNotices = "系统通知";
inline constexpr const char* kAwardNotices = "获奖通知";

}  // namespace texts
