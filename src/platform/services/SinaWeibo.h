#pragma once
// The Sina Weibo client the screens use: authorisation (log in and out, tokens and expiry)
// and API requests. Answers reach the delegates on the main run loop. Main thread only.
//
// Scripted answers (ServiceScript, service "sina"): key "logIn" holds {"accessToken",
// "userID", "expiresIn" (seconds), "refreshToken"}, or {"cancel": true}, or {"error": text};
// key <API path> (e.g. "users/show.json") holds the reply object, or {"error": text}.
// Without a script log-ins and requests fail: the service is not available.

#include "platform/foundation/Value.h"

#include <chrono>
#include <memory>
#include <string>

namespace platform::services {

class SinaWeibo;
class SinaWeiboRequest;

class SinaWeiboDelegate {
public:
    virtual ~SinaWeiboDelegate() = default;
    virtual void sinaweiboDidLogIn(SinaWeibo& /*weibo*/) {}
    virtual void sinaweiboDidLogOut(SinaWeibo& /*weibo*/) {}
    virtual void sinaweiboLogInDidCancel(SinaWeibo& /*weibo*/) {}
    virtual void sinaweiboLogInDidFailWithError(SinaWeibo& /*weibo*/, const std::string& /*error*/) {}
};

class SinaWeiboRequestDelegate {
public:
    virtual ~SinaWeiboRequestDelegate() = default;
    virtual void requestDidFinishLoadingWithResult(SinaWeiboRequest& /*request*/, const Value& /*result*/) {}
    virtual void requestDidFailWithError(SinaWeiboRequest& /*request*/, const std::string& /*error*/) {}
};

class SinaWeiboRequest {
public:
    static constexpr const char* kApiRoot = "https://api.weibo.com/2/";
    SinaWeiboRequest(std::string path, Value params, std::string method)
        : m_url(std::string(kApiRoot) + path),
          m_path(std::move(path)),
          m_params(std::move(params)),
          m_method(std::move(method)) {}
    const std::string& url() const { return m_url; }
    const std::string& path() const { return m_path; }
    const Value& params() const { return m_params; }
    const std::string& httpMethod() const { return m_method; }

private:
    std::string m_url, m_path;
    Value m_params;
    std::string m_method;
};

class SinaWeibo : public std::enable_shared_from_this<SinaWeibo> {
public:
    using Date = std::chrono::system_clock::time_point;
    static constexpr const char* kNotAvailable = "Sina Weibo is not available";

    SinaWeibo(std::string appKey, std::string appSecret, std::string redirectURI,
              std::weak_ptr<SinaWeiboDelegate> delegate = {});

    const std::string& appKey() const { return m_appKey; }
    void setDelegate(std::weak_ptr<SinaWeiboDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<SinaWeiboDelegate> delegate() const { return m_delegate.lock(); }

    const std::string& accessToken() const { return m_accessToken; }
    void setAccessToken(std::string token) { m_accessToken = std::move(token); }
    Date expirationDate() const { return m_expirationDate; }
    void setExpirationDate(Date date) { m_expirationDate = date; }
    const std::string& userID() const { return m_userID; }
    void setUserID(std::string id) { m_userID = std::move(id); }
    const std::string& refreshToken() const { return m_refreshToken; }
    void setRefreshToken(std::string token) { m_refreshToken = std::move(token); }

    bool isLoggedIn() const { return !m_accessToken.empty() && !m_userID.empty(); }
    bool isAuthorizeExpired() const;  // by the installed clock's wall time
    bool isAuthValid() const { return isLoggedIn() && !isAuthorizeExpired(); }

    void logIn();
    void logOut();
    void removeAuthData();
    std::shared_ptr<SinaWeiboRequest> requestWithURL(const std::string& path, Value params,
                                                     const std::string& httpMethod,
                                                     std::weak_ptr<SinaWeiboRequestDelegate> delegate);
    // An address handed back by the log-in page; true when it is this client's.
    bool handleOpenURL(const std::string& url);

private:
    std::string m_appKey, m_appSecret, m_redirectURI;
    std::weak_ptr<SinaWeiboDelegate> m_delegate;
    std::string m_accessToken, m_userID, m_refreshToken;
    Date m_expirationDate{};
};

}  // namespace platform::services
