/*
 * Keeps the last list read, its total and its error text, and acts as delegate of the request that
 * fetches them. Set a delegate, call loadDataFromNet, and read the getters once the delegate hears
 * that loading finished.
 */
#pragma once
// Loads the user's pushed-message list from the web service.

#include "core/models/PushMessage.h"
#include "core/models/PushMessageListDelegate.h"
#include "core/web/PRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PushMessageList : public PRequestDeletegate, public std::enable_shared_from_this<PushMessageList> {
public:
    static constexpr const char* kPath = "message/pushMessage.aspx";

    // Gives the list the shared owner that loadDataFromNet needs to pass itself to its request.
    static std::shared_ptr<PushMessageList> make() { return std::make_shared<PushMessageList>(); }

    // Reads a list object ("totalNumber", "results").
    void initWithJsonData(const platform::Value& data);
    void loadDataFromNet(int64_t uid);

    // The number the service states, not the size of messageList().
    int totalNumber() const { return m_totalNumber; }
    const std::vector<PushMessage>& messageList() const { return m_messageList; }
    const std::optional<std::string>& errorMsg() const { return m_errorMsg; }
    const std::shared_ptr<PRequest>& request() const { return m_request; }
    std::shared_ptr<PushMessageListDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<PushMessageListDelegate>& d) { m_delegate = d; }

    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    int m_totalNumber = 0;
    std::vector<PushMessage> m_messageList;
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<PRequest> m_request;
    // Weak, so the list does not keep its listener alive; once the listener is gone, delegate()
    // gives null and the callbacks are skipped.
    std::weak_ptr<PushMessageListDelegate> m_delegate;
};
