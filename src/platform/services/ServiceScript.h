#pragma once
// What the outside services answer, and what they were asked.
//
// The program talks to no outside service: with no script enabled every client answers
// politely that it is not available (log-ins fail, requests fail, WeChat is not installed,
// payments are not allowed). A test enables the script, queues the answers each client
// should give, and reads the calls every client recorded:
//
//   auto& script = ServiceScript::shared();
//   script.reset(); script.setEnabled(true);
//   script.push("sina", "users/show.json", Value::dictionary({{"screen_name", "a"}}));
//   ... run the screen ...
//   EXPECT_TRUE(script.wasCalled("sina", "request"));
//
// Calls are recorded only while the script is enabled, so the program keeps no log.

#include "platform/foundation/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

struct ServiceCall {
    std::string service;  // "store", "sina", "tencentWeibo", "qq", "wechat", "analytics", ...
    std::string operation;
    Value arguments;  // a dictionary of what was passed
};

class ServiceScript {
public:
    static ServiceScript& shared();

    bool enabled() const;
    void setEnabled(bool enabled);
    // Forgets answers, calls and flags; disabled again.
    void reset();

    // Answers are queued per service and key and taken in order; the last answer of a key
    // stays for later calls when `sticky`.
    void push(std::string_view service, std::string_view key, Value answer, bool sticky = false);
    std::optional<Value> take(std::string_view service, std::string_view key);
    bool hasAnswer(std::string_view service, std::string_view key) const;

    // A named flag of a service ("installed", "canMakePayments"); `fallback` when unset.
    void setFlag(std::string_view service, std::string_view flag, bool value);
    bool flag(std::string_view service, std::string_view flag, bool fallback) const;

    void record(std::string_view service, std::string_view operation, Value arguments = Value());
    std::vector<ServiceCall> calls() const;
    std::vector<ServiceCall> calls(std::string_view service) const;
    std::vector<ServiceCall> calls(std::string_view service, std::string_view operation) const;
    bool wasCalled(std::string_view service, std::string_view operation) const;
    void clearCalls();

private:
    ServiceScript() = default;
    struct Answer {
        std::string service;
        std::string key;
        Value value;
        bool sticky;
    };
    struct Flag {
        std::string service;
        std::string name;
        bool value;
    };
    mutable std::mutex m_mutex;
    bool m_enabled = false;
    std::vector<Answer> m_answers;
    std::vector<Flag> m_flags;
    std::vector<ServiceCall> m_calls;
};

}  // namespace platform::services
