#pragma once
// The feedback service's client: the user's messages and the staff's replies as one
// thread of {"type", "content", "datetime"} entries ("type" "dev_reply" for the staff).
// Posting adds the message to the thread; getting fetches new replies. The delegate hears
// both ends on the main run loop (an empty error is success). Main thread only.
//
// Scripted answers (ServiceScript, service "feedback"): key "post" holds {} or
// {"error": text}; key "get" holds an array of reply entries, or {"error": text}. Without a
// script both fail: the service is not available.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace platform::services {

class FeedbackClientDelegate {
public:
    virtual ~FeedbackClientDelegate() = default;
    virtual void postFinishedWithError(const std::string& /*error*/) {}
    virtual void getFinishedWithError(const std::string& /*error*/) {}
};

class FeedbackClient {
public:
    // The error of a post or a get where there is no service to answer it.
    static constexpr const char* kNotAvailable = "Feedback is not available";

    static FeedbackClient& sharedInstance();

    void setAppkey(const std::string& appKey, std::weak_ptr<FeedbackClientDelegate> delegate);
    const std::string& appKey() const { return m_appKey; }
    // {"content": text, ...}: the message and any contact fields.
    void post(const Value& message);
    void get();
    const Value& topicAndReplies() const { return m_thread; }
    // The client's own feedback screen over `controllerName`'s screen (recorded); whether it
    // showed: only where the service is there (the script's flag "available"), which it is not
    // without one.
    bool showFeedback(const std::string& controllerName, const std::string& appKey);
    // Tests: a fresh client.
    void reset();

private:
    FeedbackClient() = default;
    std::string m_appKey;
    std::weak_ptr<FeedbackClientDelegate> m_delegate;
    Value m_thread = Value::array();
};

}  // namespace platform::services
