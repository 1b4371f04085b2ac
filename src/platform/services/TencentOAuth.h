#pragma once
// The QQ sign-in client: authorise with permissions, then ask for the user's information.
// Answers reach the delegate on the main run loop. Main thread only.
//
// Scripted answers (ServiceScript, service "qq"): key "authorize" holds {"accessToken",
// "openId", "expiresIn"} or {"cancel": true} or {"network": false}; key "getUserInfo"
// holds the reply object ({"ret": 0, "nickname", "gender", ...}; a non-zero "ret" with
// "msg" is a refusal). Without a script the sign-in fails politely.

#include "platform/foundation/Value.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform::services {

struct APIResponse {
    int retCode = 0;  // 0 success
    std::string errorMsg;
    Value jsonResponse;
};

class TencentSessionDelegate {
public:
    virtual ~TencentSessionDelegate() = default;
    virtual void tencentDidLogin() {}
    virtual void tencentDidNotLogin(bool /*cancelled*/) {}
    virtual void tencentDidNotNetWork() {}
    virtual void tencentDidLogout() {}
    virtual void getUserInfoResponse(const APIResponse& /*response*/) {}
};

class TencentOAuth : public std::enable_shared_from_this<TencentOAuth> {
public:
    using Date = std::chrono::system_clock::time_point;

    TencentOAuth(std::string appId, std::weak_ptr<TencentSessionDelegate> delegate)
        : m_appId(std::move(appId)), m_delegate(std::move(delegate)) {}

    const std::string& appId() const { return m_appId; }
    const std::string& accessToken() const { return m_accessToken; }
    const std::string& openId() const { return m_openId; }
    Date expirationDate() const { return m_expirationDate; }

    // Starts the authorisation; false when it cannot start.
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);
    void logout(std::weak_ptr<TencentSessionDelegate> delegate);
    // Asks for the user's information; false (refused at once) without a valid sign-in.
    bool getUserInfo();
    bool handleOpenURL(const std::string& url);

private:
    std::string m_appId;
    std::weak_ptr<TencentSessionDelegate> m_delegate;
    std::string m_accessToken, m_openId;
    Date m_expirationDate{};
};

}  // namespace platform::services
