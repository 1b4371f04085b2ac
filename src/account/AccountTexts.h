#pragma once
// Texts of the account screens that the user reads; the rule of these headers is in
// platform/PlatformTexts.h.

namespace texts {

// The outcome pop-ups of a recharge (in-app and on the web payment page) and their buttons.
inline constexpr const char* kPaymentSucceeded = "支付成功";
inline constexpr const char* kPaymentFailed = "支付失败";
inline constexpr const char* kRechargeAgain = "继续充值";
inline constexpr const char* kPayAgain = "重新支付";

}  // namespace texts
