/*
 * Posts a user report as a multipart form and turns the reply into one call on the delegate. The
 * object is itself the request's delegate: addReportData starts the exchange, and one of the two
 * request callbacks ends it. Transport errors and unreadable replies go to the fail call, while a
 * readable object goes to the finish call, with an error text unless the report was accepted.
 */
#include "core/web/ReportAPI.h"

#include "core/session/ServiceRoots.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Log.h"

using platform::Value;

void ReportAPI::addReportData(const std::shared_ptr<ReportData>& data) {
    if (!data) return;
    platform::log("addReportData by tReportData...");
    auto text = [](const ReportData::Text& t) { return Value(t.value_or(std::string())); };
    Value params = Value::dictionary({
        {"user_id", text(data->userId())},
        {"user_name", text(data->userName())},
        {"user_email", text(data->userEMail())},
        {"report_user_id", text(data->reportUserId())},
        {"report_user_name", text(data->reportUserName())},
        {"report_type", text(data->reportType())},
        {"report_content", text(data->reportContent())},
    });
    // A report still under way is disconnected before its pointer is replaced, so a new report
    // takes the place of the old one.
    if (m_request) m_request->disconnect();
    // shared_from_this() needs an object owned by a shared_ptr, as make() gives.
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + kPath, "POST", std::move(params), PRequest::kPostDataMultipart, {},
        shared_from_this());
    // Both encodings are set before connect(), which starts the exchange.
    m_request->setCfStringEncoding(platform::TextEncoding::Gb18030);
    m_request->setPRequestStringEncoding(platform::TextEncoding::Gb18030);
    m_request->connect();
}

void ReportAPI::requestDidFailWithError(PRequest&, const std::string&) {
    if (auto d = delegate()) d->doAddReportDataFailWithError("request didFailWithError...");
}

void ReportAPI::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    platform::log("add report data parserJsonData...");
    platform::logf("jsonString: {}", data);
    const auto reply = request.takeReply(data);
    if (!reply.isJson()) {
        if (auto d = delegate()) d->doAddReportDataFailWithError("parserJsonData objectWithString error...");
        return;
    }
    if (!reply.isObject()) {
        if (auto d = delegate()) d->doAddReportDataFailWithError("data from server error...");
        return;
    }
    std::optional<std::string> error;
    // The success code alone is not enough: code "A00006" with a "result" of "false" still ends as
    // kReportFailed.
    if (reply.isSuccess() && reply.hasData() && reply.data().get("result").stringValue() == "true") {
        platform::logf("update result: {}", reply.data().get("result").stringValue());
    } else {
        error = kReportFailed;
    }
    // Stored before the delegate is called, so errorMsg() already matches the result inside the
    // callback.
    m_errorMsg = error;
    if (auto d = delegate()) d->doAddReportDataFinishWithResult(error);
}
