#pragma once
// The room categories of the hall, loaded from the web service. One request at a time: a new
// load stops the one before, so only the latest load reports to the delegate. Main thread only.
//
//   auto classes = std::make_shared<RoomClassList>();
//   classes->setDelegate(hall);
//   classes->loadDataFromNetKType(uid, 0);
//   ... hall->loadRoomClassListDidFinishLoadingWithResult(list, errorMsg): none = success,
//       list.roomClasses() in the reply's order.

#include "core/models/RoomClass.h"
#include "core/models/RoomClassListDelegate.h"
#include "core/web/PRequestDeletegate.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PRequest;

class RoomClassList : public PRequestDeletegate, public std::enable_shared_from_this<RoomClassList> {
public:
    RoomClassList() = default;
    // From a list's "data" object.
    explicit RoomClassList(const platform::Value& data) { initWithJsonData(data); }
    ~RoomClassList() override;
    RoomClassList(const RoomClassList&) = delete;
    RoomClassList& operator=(const RoomClassList&) = delete;

    // Fills from a list's "data": totalNumber, and the categories when "results" is there.
    void initWithJsonData(const platform::Value& data);

    // GET RoomList/getRoomClasses.aspx with "uid" and, for a type of 1 or more, "type".
    void loadDataFromNetKType(int64_t uid, int32_t type);
    // The same with "uid", "page" and "count".
    void loadDataFromNetSetPageSetCount(int64_t uid, int32_t page, int32_t count);
    // `reply` is `data` read as JSON.
    void handleResponseData(const std::string& data, const ReplyEnvelope& reply);
    void parserJsonData(const ReplyEnvelope& reply);

    // Not owned.
    void setDelegate(const std::shared_ptr<RoomClassListDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<RoomClassListDelegate> delegate() const { return m_delegate.lock(); }
    const std::shared_ptr<PRequest>& request() const { return m_request; }

    int32_t totalNumber() const { return m_totalNumber; }
    void setTotalNumber(int32_t v) { m_totalNumber = v; }
    const std::vector<RoomClass>& roomClasses() const { return m_roomClasses; }
    void setRoomClasses(std::vector<RoomClass> v) { m_roomClasses = std::move(v); }
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    void setErrorMsg(std::optional<std::string> v) { m_errorMsg = std::move(v); }

    // PRequestDeletegate
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    void load(platform::Value params);

    int32_t m_totalNumber = 0;
    std::vector<RoomClass> m_roomClasses;
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    std::weak_ptr<RoomClassListDelegate> m_delegate;
};
