#pragma once
// One room: a room of the hall lists, searches, favourites and recent visits, or the room of
// a debate topic with the topic beside it. A Room also marks itself as a favourite of a user
// through the web service and reports to its RoomDelegate. Main thread only.
//
//   auto room = Room::initWithJsonData(item);           // an item of a room list
//   auto topic = Room::initBKRoomWithJsonData(object);  // a debate topic object
//   room->setDelegate(screen);
//   room->createFavoriteRoomSetRoomId(uid, room->roomId());

#include "core/models/RoomDelegate.h"
#include "core/web/PRequestDeletegate.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

class PRequest;

class Room : public PRequestDeletegate, public std::enable_shared_from_this<Room> {
public:
    // The refusal text of a favourite the service did not store.
    static constexpr const char* kFavoriteFailed = "收藏房间失败";

    Room() = default;
    ~Room() override;
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // From a room item: "roomid", "title" (Base64 of the UTF-8 name), "icon", "dxip", "wtip",
    // "port", "maxNumber", "number", "classid". A null value leaves the room empty.
    static std::shared_ptr<Room> initWithJsonData(const platform::Value& json);
    // From a debate-topic object: the room under "Room" (with "masterid"), the topic beside it.
    static std::shared_ptr<Room> initBKRoomWithJsonData(const platform::Value& json);
    // A new room with this one's listing fields (number, title, icon, addresses and port, sizes,
    // category, visit time); no delegate, request or topic.
    std::shared_ptr<Room> copyOfListing() const;

    // Marks the room as a favourite of the user (multipart POST of "uid" and "id").
    void createFavoriteRoomSetRoomId(int64_t uid, int64_t roomId);
    // Asks whether the room is a favourite of the user.
    void getFavoriteRoomRoomId(int64_t uid, int64_t roomId);
    // Reads a favourite reply and reports it.
    // `reply` is `data` read as JSON.
    void handleResponseData(const std::string& data, const ReplyEnvelope& reply);
    void parserJsonData(const ReplyEnvelope& reply);

    // Not owned. The callbacks reach it only while it lives and is still of the class it
    // had when it was set.
    void setDelegate(const std::shared_ptr<RoomDelegate>& delegate);
    std::shared_ptr<RoomDelegate> delegate() const { return m_delegate.lock(); }
    const std::shared_ptr<PRequest>& request() const { return m_request; }

    // PRequestDeletegate
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

    int64_t roomId() const { return m_roomId; }
    void setRoomId(int64_t v) { m_roomId = v; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string v) { m_title = std::move(v); }
    const std::string& iconUrl() const { return m_iconUrl; }
    void setIconUrl(std::string v) { m_iconUrl = std::move(v); }
    const std::string& dxIp() const { return m_dxIp; }
    void setDxIp(std::string v) { m_dxIp = std::move(v); }
    const std::string& wtIp() const { return m_wtIp; }
    void setWtIp(std::string v) { m_wtIp = std::move(v); }
    const std::string& port() const { return m_port; }
    void setPort(std::string v) { m_port = std::move(v); }
    int64_t maxNumber() const { return m_maxNumber; }
    void setMaxNumber(int64_t v) { m_maxNumber = v; }
    int64_t memberCount() const { return m_memberCount; }
    void setMemberCount(int64_t v) { m_memberCount = v; }
    int64_t roomClassId() const { return m_roomClassId; }
    void setRoomClassId(int64_t v) { m_roomClassId = v; }
    int32_t visitTime() const { return m_visitTime; }
    void setVisitTime(int32_t v) { m_visitTime = v; }
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    void setErrorMsg(std::optional<std::string> v) { m_errorMsg = std::move(v); }
    bool isHistory() const { return m_isHistory; }
    void setIsHistory(bool v) { m_isHistory = v; }
    const std::string& bkTitle() const { return m_bkTitle; }
    void setBkTitle(std::string v) { m_bkTitle = std::move(v); }
    const std::string& bkTopicId() const { return m_bkTopicId; }
    void setBkTopicId(std::string v) { m_bkTopicId = std::move(v); }
    const std::string& bkIconUrl() const { return m_bkIconUrl; }
    void setBkIconUrl(std::string v) { m_bkIconUrl = std::move(v); }
    int32_t bkStatus() const { return m_bkStatus; }
    void setBkStatus(int32_t v) { m_bkStatus = v; }
    const std::string& videoUrl() const { return m_videoUrl; }
    void setVideoUrl(std::string v) { m_videoUrl = std::move(v); }
    const std::string& audioUrl() const { return m_audioUrl; }
    void setAudioUrl(std::string v) { m_audioUrl = std::move(v); }
    const std::string& coverState() const { return m_coverState; }
    void setCoverState(std::string v) { m_coverState = std::move(v); }
    int64_t bkMainUserId() const { return m_bkMainUserId; }
    void setBkMainUserId(int64_t v) { m_bkMainUserId = v; }
    int64_t bkMasterId() const { return m_bkMasterId; }
    void setBkMasterId(int64_t v) { m_bkMasterId = v; }
    int64_t playNum() const { return m_playNum; }
    void setPlayNum(int64_t v) { m_playNum = v; }

private:
    void readRoomFields(const platform::Value& json);
    void start(std::shared_ptr<PRequest> request);
    std::shared_ptr<RoomDelegate> liveDelegate() const;

    int64_t m_roomId = 0;
    std::string m_title;
    std::string m_iconUrl;
    std::string m_dxIp;
    std::string m_wtIp;
    std::string m_port;
    int64_t m_maxNumber = 0;
    int64_t m_memberCount = 0;
    int64_t m_roomClassId = 0;
    int32_t m_visitTime = 0;
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    std::weak_ptr<RoomDelegate> m_delegate;
    std::optional<std::type_index> m_originalClass;
    bool m_isHistory = false;
    std::string m_bkTitle;
    std::string m_bkTopicId;
    std::string m_bkIconUrl;
    int32_t m_bkStatus = 0;
    std::string m_videoUrl;
    std::string m_audioUrl;
    std::string m_coverState;
    int64_t m_bkMainUserId = 0;
    int64_t m_bkMasterId = 0;
    int64_t m_playNum = 0;
};
