#include "debate/models/BKTopicListLoader.h"

#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "debate/models/Brisko.h"
#include "platform/foundation/Log.h"

#include <exception>

using platform::Value;

BKTopicListLoader::~BKTopicListLoader() { stopRequest(); }

void BKTopicListLoader::stopRequest() {
    if (!m_request) return;
    m_request->setDelegate(nullptr);
    m_request->disconnect();
    m_request.reset();
}

void BKTopicListLoader::send(std::string_view path, Value query, platform::TextEncoding encoding) {
    auto self = weak_from_this().lock();
    if (!self) return;  // only a shared loader can receive its request's callbacks
    stopRequest();
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + std::string(path), "GET", std::move(query), PRequest::kPostDataForm, {}, self);
    m_request->setCfStringEncoding(encoding);
    m_request->setPRequestStringEncoding(encoding);
    m_request->connect();
}

void BKTopicListLoader::readTotalAndRooms(const Value& data) {
    m_totalNumber = data.get("totalNumber").intValue();
    if (!data.contains("results")) return;
    std::vector<std::shared_ptr<Room>> rooms;
    for (const Value& item : data.get("results").arrayValue()) rooms.push_back(Room::initBKRoomWithJsonData(item));
    m_rooms = std::move(rooms);
}

void BKTopicListLoader::requestDidFailWithError(PRequest& /*request*/, const std::string& error) {
    auto keep = weak_from_this().lock();
    reportFail(error);
}

void BKTopicListLoader::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    auto keep = weak_from_this().lock();
    handleResponseData(data, request.takeReply(data));
}

void BKTopicListLoader::handleResponseData(const std::string& data, const ReplyEnvelope& reply) {
    reportJson(data);
    parserJsonData(reply);
}

void BKTopicListLoader::parserJsonData(const ReplyEnvelope& reply) {
    try {
        m_errorMsg.reset();
        ReplyEnvelope::handle(
            reply, [this](const std::optional<std::string>& error) { reportFail(error); },
            [this](const Value& data) { initWithJsonData(data); },
            [this](std::optional<std::string> error) {
                m_errorMsg = std::move(error);
                reportFinish(m_errorMsg);
            });
    } catch (const std::exception&) {
        platform::log("[BKRoomList] parser JsonData failed...please check!");
    }
}

namespace {

std::shared_ptr<Room> copyOfTopic(const Room& room) {
    auto copy = room.copyOfListing();
    copy->setBkTitle(room.bkTitle());
    copy->setIsHistory(room.isHistory());
    copy->setBkIconUrl(room.bkIconUrl());
    copy->setBkTopicId(room.bkTopicId());
    copy->setBkMainUserId(room.bkMainUserId());
    copy->setBkMasterId(room.bkMasterId());
    copy->setBkStatus(room.bkStatus());
    copy->setPlayNum(room.playNum());
    copy->setVideoUrl(room.videoUrl());
    copy->setAudioUrl(room.audioUrl());
    copy->setCoverState(room.coverState());
    return copy;
}

}  // namespace

void BKTopicListLoader::appendCopiesByState(std::vector<std::shared_ptr<Room>>& out) const {
    for (const int32_t state : {Brisko::kStateLive, Brisko::kStateNotBegun, Brisko::kStateOver})
        for (const auto& room : m_rooms)
            if (room && room->bkStatus() == state) out.push_back(copyOfTopic(*room));
}
