/*
 * Plays the Sina Weibo client from scripted answers: it keeps the session's token, user id and
 * expiry, and reports outcomes through delegates. Each operation is recorded first; log-ins and
 * requests then take their answer at once and leave delivery to a main run loop task. Session
 * fields are filled in when a log-in answer is delivered, not when logIn() returns. Clients must
 * be owned by a shared_ptr, because the log-in and log-out tasks find them through a weak
 * reference.
 */
#include "platform/services/SinaWeibo.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

namespace platform::services {

SinaWeibo::SinaWeibo(std::string appKey, std::string appSecret, std::string redirectURI,
                     std::weak_ptr<SinaWeiboDelegate> delegate)
    : m_appKey(std::move(appKey)),
      m_appSecret(std::move(appSecret)),
      m_redirectURI(std::move(redirectURI)),
      m_delegate(std::move(delegate)) {}

// The expiry instant itself already counts as expired. The default date, also set by
// removeAuthData(), is the clock's epoch and so reads as long expired.
bool SinaWeibo::isAuthorizeExpired() const { return Clock::current().wall() >= m_expirationDate; }

void SinaWeibo::logIn() {
    auto& script = ServiceScript::shared();
    script.record("sina", "logIn", Value::dictionary({{"appKey", Value(m_appKey)}}));
    const auto answer = script.take("sina", "logIn");
    // A weak reference lets a pending log-in lapse quietly when the client is released first.
    std::weak_ptr<SinaWeibo> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf, answer] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto delegate = self->m_delegate.lock();
        if (!answer || answer->dictionaryValue().contains("error")) {
            if (delegate)
                delegate->sinaweiboLogInDidFailWithError(*self,
                                                         answer ? (*answer)["error"].stringValue() : kNotAvailable);
        } else if ((*answer)["cancel"].boolValue()) {
            if (delegate) delegate->sinaweiboLogInDidCancel(*self);
        } else {
            // The session is stored even when the delegate is gone, and before the callback, so
            // the delegate already sees the new values.
            self->m_accessToken = (*answer)["accessToken"].stringValue();
            self->m_userID = (*answer)["userID"].stringValue();
            self->m_refreshToken = (*answer)["refreshToken"].stringValue();
            self->m_expirationDate =
                Clock::current().wall() + std::chrono::seconds((*answer)["expiresIn"].longLongValue());
            if (delegate) delegate->sinaweiboDidLogIn(*self);
        }
    });
}

void SinaWeibo::removeAuthData() {
    m_accessToken.clear();
    m_userID.clear();
    m_refreshToken.clear();
    m_expirationDate = Date{};
}

void SinaWeibo::logOut() {
    ServiceScript::shared().record("sina", "logOut");
    // Cleared at once, so isLoggedIn() is false before the delegate hears of the log-out.
    removeAuthData();
    std::weak_ptr<SinaWeibo> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto delegate = self->m_delegate.lock()) delegate->sinaweiboDidLogOut(*self);
    });
}

std::shared_ptr<SinaWeiboRequest> SinaWeibo::requestWithURL(const std::string& path, Value params,
                                                            const std::string& httpMethod,
                                                            std::weak_ptr<SinaWeiboRequestDelegate> delegate) {
    auto& script = ServiceScript::shared();
    auto request = std::make_shared<SinaWeiboRequest>(path, std::move(params), httpMethod);
    // The parameters were moved into the request above, so they are read back from it here.
    script.record("sina", "request",
                  Value::dictionary(
                      {{"url", Value(request->url())}, {"params", request->params()}, {"method", Value(httpMethod)}}));
    // Without a token and user id the scripted answer is left in the queue and the request fails
    // as not available.
    const auto answer = isLoggedIn() ? script.take("sina", path) : std::nullopt;
    // The task owns the request and doesn't refer to the client, so the reply arrives even if the
    // client is gone.
    RunLoop::main().perform([request, delegate, answer] {
        auto d = delegate.lock();
        if (!d) return;
        if (!answer || answer->dictionaryValue().contains("error")) {
            d->requestDidFailWithError(*request, answer ? (*answer)["error"].stringValue() : kNotAvailable);
        } else {
            d->requestDidFinishLoadingWithResult(*request, *answer);
        }
    });
    return request;
}

bool SinaWeibo::handleOpenURL(const std::string& url) {
    ServiceScript::shared().record("sina", "handleOpenURL", Value::dictionary({{"url", Value(url)}}));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return url.rfind("sinaweibosso." + m_appKey, 0) == 0;
}

}  // namespace platform::services
