#pragma once
// The Tencent Weibo client the screens use: authorisation (token, open id, expiry in
// seconds since 1970) and API requests answered with raw reply bytes. Answers reach the
// delegate on the main run loop. Main thread only.
//
// Scripted answers (ServiceScript, service "tencentWeibo"): key "login" holds
// {"accessToken", "openId", "expiresIn" (seconds)}, or {"cancel": true}, or {"error": text};
// key "refresh" holds {"expiresIn"} or {"error"}; key <API name> (e.g. "t/add") holds
// {"raw": reply text} or {"error": text}. Without a script everything fails politely.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace platform::services {

class TencentWeibo;

class TencentWeiboDelegate {
public:
    virtual ~TencentWeiboDelegate() = default;
    virtual void tencentWeiboDidAuthorize(TencentWeibo& /*weibo*/) {}
    virtual void tencentWeiboAuthorizeDidCancel(TencentWeibo& /*weibo*/) {}
    virtual void tencentWeiboDidRefreshAuthorize(TencentWeibo& /*weibo*/) {}
    virtual void tencentWeiboRefreshAuthorizeDidFail(TencentWeibo& /*weibo*/, const std::string& /*error*/) {}
    virtual void tencentWeiboAuthorizeDidFailWithError(TencentWeibo& /*weibo*/, const std::string& /*error*/) {}
    virtual void tencentWeiboRequestDidReceiveRawData(TencentWeibo& /*weibo*/, const std::string& /*data*/) {}
    virtual void tencentWeiboRequestDidFailWithError(TencentWeibo& /*weibo*/, const std::string& /*error*/) {}
};

class TencentWeibo : public std::enable_shared_from_this<TencentWeibo> {
public:
    static constexpr const char* kNotAvailable = "Tencent Weibo is not available";

    TencentWeibo(std::string appKey, std::string appSecret, std::string redirectURI)
        : m_appKey(std::move(appKey)), m_appSecret(std::move(appSecret)), m_redirectURI(std::move(redirectURI)) {}

    const std::string& appKey() const { return m_appKey; }
    const std::string& appSecret() const { return m_appSecret; }
    const std::string& accessToken() const { return m_accessToken; }
    void setAccessToken(std::string token) { m_accessToken = std::move(token); }
    const std::string& openId() const { return m_openId; }
    void setOpenId(std::string id) { m_openId = std::move(id); }
    // Expiry as seconds since 1970 (0: none).
    double expireTime() const { return m_expireTime; }
    void setExpireTime(double seconds) { m_expireTime = seconds; }

    bool isAuthValid() const;  // a token that has not expired by the installed clock
    void cancelAuth();
    void loginWithDelegate(std::weak_ptr<TencentWeiboDelegate> delegate);
    void refreshAuth(std::weak_ptr<TencentWeiboDelegate> delegate);
    void requestWithParams(Value params, const std::string& apiName, const std::string& httpMethod,
                           std::weak_ptr<TencentWeiboDelegate> delegate);
    bool handleOpenURL(const std::string& url);

private:
    std::string m_appKey, m_appSecret, m_redirectURI;
    std::string m_accessToken, m_openId;
    double m_expireTime = 0;
};

}  // namespace platform::services
