#pragma once
// A step of `corvina --demo`: the in-app recharge screen buys tier 4 from the scripted store;
// the demo's web server passes the pre-check and credits the receipt.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoPeers;

class DemoRecharge {
public:
    // False (with the reason) when no result popup showed within `timeout` or `stopped` said so.
    bool run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
             std::string& error);

    // The pre-check and the receipt post as the web server received them.
    const std::vector<std::string>& requests() const { return m_requests; }
    // The result popup's title and message (on one line).
    const std::string& result() const { return m_result; }

private:
    std::vector<std::string> m_requests;
    std::string m_result;
};
