#pragma once
// A step of `corvina --demo`: the signed-in user's profile opened from the side menu's
// header, its sections printed row by row, and a new nickname saved against the loopback web
// server. Ends with the hall in the centre again. Main thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoProfile {
public:
    // The transcript lines; empty when the profile did not show.
    static std::vector<std::string> run(const std::string& nickname, std::chrono::seconds timeout,
                                        const std::function<bool()>& stopped);
};
