/*
 * Requests guest login data with a GET and passes the reply text, or the error, to the delegate.
 * Each load drops the request before it, and so does destruction. The reply is masked for the log
 * alone; the delegate receives it unaltered.
 */
#include "core/web/GuestLoginData.h"

#include "core/session/ServiceRoots.h"
#include "platform/foundation/Log.h"

namespace {

// The reply as the log shows it: the password never in clear.
std::string maskedReply(std::string text) {
    static constexpr std::string_view kOpen = "<pass>";
    static constexpr std::string_view kClose = "</pass>";
    size_t from = 0;
    while ((from = text.find(kOpen, from)) != std::string::npos) {
        // Moves past the tag just found, so the next search cannot find it again and the loop
        // ends.
        from += kOpen.size();
        const size_t to = text.find(kClose, from);
        // Without a closing tag, everything to the end of the text is masked.
        text.replace(from, (to == std::string::npos ? text.size() : to) - from, "****");
    }
    return text;
}

}  // namespace

GuestLoginData::~GuestLoginData() {
    if (m_request) m_request->disconnect();
}

void GuestLoginData::loadDataFromNetSIntroducerSStage(const std::optional<std::string>& url,
                                                      const std::string& introducer, const std::string& stage) {
    platform::log("GuestLoginData loadDataFromNet...");
    const std::string address = url && !url->empty() ? *url : ServiceRoots::webRoot() + kDefaultPath;
    platform::logf("getGuestLoginData: {}\n", address);
    if (m_request) m_request->disconnect();
    // shared_from_this needs this object to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        address, "GET",
        platform::Value::dictionary({{"introducer", platform::Value(introducer)}, {"stage", platform::Value(stage)}}),
        PRequest::kPostDataForm, {}, shared_from_this());
    m_request->connect();
}

void GuestLoginData::requestDidFailWithError(PRequest&, const std::string& error) {
    platform::logf("GuestLoginData failed: {}", error);
    // The delegate is fetched at the moment of the answer, and with none set the result is just
    // logged.
    if (auto d = delegate()) d->loadGuestLoginDataDidFailWithError(*this, error);
}

void GuestLoginData::requestDidFinishLoadingWithResult(PRequest&, const std::string& data) {
    platform::logf("GuestLoginData result: {}", maskedReply(data));
    if (auto d = delegate()) d->loadGuestLoginDataDidReceiveData(*this, data);
}
