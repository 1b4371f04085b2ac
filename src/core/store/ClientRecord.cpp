/*
 * Posts a user's device record to the web service and turns the reply into one delegate call. A
 * failed request, or a reply that is not a JSON object, goes to the fail callback. A JSON object
 * goes to the finish callback, with an error text when the service refused the update.
 */
#include "core/store/ClientRecord.h"

#include "core/CoreTexts.h"
#include "core/session/ServiceRoots.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Log.h"

using platform::Value;

void ClientRecord::updateClientRecordSetDeviceTokenSetIsReceiveLevel(int64_t uid,
                                                                     const std::optional<std::string>& deviceToken,
                                                                     bool isReceive, int level) {
    platform::log("updateClientRecord by uid, DeviceToken, IsReceive...");
    platform::logf("updateClientRecord uid = {}, DeviceToken = {}, level = {}", uid,
                   platform::maskedSecret(deviceToken.has_value()), level);
    Value params = Value::dictionary({{"UID", std::to_string(uid)}});
    if (deviceToken) {
        params.set("DeviceToken", *deviceToken);
        params.set("is_receive", isReceive ? "1" : "0");
        params.set("level", std::to_string(level));
    }
    // One request at a time: the earlier one is disconnected before its pointer is replaced.
    // shared_from_this() needs this object to be held by a shared_ptr, as make() provides.
    if (m_request) m_request->disconnect();
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + kPath, "POST", std::move(params), PRequest::kPostDataMultipart, {},
        shared_from_this());
    m_request->connect();
}

void ClientRecord::requestDidFailWithError(PRequest&, const std::string& error) {
    if (auto d = delegate()) d->updateClientRecordDidFailWithError(*this, error);
}

void ClientRecord::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    platform::log("update client record[device token] parserUpdateJsonData...");
    platform::logf("jsonString: {}", data);
    const auto reply = request.takeReply(data);
    if (!reply.isJson()) {
        if (auto d = delegate()) d->updateClientRecordDidFailWithError(*this, reply.parseError());
        return;
    }
    if (!reply.isObject()) {
        if (auto d = delegate()) d->updateClientRecordDidFailWithError(*this, std::nullopt);
        return;
    }
    // Data with result "true" leaves the error empty; result "false" gives kUpdateFailed. Success
    // without data gives kServerDataError, and a reply without success gives kUpdateFailed.
    std::optional<std::string> error;
    if (reply.isSuccess() && reply.hasData()) {
        const std::string result = reply.data().get("result").stringValue();
        platform::logf("update result: {}", result);
        if (result != "true") error = kUpdateFailed;
    } else if (reply.isSuccess()) {
        error = texts::kServerDataError;
    } else {
        error = kUpdateFailed;
    }
    // Stored before the delegate is told, so errorMsg() already matches the argument it receives.
    m_errorMsg = error;
    if (auto d = delegate()) d->updateClientRecordDidFinishUpdateWithResult(*this, error);
}
