#pragma once
// One login server of the base configuration.

#include <optional>
#include <string>

class LoginServer {
public:
    std::optional<std::string> ip;
    std::optional<std::string> port;
    // Counts only with both.
    bool isComplete() const { return ip.has_value() && port.has_value(); }
};
