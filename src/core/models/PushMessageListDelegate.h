#pragma once

#include <optional>
#include <string>

class PushMessageList;

class PushMessageListDelegate {
public:
    virtual ~PushMessageListDelegate() = default;
    virtual void loadPushMessageListDidFailWithError(PushMessageList& /*loader*/,
                                                     const std::optional<std::string>& /*error*/) {}
    virtual void loadPushMessageListDidReceiveJsonData(PushMessageList& /*loader*/, const std::string& /*json*/) {}
    // Nothing on success, else the error text.
    virtual void loadPushMessageListDidFinishLoadingWithResult(PushMessageList& /*loader*/,
                                                               const std::optional<std::string>& /*result*/) {}
};
