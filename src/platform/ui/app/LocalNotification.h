#pragma once
// A local notification as the screens schedule it.

#include "platform/foundation/Value.h"

#include <chrono>
#include <optional>
#include <string>

namespace platform::ui {

class LocalNotification {
public:
    std::optional<std::chrono::system_clock::time_point> fireDate;
    std::string timeZone;  // empty: absolute time; "local": the local time zone
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    Value userInfo;
};

}  // namespace platform::ui
