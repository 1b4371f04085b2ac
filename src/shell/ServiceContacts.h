#pragma once
// The operator's customer-service telephone number: one number wherever a screen shows it or
// dials it (the about and usage pages, the recharge screens' reminder and 联系客服).

inline constexpr const char* kCustomerServicePhone = "400-820-5566";
