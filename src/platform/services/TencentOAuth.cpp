/*
 * Plays the QQ sign-in from scripted answers and keeps the token, open id and expiry it yields.
 * authorize() and getUserInfo() take their answer immediately and deliver it in a main run loop
 * task, which does nothing once the client is released. getUserInfo() depends on an earlier
 * authorize() whose task has already run, since that task stores the session.
 */
#include "platform/services/TencentOAuth.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

namespace platform::services {

bool TencentOAuth::authorize(const std::vector<std::string>& permissions, bool inSafari) {
    auto& script = ServiceScript::shared();
    Value::Array perms;
    for (const auto& p : permissions) perms.emplace_back(p);
    script.record("qq", "authorize",
                  Value::dictionary({{"permissions", Value(std::move(perms))}, {"inSafari", Value(inSafari)}}));
    const auto answer = script.take("qq", "authorize");
    std::weak_ptr<TencentOAuth> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf, answer] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto d = self->m_delegate.lock();
        if (!answer) {
            if (d) d->tencentDidNotLogin(false);
        } else if ((*answer)["cancel"].boolValue()) {
            if (d) d->tencentDidNotLogin(true);
        } else if (answer->dictionaryValue().contains("network") && !(*answer)["network"].boolValue()) {
            if (d) d->tencentDidNotNetWork();
        } else {
            self->m_accessToken = (*answer)["accessToken"].stringValue();
            self->m_openId = (*answer)["openId"].stringValue();
            self->m_expirationDate =
                Clock::current().wall() + std::chrono::seconds((*answer)["expiresIn"].longLongValue());
            if (d) d->tencentDidLogin();
        }
    });
    // True means only that the attempt was started; the outcome comes through the delegate.
    return true;
}

void TencentOAuth::logout(std::weak_ptr<TencentSessionDelegate> delegate) {
    ServiceScript::shared().record("qq", "logout");
    m_accessToken.clear();
    m_openId.clear();
    m_expirationDate = Date{};
    // Notifies the delegate passed in, not the stored one, and holds no reference to the client,
    // so the notice outlives it.
    RunLoop::main().perform([delegate] {
        if (auto d = delegate.lock()) d->tencentDidLogout();
    });
}

bool TencentOAuth::getUserInfo() {
    auto& script = ServiceScript::shared();
    script.record("qq", "getUserInfo");
    // Refused before an answer is taken: the scripted reply stays queued and no callback follows.
    if (m_accessToken.empty() || Clock::current().wall() >= m_expirationDate) return false;
    const auto answer = script.take("qq", "getUserInfo");
    std::weak_ptr<TencentOAuth> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf, answer] {
        auto self = weakSelf.lock();
        if (!self) return;
        APIResponse response;
        if (!answer) {
            // Non-zero, so a missing answer is not mistaken for success.
            response.retCode = -1;
            response.errorMsg = "QQ is not available";
        } else {
            response.retCode = (*answer)["ret"].intValue();
            response.errorMsg = (*answer)["msg"].stringValue();
            // The whole reply is handed on, including when its code reports a refusal.
            response.jsonResponse = *answer;
        }
        if (auto d = self->m_delegate.lock()) d->getUserInfoResponse(response);
    });
    return true;
}

bool TencentOAuth::handleOpenURL(const std::string& url) {
    ServiceScript::shared().record("qq", "handleOpenURL", Value::dictionary({{"url", Value(url)}}));
    return url.rfind("tencent" + m_appId, 0) == 0;
}

}  // namespace platform::services
