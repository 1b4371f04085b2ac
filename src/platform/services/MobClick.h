#pragma once
// The analytics client: start with an app key, report policy and channel, the app's
// version, and named events (plain, with a label, or with attributes). It only records
// (ServiceScript, service "analytics"); nothing leaves the program.

#include "platform/foundation/Value.h"

#include <string>

namespace platform::services {

class MobClick {
public:
    static void startWithAppkeyReportPolicyChannelId(const std::string& appKey, int reportPolicy,
                                                     const std::string& channelId);
    static void setAppVersion(const std::string& version);
    static void setCrashReportEnabled(bool enabled);
    static void event(const std::string& eventId);
    static void eventLabel(const std::string& eventId, const std::string& label);
    static void eventAttributes(const std::string& eventId, const Value& attributes);
};

}  // namespace platform::services
