#pragma once
// A step of `corvina --demo`: the more tab ("设置") in a window of its own, its rows and its
// log-in / log-out button, then its "关于" row opens the about page, whose version check asks
// the demo's web server; the answer shown is printed. Each of the two screens is drawn into
// `out` as screen-more-N-<class>.png beside its text description. Main thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class DemoMore {
public:
    // The transcript lines; false (with the reason) when the check showed no answer within
    // `timeout` or `stopped` said so.
    bool run(const std::filesystem::path& out, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
             std::string& error);
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    void picture(const std::filesystem::path& out, const std::string& name);
    std::vector<std::string> m_lines;
    int m_pictures = 0;
};
