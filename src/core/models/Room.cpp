/*
 * Builds rooms from JSON and runs two web calls on a room's favourite entry, one that creates it
 * and one that asks for it. Plain and debate rooms share one reader for their common keys. Each
 * call replaces the room's earlier request and makes the room the delegate of the new one. A reply
 * passes through handleResponseData to parserJsonData, which leaves the outcome in m_errorMsg and
 * reports it. The delegate is looked up afresh before each report, since it may have gone in the
 * meantime.
 */
#include "core/models/Room.h"

#include "core/CoreTexts.h"
#include "core/session/ServiceRoots.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"

#include <exception>

using platform::log;
using platform::logf;
using platform::Value;

namespace {

// A room name travels as Base64 of its UTF-8 bytes; anything that does not decode to UTF-8
// text gives the empty name.
std::string decodeTitle(const Value& value) {
    if (!value.isString()) return {};
    auto bytes = platform::base64Decode(value.string());
    if (!bytes || !platform::isValidUtf8(*bytes)) return {};
    return std::move(*bytes);
}

}  // namespace

Room::~Room() {
    // The room is taken off the request before the request is ended, so that nothing the request
    // does afterwards calls into a destroyed room.
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->disconnect();
    }
}

void Room::readRoomFields(const Value& json) {
    m_roomId = json.get("roomid").longLongValue();
    m_title = decodeTitle(json.get("title"));
    m_iconUrl = json.get("icon").stringValue();
    m_dxIp = json.get("dxip").stringValue();
    m_wtIp = json.get("wtip").stringValue();
    m_port = json.get("port").stringValue();
    m_maxNumber = json.get("maxNumber").longLongValue();
    m_memberCount = json.get("number").longLongValue();
    m_roomClassId = json.get("classid").longLongValue();
}

std::shared_ptr<Room> Room::initWithJsonData(const Value& json) {
    auto room = std::make_shared<Room>();
    if (json.isNull()) return room;
    // An exception midway keeps the fields read so far and leaves the rest at their defaults. The
    // caller gets a room in either case, not null.
    try {
        room->readRoomFields(json);
    } catch (const std::exception&) {
        log("create Room by json data failed...please check!");
    }
    return room;
}

std::shared_ptr<Room> Room::initBKRoomWithJsonData(const Value& json) {
    auto room = std::make_shared<Room>();
    if (json.isNull()) return room;
    try {
        // The room's own data sits in the inner "Room" object and the topic's in the outer one.
        // Both have an "icon": the inner goes to m_iconUrl, the outer to m_bkIconUrl.
        const Value& inner = json.get("Room");
        room->readRoomFields(inner);
        room->m_bkMasterId = inner.get("masterid").longLongValue();
        room->m_bkTitle = json.get("gttitle").stringValue();
        room->m_bkTopicId = json.get("id").stringValue();
        room->m_bkIconUrl = json.get("icon").stringValue();
        room->m_bkMainUserId = json.get("mainuidx").longLongValue();
        room->m_bkStatus = json.get("state").intValue();
        // A state of 0 or below counts as history, 1 or above does not.
        room->m_isHistory = room->m_bkStatus < 1;
        room->m_playNum = json.get("play_num").longLongValue();
        room->m_videoUrl = json.get("video_url").stringValue();
        room->m_audioUrl = json.get("voice_url").stringValue();
        room->m_coverState = json.get("CoverState").stringValue();
    } catch (const std::exception&) {
        log("create Room by json data failed...please check!");
    }
    return room;
}

// Copies the listing fields and the visit time only. The debate fields, delegate, request and
// error text stay at their defaults, so the copy does not share a running call or report to this
// room's delegate.
std::shared_ptr<Room> Room::copyOfListing() const {
    auto copy = std::make_shared<Room>();
    copy->m_roomId = m_roomId;
    copy->m_title = m_title;
    copy->m_iconUrl = m_iconUrl;
    copy->m_dxIp = m_dxIp;
    copy->m_wtIp = m_wtIp;
    copy->m_port = m_port;
    copy->m_maxNumber = m_maxNumber;
    copy->m_memberCount = m_memberCount;
    copy->m_roomClassId = m_roomClassId;
    copy->m_visitTime = m_visitTime;
    return copy;
}

void Room::setDelegate(const std::shared_ptr<RoomDelegate>& delegate) {
    m_delegate = delegate;
    if (delegate) {
        // Records the delegate's concrete class when it is set; liveDelegate compares against it
        // before each use.
        m_originalClass = std::type_index(typeid(*delegate));
    } else {
        m_originalClass.reset();
    }
}

// Gives null when no delegate is set, when it is gone, or when its class differs from the recorded
// one; callers then skip the report. The returned pointer keeps the delegate alive during the
// call.
std::shared_ptr<RoomDelegate> Room::liveDelegate() const {
    auto delegate = m_delegate.lock();
    if (!delegate || !m_originalClass || std::type_index(typeid(*delegate)) != *m_originalClass) return nullptr;
    return delegate;
}

void Room::start(std::shared_ptr<PRequest> request) {
    // The earlier request loses its delegate before it is ended, so a late reply to it is not
    // taken for the answer to the new one.
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->disconnect();
    }
    m_request = std::move(request);
    m_request->disconnect();
    m_request->connect();
}

void Room::createFavoriteRoomSetRoomId(int64_t uid, int64_t roomId) {
    log("createFavoriteRoom by uid and rid...");
    auto self = weak_from_this().lock();
    if (!self) return;  // only a shared room can receive its request's callbacks
    Value params = Value::dictionary({{"uid", std::to_string(uid)}, {"id", std::to_string(roomId)}});
    start(PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + "favorites/create.aspx?", "POST", std::move(params), PRequest::kPostDataMultipart, {},
        self));
}

void Room::getFavoriteRoomRoomId(int64_t uid, int64_t roomId) {
    // Without a shared owner the lock gives null and no request is sent, as in
    // createFavoriteRoomSetRoomId.
    auto self = weak_from_this().lock();
    if (!self) return;
    // Uses the same page as the create call, told apart by "action=get". The address carries the
    // whole query, so the params stay empty.
    const std::string url = ServiceRoots::webRoot() + "favorites/create.aspx?action=get&uid=" + std::to_string(uid) +
                            "&id=" + std::to_string(roomId);
    logf("strUrl = {}", platform::maskedAddress(url));
    start(PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        url, "GET", Value(), PRequest::kPostDataForm, {}, self));
}

void Room::requestDidFailWithError(PRequest& /*request*/, const std::string& error) {
    // Holds the room for the whole callback, because the delegate may drop the last other
    // reference to it while being told.
    auto keep = weak_from_this().lock();
    if (auto delegate = liveDelegate()) delegate->createFavoriteRoomDidFailWithError(*this, error);
}

void Room::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    auto keep = weak_from_this().lock();
    handleResponseData(data, request.takeReply(data));
}

void Room::handleResponseData(const std::string& data, const ReplyEnvelope& reply) {
    if (auto delegate = liveDelegate()) delegate->createFavoriteRoomDidReceiveJsonData(*this, data);
    log("Room parserJsonData...");
    logf("jsonString: {}", data);
    parserJsonData(reply);
}

void Room::parserJsonData(const ReplyEnvelope& reply) {
    // The block also spans the delegate calls, so a std::exception thrown by a listener is logged
    // here and goes no further.
    try {
        // Each reply speaks for itself: an earlier refusal is not reported again.
        m_errorMsg.reset();
        if (!reply.isJson()) {
            if (auto delegate = liveDelegate()) delegate->createFavoriteRoomDidFailWithError(*this, reply.parseError());
            return;
        }
        // JSON that is not an object has no parser error to pass on, so the delegate gets none.
        if (!reply.isObject()) {
            if (auto delegate = liveDelegate()) delegate->createFavoriteRoomDidFailWithError(*this, std::nullopt);
            return;
        }
        if (reply.isSuccess()) {
            if (reply.hasData()) {
                // A successful envelope is not enough: "result" must also read "true", otherwise
                // the fixed failure text is set.
                if (reply.data().get("result").stringValue() != "true") m_errorMsg = kFavoriteFailed;
            } else {
                m_errorMsg = texts::kServerDataError;
            }
        } else {
            m_errorMsg = reply.msg();
            logf("msg: {}", *m_errorMsg);
        }
        // Both calls report here. No text means success; otherwise it is the service's message or
        // one of the two fixed texts.
        if (auto delegate = liveDelegate()) delegate->createFavoriteRoomDidFinishLoadingWithResult(*this, m_errorMsg);
    } catch (const std::exception&) {
        log("parser JsonData failed...please check!");
    }
}
