/*
 * Turns each tracking call into one named entry with its arguments in the service script; it keeps
 * no state, so no call checks that onStart came before it.
 */
#include "platform/services/AdTracking.h"

#include "platform/foundation/Value.h"
#include "platform/services/ServiceScript.h"

namespace platform::services {

void AdTracking::onStart(const std::string& appId, const std::string& channel) {
    ServiceScript::shared().record("adTracking", "start",
                                   Value::dictionary({{"appId", Value(appId)}, {"channel", Value(channel)}}));
}

void AdTracking::onRegister(const std::string& account) {
    ServiceScript::shared().record("adTracking", "register", Value::dictionary({{"account", Value(account)}}));
}

// The amount is recorded as the integer given, with the currency as separate text and no
// conversion between them. A caller that leaves out payType still gets a "payType" entry, holding
// empty text.
void AdTracking::onPay(const std::string& account, const std::string& orderId, int64_t amount,
                       const std::string& currency, const std::string& payType) {
    ServiceScript::shared().record("adTracking", "pay",
                                   Value::dictionary({{"account", Value(account)},
                                                      {"orderId", Value(orderId)},
                                                      {"amount", Value(amount)},
                                                      {"currency", Value(currency)},
                                                      {"payType", Value(payType)}}));
}

}  // namespace platform::services
