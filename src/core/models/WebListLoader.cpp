/*
 * Sends a model's request and turns its outcome into reports. A finished exchange runs through
 * takeReply(), handleResponseData() and parserJsonData(), whose callbacks fill the model or
 * report; a failed exchange goes straight to reportFail(). m_request stays set after a reply,
 * until the next send() or the destructor stops it.
 */
#include "core/models/WebListLoader.h"

#include "core/session/ServiceRoots.h"
#include "core/web/PRequest.h"
#include "platform/foundation/Log.h"

#include <exception>

using platform::Value;

WebListLoader::~WebListLoader() { stopRequest(); }

void WebListLoader::stopRequest() {
    if (!m_request) return;
    // The delegate goes first, so nothing that disconnect() sets off can call back into this
    // model, which may be in its destructor.
    m_request->setDelegate(nullptr);
    m_request->disconnect();
    m_request.reset();
}

void WebListLoader::send(std::string_view path, std::string_view method, Value params,
                         platform::TextEncoding encoding) {
    auto self = weak_from_this().lock();
    if (!self) return;  // only a shared model can receive its request's callbacks
    // The request of an earlier load is stopped and silenced: only the latest load reports.
    stopRequest();
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + std::string(path), std::string(method), std::move(params), PRequest::kPostDataForm,
        {}, self);
    m_request->setCfStringEncoding(encoding);
    m_request->setPRequestStringEncoding(encoding);
    m_request->connect();
}

void WebListLoader::requestDidFailWithError(PRequest& /*request*/, const std::string& error) {
    auto keep = weak_from_this().lock();
    reportFail(error);
}

void WebListLoader::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    // A delegate may drop the last pointer to the model inside a report; this one keeps it alive,
    // as parserJsonData() still uses its members after reportJson().
    auto keep = weak_from_this().lock();
    handleResponseData(data, request.takeReply(data));
}

void WebListLoader::handleResponseData(const std::string& data, const ReplyEnvelope& reply) {
    reportJson(data);
    parserJsonData(reply);
}

void WebListLoader::parserJsonData(const ReplyEnvelope& reply) {
    try {
        platform::log("parserJsonData...");
        // A refusal of an earlier load must not turn this one into a failure.
        m_errorMsg.reset();
        ReplyEnvelope::handle(
            reply,
            [this](const std::optional<std::string>& error) {
                if (error) platform::logf("parserError: {}", *error);
                // The text goes only to the delegate; errorMsg() stays none, as reset above.
                reportFail(error);
            },
            [this](const Value& data) { initWithJsonData(data); },
            [this](std::optional<std::string> error) {
                // Stored first, so errorMsg() agrees with the argument while the delegate runs.
                // The argument refers to the member, so it changes with it.
                m_errorMsg = std::move(error);
                reportFinish(m_errorMsg);
            });
    } catch (const std::exception&) {
        platform::logf("[{}] parser JsonData failed...please check!", m_name);
    }
}
