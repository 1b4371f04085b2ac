#pragma once
// The ad-tracking client: start with an app id and channel, registrations and payments.
// It only records (ServiceScript, service "adTracking").

#include <cstdint>
#include <string>

namespace platform::services {

class AdTracking {
public:
    static void onStart(const std::string& appId, const std::string& channel);
    static void onRegister(const std::string& account);
    static void onPay(const std::string& account, const std::string& orderId, int64_t amount,
                      const std::string& currency, const std::string& payType = {});
};

}  // namespace platform::services
