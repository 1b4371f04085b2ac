#pragma once
// A step of `corvina --demo`: a new account registered by phone number through the three
// registration screens, against the demo's web server (its registration service) and login
// server, ending signed in as the new user.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoPeers;

class DemoRegister {
public:
    static constexpr const char* kPhone = "13800138000";
    static constexpr const char* kCode = "123456";
    static constexpr const char* kPassword = "demo2024";

    // False (with the reason) when the registration did not end signed in within `timeout`
    // or `stopped` said so.
    bool run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
             std::string& error);

    // "action sign" of every registration request, in order.
    const std::vector<std::string>& requests() const { return m_requests; }
    const std::string& user() const { return m_user; }

private:
    std::vector<std::string> m_requests;
    std::string m_user;
};
