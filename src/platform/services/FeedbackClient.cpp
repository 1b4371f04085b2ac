/*
 * Keeps one feedback thread in memory and answers posts and gets from the service script. Both
 * change the thread at once, before returning, while the delegate is told afterwards on the main
 * run loop; by then topicAndReplies() already shows the result.
 */
#include "platform/services/FeedbackClient.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

#include <ctime>

namespace platform::services {

namespace {
std::string nowText() {
    const std::time_t t = std::chrono::system_clock::to_time_t(Clock::current().wall());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}
}  // namespace

FeedbackClient& FeedbackClient::sharedInstance() {
    // Allocated once and not deleted, so the reference stays valid even during program exit.
    static auto* client = new FeedbackClient();
    return *client;
}

void FeedbackClient::setAppkey(const std::string& appKey, std::weak_ptr<FeedbackClientDelegate> delegate) {
    ServiceScript::shared().record("feedback", "setAppkey", Value::dictionary({{"appKey", Value(appKey)}}));
    m_appKey = appKey;
    m_delegate = std::move(delegate);
}

void FeedbackClient::post(const Value& message) {
    auto& script = ServiceScript::shared();
    script.record("feedback", "post", message);
    const auto answer = script.take("feedback", "post");
    // No answer at all counts as an error; otherwise empty error text means success, and only then
    // does the thread grow.
    std::string error = !answer ? kNotAvailable : (*answer)["error"].stringValue();
    if (error.empty()) {
        // The thread keeps just the text with a local timestamp; other fields of the message, such
        // as contact details, go only into the record above.
        Value entry = Value::dictionary({{"type", Value("user_reply")},
                                         {"content", Value(message["content"].stringValue())},
                                         {"datetime", Value(nowText())}});
        m_thread.append(std::move(entry));
    }
    // The delegate of the moment of the call is the one told, even if setAppkey() names another
    // before the loop runs. The weak copy does not keep it alive.
    auto delegate = m_delegate;
    RunLoop::main().perform([delegate, error] {
        if (auto d = delegate.lock()) d->postFinishedWithError(error);
    });
}

void FeedbackClient::get() {
    auto& script = ServiceScript::shared();
    script.record("feedback", "get");
    const auto answer = script.take("feedback", "get");
    std::string error = !answer ? kNotAvailable : (*answer)["error"].stringValue();
    if (error.empty()) {
        // Replies are appended in the order of the answer, behind what the thread already holds.
        for (const auto& reply : answer->arrayValue()) m_thread.append(reply);
    }
    auto delegate = m_delegate;
    RunLoop::main().perform([delegate, error] {
        if (auto d = delegate.lock()) d->getFinishedWithError(error);
    });
}

// The key given here is only recorded; the one stored by setAppkey() stays as it was.
bool FeedbackClient::showFeedback(const std::string& controllerName, const std::string& appKey) {
    auto& script = ServiceScript::shared();
    script.record("feedback", "showFeedback",
                  Value::dictionary({{"controller", Value(controllerName)}, {"appKey", Value(appKey)}}));
    return script.flag("feedback", "available", false);
}

void FeedbackClient::reset() {
    m_appKey.clear();
    m_delegate.reset();
    m_thread = Value::array();
}

}  // namespace platform::services
