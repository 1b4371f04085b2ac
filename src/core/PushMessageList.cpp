/*
 * Fetches the push messages of one uid over HTTP and keeps the decoded list together with the
 * server's total. A load starts a request with this object as its delegate; the answer comes back
 * through one of the two request callbacks, which update the fields and inform the list's own
 * delegate.
 */
#include "core/PushMessageList.h"

#include "core/ReplyEnvelope.h"
#include "core/ServiceRoots.h"
#include "platform/foundation/Log.h"

using platform::Value;

void PushMessageList::initWithJsonData(const Value& data) {
    // The total is taken even when "results" is missing, and the old list then stays. An empty
    // array does replace it.
    m_totalNumber = data.get("totalNumber").intValue();
    if (!data.contains("results")) return;
    const auto& results = data.get("results").arrayValue();
    platform::logf("results size = {}", results.size());
    // Filled aside and moved in at the end, so an exception while a message is built leaves the
    // old list whole.
    std::vector<PushMessage> list;
    list.reserve(results.size());
    for (const Value& item : results) list.emplace_back(item);
    m_messageList = std::move(list);
}

void PushMessageList::loadDataFromNet(int64_t uid) {
    platform::log("PushMessage loadDataFromNet by uid...");
    if (m_request) m_request->disconnect();
    // shared_from_this requires that a shared_ptr already owns this object.
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + kPath, "GET", Value::dictionary({{"uid", std::to_string(uid)}, {"type", "2"}}),
        PRequest::kPostDataForm, {}, shared_from_this());
    m_request->connect();
}

void PushMessageList::requestDidFailWithError(PRequest&, const std::string& error) {
    if (auto d = delegate()) d->loadPushMessageListDidFailWithError(*this, error);
}

void PushMessageList::requestDidFinishLoadingWithResult(PRequest&, const std::string& data) {
    if (auto d = delegate()) d->loadPushMessageListDidReceiveJsonData(*this, data);
    platform::log("PushMessage parserJsonData...");
    platform::logf("jsonString: {}", data);
    const auto reply = ReplyEnvelope::parse(data);
    if (!reply.isJson()) {
        if (auto d = delegate()) d->loadPushMessageListDidFailWithError(*this, reply.parseError());
        return;
    }
    if (!reply.isObject()) {
        if (auto d = delegate()) d->loadPushMessageListDidFailWithError(*this, std::nullopt);
        return;
    }
    // A failure reported by the server still ends in the finish callback, with its text as the
    // error. The fail callback serves bodies that are not a JSON object, and those leave
    // m_errorMsg unchanged.
    std::optional<std::string> error;
    if (reply.isSuccess()) {
        if (reply.hasData()) initWithJsonData(reply.data());
        else error = ReplyEnvelope::kServerDataError;
    } else {
        error = reply.msg();
        platform::logf("msg: {}", *error);
    }
    m_errorMsg = error;
    if (auto d = delegate()) d->loadPushMessageListDidFinishLoadingWithResult(*this, error);
}
