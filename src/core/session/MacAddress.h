#pragma once
// The hardware address of the device's network interface, for the ad-attribution report.

#include <optional>
#include <string>

class MacAddress {
public:
    // Six bytes as "AA:BB:CC:DD:EE:FF", or nothing when there is no such interface. The
    // interface is "en0" where it exists, else the first interface that is not a loopback
    // and has a six-byte address.
    static std::optional<std::string> macAddress();

    // Tests and the demo: answer `address` (nothing = no interface) instead of asking the
    // system; reset() goes back to the system.
    static void setOverride(std::optional<std::string> address);
    static void reset();
};
