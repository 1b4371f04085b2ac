#include "core/models/RoomClassList.h"

#include "core/session/ServiceRoots.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Log.h"

#include <exception>

using platform::log;
using platform::logf;
using platform::Value;

RoomClassList::~RoomClassList() {
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->disconnect();
    }
}

void RoomClassList::initWithJsonData(const Value& data) {
    try {
        m_totalNumber = data.get("totalNumber").intValue();
        if (data.contains("results")) {
            const Value& results = data.get("results");
            std::vector<RoomClass> classes;
            classes.reserve(results.size());
            for (const Value& item : results.arrayValue()) classes.emplace_back(item);
            logf("results size = {}", classes.size());
            m_roomClasses = std::move(classes);
        }
    } catch (const std::exception&) {
        log("create RoomClassList by json data failed...please check!");
    }
}

void RoomClassList::load(Value params) {
    auto self = weak_from_this().lock();
    if (!self) return;  // only a shared list can receive its request's callbacks
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->disconnect();
    }
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + "RoomList/getRoomClasses.aspx", "GET", std::move(params), PRequest::kPostDataForm, {},
        self);
    m_request->disconnect();
    m_request->connect();
}

void RoomClassList::loadDataFromNetKType(int64_t uid, int32_t type) {
    log("RoomClassList loadDataFromNet by uid...");
    Value params = Value::dictionary({{"uid", std::to_string(uid)}});
    if (type >= 1) params.set("type", std::to_string(type));
    load(std::move(params));
}

void RoomClassList::loadDataFromNetSetPageSetCount(int64_t uid, int32_t page, int32_t count) {
    log("RoomClassList loadDataFromNet by uid...");
    load(Value::dictionary(
        {{"uid", std::to_string(uid)}, {"page", std::to_string(page)}, {"count", std::to_string(count)}}));
}

void RoomClassList::requestDidFailWithError(PRequest& /*request*/, const std::string& error) {
    auto keep = weak_from_this().lock();
    if (auto delegate = m_delegate.lock()) delegate->loadRoomClassListDidFailWithError(*this, error);
}

void RoomClassList::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    auto keep = weak_from_this().lock();
    handleResponseData(data, request.takeReply(data));
}

void RoomClassList::handleResponseData(const std::string& data, const ReplyEnvelope& reply) {
    if (auto delegate = m_delegate.lock()) delegate->loadRoomClassListDidReceiveJsonData(*this, data);
    parserJsonData(reply);
}

void RoomClassList::parserJsonData(const ReplyEnvelope& reply) {
    try {
        log("parserJsonData...");
        // A refusal of an earlier load must not turn this one into a failure.
        m_errorMsg.reset();
        ReplyEnvelope::handle(
            reply,
            [this](const std::optional<std::string>& error) {
                if (error) logf("parserError: {}", *error);
                if (auto delegate = m_delegate.lock()) delegate->loadRoomClassListDidFailWithError(*this, error);
            },
            [this](const Value& data) { initWithJsonData(data); },
            [this](std::optional<std::string> error) {
                m_errorMsg = std::move(error);
                if (auto delegate = m_delegate.lock())
                    delegate->loadRoomClassListDidFinishLoadingWithResult(*this, m_errorMsg);
            });
    } catch (const std::exception&) {
        log("[Room] parser JsonData failed...please check!");
    }
}
