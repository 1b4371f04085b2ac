/*
 * Fetches a user's pushed messages with one GET and turns the reply into a vector of messages. The
 * request has this object as its delegate and calls back on failure or with the reply text. That
 * text first goes to the list's own delegate as it came, then through ReplyEnvelope, which is
 * handed one function for a failure, one for the list and one for the final result.
 */
#include "core/models/PushMessageList.h"

#include "core/session/ServiceRoots.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Log.h"

using platform::Value;

void PushMessageList::initWithJsonData(const Value& data) {
    m_totalNumber = data.get("totalNumber").intValue();
    // Without "results" only the total changes and the messages read before stay.
    if (!data.contains("results")) return;
    const auto& results = data.get("results").arrayValue();
    platform::logf("results size = {}", results.size());
    // Built apart and moved in whole, so an exception while reading an item leaves the earlier
    // messages in place.
    std::vector<PushMessage> list;
    list.reserve(results.size());
    for (const Value& item : results) list.emplace_back(item);
    m_messageList = std::move(list);
}

void PushMessageList::loadDataFromNet(int64_t uid) {
    platform::log("PushMessage loadDataFromNet by uid...");
    if (m_request) m_request->disconnect();
    // shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the list.
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + kPath, "GET", Value::dictionary({{"uid", std::to_string(uid)}, {"type", "2"}}),
        PRequest::kPostDataForm, {}, shared_from_this());
    m_request->connect();
}

void PushMessageList::requestDidFailWithError(PRequest&, const std::string& error) {
    if (auto d = delegate()) d->loadPushMessageListDidFailWithError(*this, error);
}

void PushMessageList::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    if (auto d = delegate()) d->loadPushMessageListDidReceiveJsonData(*this, data);
    platform::log("PushMessage parserJsonData...");
    platform::logf("jsonString: {}", data);
    ReplyEnvelope::handle(
        request.takeReply(data),
        [this](const std::optional<std::string>& error) {
            if (auto d = delegate()) d->loadPushMessageListDidFailWithError(*this, error);
        },
        [this](const platform::Value& list) { initWithJsonData(list); },
        [this](std::optional<std::string> error) {
            // Stored before the delegate is told, so errorMsg() already gives this reply's result
            // inside the callback.
            m_errorMsg = error;
            if (auto d = delegate()) d->loadPushMessageListDidFinishLoadingWithResult(*this, error);
        });
}
