#pragma once
// What the two debate topic loaders share: one GET under the web root at a time (a new load
// stops and silences the one in flight, and a released loader silences its request), and the
// reading of the reply envelope into the loader's fields and the delegate's three reports.
// Main thread only.

#include "core/web/PRequestDeletegate.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PRequest;
class Room;

class BKTopicListLoader : public PRequestDeletegate, public std::enable_shared_from_this<BKTopicListLoader> {
public:
    ~BKTopicListLoader() override;
    BKTopicListLoader(const BKTopicListLoader&) = delete;
    BKTopicListLoader& operator=(const BKTopicListLoader&) = delete;

    // Fills the loader from a reply's "data".
    virtual void initWithJsonData(const platform::Value& data) = 0;
    // Hands the reply text to the delegate, then reads it.
    // `reply` is `data` read as JSON.
    void handleResponseData(const std::string& data, const ReplyEnvelope& reply);
    void parserJsonData(const ReplyEnvelope& reply);

    int32_t totalNumber() const { return m_totalNumber; }
    const std::vector<std::shared_ptr<Room>>& rooms() const { return m_rooms; }
    // The error text of the last reply; none on success.
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    const std::shared_ptr<PRequest>& request() const { return m_request; }
    // Never set or read by the screens.
    int64_t roomClassId() const { return m_roomClassId; }

    // Appends to `out` a copy of each loaded topic (its listing and topic fields; no delegate,
    // no request): the live ones first, then those not begun, then those that are over, in
    // reply order within a group; a topic in any other state is left out.
    void appendCopiesByState(std::vector<std::shared_ptr<Room>>& out) const;

    // PRequestDeletegate
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

protected:
    BKTopicListLoader() = default;

    // GET <web root><path> with `query`; the loader must be owned by a shared_ptr.
    void send(std::string_view path, platform::Value query,
              platform::TextEncoding encoding = platform::TextEncoding::Utf8);
    // The rooms of a reply's "results", when it has them.
    void readTotalAndRooms(const platform::Value& data);

    // The delegate's three reports; each does nothing without a delegate.
    virtual void reportJson(const std::string& text) = 0;
    virtual void reportFinish(const std::optional<std::string>& error) = 0;
    virtual void reportFail(const std::optional<std::string>& error) = 0;

    int32_t m_totalNumber = 0;
    std::vector<std::shared_ptr<Room>> m_rooms;
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    int64_t m_roomClassId = 0;

private:
    void stopRequest();
};

// A loader that reports to its own kind of delegate (not owned).
template <typename Self, typename Delegate>
class BKTopicListLoaderOf : public BKTopicListLoader {
public:
    void setDelegate(const std::shared_ptr<Delegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<Delegate> delegate() const { return m_delegate.lock(); }

protected:
    void reportJson(const std::string& text) override {
        if (auto d = m_delegate.lock()) d->loadBKRoomListDidReceiveJsonData(self(), text);
    }
    void reportFinish(const std::optional<std::string>& error) override {
        if (auto d = m_delegate.lock()) d->loadBKRoomListDidFinishLoadingWithResult(self(), error);
    }
    void reportFail(const std::optional<std::string>& error) override {
        if (auto d = m_delegate.lock()) d->loadBKRoomListDidFailWithError(self(), error);
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
    std::weak_ptr<Delegate> m_delegate;
};
