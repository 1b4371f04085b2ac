#pragma once
// The identifiers the device gives the application: the advertising identifier (systems
// from version 6) and the persistent identifier kept for the application (earlier systems).
// Each is a UUID text made once and kept in the library folder, unless one was set (tests,
// the demo). Any thread.

#include <optional>
#include <string>

class DeviceIdentity {
public:
    static std::string advertisingIdentifier();
    static std::string persistentIdentifier();

    // Answer `id` from now on; nothing goes back to the kept one.
    static void setAdvertisingIdentifier(std::optional<std::string> id);
    static void setPersistentIdentifier(std::optional<std::string> id);
};
