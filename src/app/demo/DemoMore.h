#pragma once
// A step of `corvina --demo`: the more tab ("设置"), chosen on the tab bar, its rows and its
// log-in / log-out button, then its "关于" row opens the about page, whose version check asks
// the demo's web server; the answer shown is printed. Both screens are drawn (DemoCamera).
// Main thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class DemoMore {
public:
    // The transcript lines; false (with the reason) when the check showed no answer within
    // `timeout` or `stopped` said so.
    bool run(std::chrono::milliseconds timeout, const std::function<bool()>& stopped, std::string& error);
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};
