#include "core/models/RoomList.h"

#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Log.h"

#include <exception>

using platform::log;
using platform::logf;
using platform::Value;

RoomList::~RoomList() {
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->disconnect();
    }
}

void RoomList::initWithJsonData(const Value& data) {
    try {
        m_totalNumber = data.get("totalNumber").intValue();
        if (data.contains("results")) {
            const Value& results = data.get("results");
            std::vector<std::shared_ptr<Room>> rooms;
            rooms.reserve(results.size());
            for (const Value& item : results.arrayValue()) rooms.push_back(Room::initWithJsonData(item));
            m_rooms = std::move(rooms);
        }
    } catch (const std::exception&) {
        log("create RoomList by json data failed...please check!");
    }
}

void RoomList::load(std::string_view path, std::string_view method, Value params, platform::TextEncoding encoding) {
    auto self = weak_from_this().lock();
    if (!self) return;  // only a shared list can receive its request's callbacks
    // The request of an earlier load is stopped and silenced: only the latest load reports.
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->disconnect();
    }
    params.set("type", "2");
    m_request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + std::string(path), std::string(method), std::move(params), PRequest::kPostDataForm,
        {}, self);
    m_request->setCfStringEncoding(encoding);
    m_request->setPRequestStringEncoding(encoding);
    m_request->disconnect();
    m_request->connect();
}

void RoomList::loadDataFromNetSetRoomClassId(int64_t uid, int64_t roomClassId) {
    log("RoomList loadDataFromNet by uid and cid...");
    m_roomClassId = roomClassId;
    load("RoomList/getRoomList.aspx", "GET",
         Value::dictionary({{"uid", std::to_string(uid)}, {"cid", std::to_string(roomClassId)}}));
}

void RoomList::loadDataFromNetSetRoomClassIdSetPageSetCount(int64_t uid, int64_t roomClassId, int32_t page,
                                                            int32_t count) {
    log("RoomList loadDataFromNet by uid, cid, page and count...");
    load("RoomList/getRoomList.aspx", "GET",
         Value::dictionary({{"uid", std::to_string(uid)},
                            {"cid", std::to_string(roomClassId)},
                            {"page", std::to_string(page)},
                            {"count", std::to_string(count)}}));
}

void RoomList::loadDataFromNetBySearch(std::string_view key) {
    log("loadDataFromNetBySearch by id or name...");
    load("RoomList/searchRooms.aspx", "GET", Value::dictionary({{"key", Value(key)}}), platform::TextEncoding::Gb18030);
}

void RoomList::loadFavoriteRooms(int64_t uid) {
    log("loadFavoriteRooms by uid...");
    load("RoomList/getFavoriteRoomList.aspx", "GET", Value::dictionary({{"uid", std::to_string(uid)}}));
}

void RoomList::loadFavoriteRoomsSetPageSetCount(int64_t uid, int32_t page, int32_t count) {
    log("loadFavoriteRooms by uid, page, and count...");
    load("RoomList/getFavoriteRoomList.aspx", "GET",
         Value::dictionary(
             {{"uid", std::to_string(uid)}, {"page", std::to_string(page)}, {"count", std::to_string(count)}}));
}

void RoomList::loadRecentVisitRoomsSetIDS(int64_t uid, std::string_view ids) {
    log("loadRecentVisitRooms by uid and ids...");
    load("RoomList/getRecentVisitRoomList.aspx", "POST",
         Value::dictionary({{"uid", std::to_string(uid)}, {"ids", Value(ids)}}));
}

void RoomList::requestDidFailWithError(PRequest& /*request*/, const std::string& error) {
    auto keep = weak_from_this().lock();
    if (auto delegate = m_delegate.lock()) delegate->loadRoomListDidFailWithError(*this, error);
}

void RoomList::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    auto keep = weak_from_this().lock();
    handleResponseData(data, request.takeReply(data));
}

void RoomList::handleResponseData(const std::string& data, const ReplyEnvelope& reply) {
    if (auto delegate = m_delegate.lock()) delegate->loadRoomListDidReceiveJsonData(*this, data);
    parserJsonData(reply);
}

void RoomList::parserJsonData(const ReplyEnvelope& reply) {
    try {
        log("parserJsonData...");
        m_errorMsg.reset();
        ReplyEnvelope::handle(
            reply,
            [this](const std::optional<std::string>& error) {
                if (auto delegate = m_delegate.lock()) delegate->loadRoomListDidFailWithError(*this, error);
            },
            [this](const Value& data) { initWithJsonData(data); },
            [this](std::optional<std::string> error) {
                m_errorMsg = std::move(error);
                if (auto delegate = m_delegate.lock())
                    delegate->loadRoomListDidFinishLoadingWithResult(*this, m_errorMsg);
            });
    } catch (const std::exception&) {
        log("[RoomList] parser JsonData failed...please check!");
    }
}
