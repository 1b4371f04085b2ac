#pragma once
// A step of `corvina --demo`: the web payment screen opens the coins page of the demo's web
// server, pays on it (the page's link redirects to the payment site's result address) and
// reads the result popup; then the password-change screen changes the demo user's password at
// the web server. Main thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoPeers;

class DemoWebPay {
public:
    static constexpr const char* kNewPassword = "demo2pass";

    // The transcript lines; false (with the reason) when a step gave no answer in `timeout`.
    bool run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
             std::string& error);
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};
