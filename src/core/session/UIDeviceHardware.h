#pragma once
// The readable model name of the device, sent with the statistics reports.

#include <string>
#include <string_view>

class UIDeviceHardware {
public:
    // The hardware identifier ("iPhone6,2"; "x86_64" on the simulator).
    static std::string platform();
    // The model name of `platform()`.
    static std::string seriesString();
    // The model name of an identifier: the name from the table, the device's own model text
    // for the simulator, any other identifier unchanged.
    static std::string seriesStringForPlatform(std::string_view platform);
};
